// The player's nickname and the contact links.
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/device/UrlOpener.h"
#include "engine/localization/Localization.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/text/Format.h"
#include "engine/text/Utf8.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/Text.h"
#include "game/base/TraceData.h"
#include "game/cloud/ProgressCloudSyncService.h"
#include "game/core/connectivity/InternetTriggerConnectionHandler.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/AdsManagerService.h"
#include "game/core/services/RateUsHandler.h"
#include "game/core/services/RateUsViewService.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/TracesManagerService.h"
#include "game/events/TleScheduleUI.h"
#include "game/events/TleService.h"
#include "game/modes/CareerManagerService.h"
#include "game/modes/CareerMenuController.h"
#include "game/network/CreateRoomHandler.h"
#include "game/network/PhotonLobbyManager.h"
#include "game/player/PlayerData.h"
#include "game/player/cars/CarSelectedHandlerService.h"
#include "game/player/cars/CarsOpenController.h"
#include "game/player/rewards/CurrencyService.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/scene/hud/CareerPopUp.h"
#include "game/scene/run/Linker.h"
#include "game/tuning/garage/GarageMenuController.h"
#include "game/tuning/ui/TuningManager.h"
#include "game/ui/menu/DollyCamera.h"
#include "game/ui/menu/MenuController.h"
#include "game/ui/menu/MenuControllerShared.h"
#include "game/ui/menu/ModeSelectionPanelController.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro_Settings.h"

namespace tarn {

using namespace menu_detail;

namespace {

// The length a text has in 16-bit units: characters beyond the basic plane take two.
int Utf16Length(std::string_view text) {
  // Counts one unit for a character up to 0xFFFF and two for one above it. Two letters and one
  // emoji at 0x1F600 give 1 + 1 + 2 = 4 units, although the player sees three characters.
  int units = 0;
  for (const char32_t c : engine::utf8::Decode(text)) units += c > 0xFFFF ? 2 : 1;
  return units;
}

bool NicknameLengthFits(int units) {
  // Both limits are inclusive. CheckNickname and SaveNickname share this test, so the error text
  // and the refusal to save cannot disagree.
  return units >= MenuController::MinNicknameLength && units <= MenuController::MaxNicknameLength;
}

}  // namespace

// ---- nickname ----

void MenuController::StatusNickname(bool open) {
  // On closing, the input is emptied so that the next opening does not start with an abandoned
  // name. On opening, the price label and the confirm button are set from the free changes left
  // or, without any, from the player's money.
  SetActive(nicknamePanel, open);
  if (!open) {
    if (engine::ui::TextInputField* input = nicknameInput.Get()) input->SetText("");
    Send(Step::ChangeNameClose);
    return;
  }
  SetActive(closeBtn, true);
  Send(Step::ChangeNameOpen);
  const bool free =
      engine::PlayerPrefs::HasKey(keyfirstName) && engine::PlayerPrefs::GetInt(keyfirstName) != 0;
  engine::ui::Button* confirm = changeNicknameButton.Get();
  if (free) {
    SetText(priceChangeNicknameText,
            engine::Localization::GetTranslation(FreeNicknameText, FreeNicknameText));
    // Set explicitly, because an earlier opening may have left the button disabled for lack of
    // money.
    if (confirm != nullptr) confirm->SetInteractable(true);
    return;
  }
  SetText(priceChangeNicknameText, engine::FormatN0(priceChangeNickname) + std::string(NicknamePriceSuffix));
  // Having exactly the price is enough. The button reflects the balance at the moment of opening,
  // so SaveNickname compares the money again before charging.
  if (confirm != nullptr) confirm->SetInteractable(PlayerData::Money() >= priceChangeNickname);
}

void MenuController::CheckNickname() {
  const engine::ui::TextInputField* input = nicknameInput.Get();
  // A missing input field is measured as an empty text of 0 units, the same way SaveNickname
  // treats it.
  const int units = Utf16Length(input != nullptr ? input->text() : std::string());
  SetActive(errorTextNickname, !NicknameLengthFits(units));
}

// Checks the length, then pays with a free change or with money, and then stores and shows the
// name. Each refusal returns before anything is charged or changed and leaves the panel open.
void MenuController::SaveNickname() {
  const engine::ui::TextInputField* input = nicknameInput.Get();
  const std::string typed = input != nullptr ? input->text() : std::string();
  const int units = Utf16Length(typed);
  if (!NicknameLengthFits(units)) {
    engine::Debug::Log("[MenuController] Nickname not changed: " + std::to_string(units) + " text units, " +
                           std::to_string(MinNicknameLength) + " to " + std::to_string(MaxNicknameLength) +
                           " needed",
                       this);
    return;
  }
  // The preference holds the number of free changes left, and a missing key counts as none. With 1
  // stored, this change writes 0 and the next one costs priceChangeNickname.
  const int freeChanges =
      engine::PlayerPrefs::HasKey(keyfirstName) ? engine::PlayerPrefs::GetInt(keyfirstName) : 0;
  if (freeChanges > 0) {
    engine::PlayerPrefs::SetInt(keyfirstName, freeChanges - 1);
    // The lowered count is also marked for the cloud sync, so the synced progress can learn that a
    // free change was used.
    ProgressCloudSyncService::MarkIntChanged(keyfirstName);
    engine::PlayerPrefs::Save();
  } else {
    // The balance is compared before the spending is reported and the money removed, so a refused
    // change leaves no trace in the analytics.
    if (PlayerData::Money() < priceChangeNickname) return;
    FirebaseAnalytic::LessMoney(SpentMoneyType::NickName, priceChangeNickname);
    PlayerData::RemoveMoney(priceChangeNickname);
  }
  Send(Step::ChangeNameClick);
  AdditionalParamsService::SetNickname(typed);
  SetText(nicknameText, typed);
  // The panel is hidden directly and not through StatusNickname(false), so the closing step has to
  // be sent here as well. The input keeps its text on this path.
  SetActive(nicknamePanel, false);
  Send(Step::ChangeNameClose);
}

// ---- external links ----

void MenuController::ConfirmUrl(std::string_view link) {
  // The link is copied into the controller because the view may refer to text that is gone by the
  // time the player confirms. OpenUrl reads this copy, so ConfirmUrl has to run before it.
  _currentLink = std::string(link);
  StatusConfirmUrl(true);
}

void MenuController::StatusConfirmUrl(bool open) {
  SetActive(confirmPanel, open);
  Send(open ? Step::SettingsTelegramPanelOpen : Step::SettingsTelegramPanelClose);
}

void MenuController::BackContacts() { StatusConfirmUrl(false); }

void MenuController::OpenUrl() {
  Send(Step::SettingsTelegramLink);
  // The bonus belongs to the social channel link and is paid once. The first confirmation adds
  // LinkBonusMoney and sets the flag, and later ones find the flag set and just open the link.
  // Other links never reach the payment.
  if (_currentLink == socialChannelLink && !AdditionalParamsService::TelegramLink()) {
    PlayerData::AddMoney(LinkBonusMoney);
    FirebaseAnalytic::MoreMoney(AddMoneyType::Contacts, LinkBonusMoney);
    AdditionalParamsService::SetTelegramLink(true);
  }
  engine::UrlOpener::OpenURL(_currentLink);
  StatusConfirmUrl(false);
}

}  // namespace tarn
