#include "game/ui/menu/MenuController.h"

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
#include "game/tuning/TuningManager.h"
#include "game/tuning/garage/GarageMenuController.h"
#include "game/ui/menu/DollyCamera.h"
#include "game/ui/menu/ModeSelectionPanelController.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro_Settings.h"

namespace tarn {

namespace {

using Step = FirstSessionEventType;

void Send(Step step) { FirebaseAnalytic::FirstSessionEvent(step); }

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (engine::GameObject* go = object.Get()) go->SetActive(active);
}

template <class T>
void SetActive(const engine::Ref<T>& component, bool active) {
  if (T* c = component.Get()) c->gameObject()->SetActive(active);
}

void SetText(const engine::Ref<engine::ui::RichText>& label, std::string_view text) {
  if (engine::ui::RichText* shown = label.Get()) shown->SetText(text);
}

// The length a text has in 16-bit units: characters beyond the basic plane take two.
int Utf16Length(std::string_view text) {
  int units = 0;
  for (const char32_t c : engine::utf8::Decode(text)) units += c > 0xFFFF ? 2 : 1;
  return units;
}

bool NicknameLengthFits(int units) {
  return units >= MenuController::MinNicknameLength && units <= MenuController::MaxNicknameLength;
}

// True when the step needs a connection there is not (the connection-failed panel is up).
bool NoConnectionForModes() {
  return InternetTriggerConnectionHandler::CheckTriggerWithWarning(TriggersEnum::ChoiceMode);
}

std::string AdCounterKey(std::string_view carKey) {
  return std::string(carKey) + std::string(MenuController::AdShowedSuffix);
}

std::string AdCounterText(int count) {
  return std::to_string(count) + "/" + std::to_string(MenuController::AdsToUnlockPrice);
}

}  // namespace

// ---- life cycle ----

bool MenuController::SelectModeActive() { return engine::Statics<State>().selectModeActive; }

tarn::Linker* MenuController::Linker() const { return tarn::Linker::Instance(); }

void MenuController::Awake() {
  tarn::Linker::Register(&tarn::Linker::MenuController, this);
  RateUsHandler::ShowRateUsAfterSessionNumber();
  // Other players see nicknames: what a player typed is shown as typed, never as markup.
  if (engine::ui::RichText* shown = nicknameText.Get()) {
    shown->SetRichText(false);
    shown->SetText(AdditionalParamsService::Nickname());
  }
  if (engine::ui::TextInputField* input = nicknameInput.Get()) {
    if (engine::ui::TextGraphic* typed = input->textComponent()) typed->SetRichText(false);
  }
  FirebaseAnalytic::NewFirstEvent(FirstSession::MainMenuOpen);
  Send(Step::MainMenuOpen);
  if (RateUsViewService::MustShowenAfter())
    if (RateUsViewService* rateUs = ServiceContext::RateUsViewService()) rateUs->ShowRateUs();
  engine::Statics<State>().selectModeActive = false;
  if (GarageMenuController* garage = _garageController.Get())
    _carSpawned = garage->OnCarSpawned.Subscribe([this] { OnCarReady(); });
}

void MenuController::OnEnable() {
  if (engine::ui::Button* button = CareerButton.Get()) {
    _boundCareerButton = button;
    _careerButtonListener = button->onClick.AddListener([this] { CreateCareerPopUp(); });
  }
  if (CareerMenuController* career = careerMenuController.Get()) {
    _raceStart = career->OnRaceStart.Subscribe([this] { CareerStart(); });
    _careerBack = career->OnBack.Subscribe([] {});
  }
  if (CareerPopUp* popUp = careerPopUp.Get()) {
    engine::Ref<CareerMenuController> menu = careerMenuController;
    _showCareer = popUp->ShowCareer.Subscribe([menu] {
      if (CareerMenuController* career = menu.Get()) career->ShowCareerMenu();
    });
  }
  _listCarsChanged = CarsOpenController::OnListCarsChanged().Subscribe([this] { OnCarReady(); });
  if (const TleService* tle = ServiceContext::TleService()) SetActive(additionalEventBtn, tle->IsActive());
  if (engine::ui::Button* button = eventButton.Get()) {
    _boundEventButton = button;
    _eventButtonListener = button->onClick.AddListener([this] { OnEventButton(); });
  }
}

void MenuController::OnDisable() {
  if (engine::ui::Button* button = _boundCareerButton.Get())
    button->onClick.RemoveListener(_careerButtonListener);
  _boundCareerButton.Reset();
  _careerButtonListener = 0;
  _raceStart.Reset();
  _careerBack.Reset();
  _showCareer.Reset();
  _listCarsChanged.Reset();
  if (engine::ui::Button* button = _boundEventButton.Get())
    button->onClick.RemoveListener(_eventButtonListener);
  _boundEventButton.Reset();
  _eventButtonListener = 0;
}

void MenuController::OnDestroy() {
  _carSpawned.Reset();
  _modeSelected.Reset();
  _modeScreenClosed.Reset();
}

void MenuController::ScriptStart() {
  if (GarageMenuController* garage = _garageController.Get()) {
    if (!garage->IsActivated()) garage->Activate();
  } else {
    engine::Debug::LogError("[MenuController] No garage to show the cars", this);
  }
  Kestro_Settings::CheckPlatform();
}

// ---- the car in the garage ----

std::string MenuController::CurrentCarKey() const {
  const GarageMenuController* garage = _garageController.Get();
  const CarInfo* info = garage != nullptr ? garage->CurrentCarInfo() : nullptr;
  return info != nullptr ? info->CarRootKey() : std::string();
}

CarOpenType MenuController::CurrentCarOpenType() const {
  const GarageMenuController* garage = _garageController.Get();
  const CarInfo* info = garage != nullptr ? garage->CurrentCarInfo() : nullptr;
  return info != nullptr ? info->CarOpenType : CarOpenType::Currency;
}

void MenuController::OnCarReady() {
  SetArrowsEnabled(true);
  UpdateCurrentCarUI();
}

void MenuController::HideCarButtons() {
  SetActive(playBtn, false);
  SetActive(previewBtn, false);
  SetActive(carBuyButton, false);
  SetActive(adBuyButton, false);
  SetActive(comingSoonButton, false);
  SetActive(CareerButton, false);
  SetActive(tuningBtn, false);
  SetActive(carBuyButtonPuzzle, false);
  SetActive(eventBtn, false);
}

void MenuController::ShowMoneyPrice(int price) {
  SetActive(carBuyButton, true);
  SetText(carPriceText, engine::FormatN0(price));
}

void MenuController::UpdateCurrentCarUI() {
  GarageMenuController* garage = _garageController.Get();
  CarRoot* car = garage != nullptr ? garage->CurrentCar() : nullptr;
  const CarInfo* info = garage != nullptr ? garage->CurrentCarInfo() : nullptr;
  if (car == nullptr || info == nullptr) return;
  if (tarn::Linker* linker = Linker())
    if (TuningManager* tuning = linker->TuningManager.Get()) tuning->currentCar = car;

  HideCarButtons();
  _tleType = TLEType::None;
  const std::string key = info->CarRootKey();
  const CarsOpenController* owned = CarsOpenController::Instance();
  if (owned != nullptr && owned->IsCarContains(key)) {
    SetActive(playBtn, true);
    SetActive(tuningBtn, true);
    if (CarSelectedHandlerService* selection = ServiceContext::CarSelectedHandlerService())
      selection->SelectCar(info->ID());
    return;
  }
  switch (info->CarOpenType) {
    case CarOpenType::Currency:
      ShowMoneyPrice(info->price);
      break;
    case CarOpenType::Premium:
    case CarOpenType::Police:
      if (info->Preview) SetActive(previewBtn, true);
      break;
    case CarOpenType::Ad: {
      const int count = engine::PlayerPrefs::GetInt(AdCounterKey(key), 0);
      // At five the ad's work is done: the money price stands instead.
      if (count >= AdsToUnlockPrice) {
        ShowMoneyPrice(info->price);
      } else {
        SetActive(adBuyButton, true);
        SetText(adBtnText, AdCounterText(count));
      }
      break;
    }
    case CarOpenType::SevenDaysReward:
      SetActive(comingSoonButton, true);
      break;
    case CarOpenType::Career:
      SetActive(CareerButton, true);
      break;
    case CarOpenType::PuzzleCurrency: {
      SetActive(carBuyButtonPuzzle, true);
      SetText(carBuyButtonPuzzleText, engine::FormatN0(info->price));
      const CurrencyService* currencies = ServiceContext::CurrencyService();
      const int puzzle = currencies != nullptr ? currencies->GetCurrencyAmount(CurrencyType::Puzzle) : 0;
      if (engine::ui::Button* button = carBuyButtonPuzzle.Get())
        button->SetInteractable(puzzle >= info->price);
      break;
    }
    case CarOpenType::TLE: {
      SetActive(eventBtn, true);
      if (const TleService* tle = ServiceContext::TleService()) {
        auto it = tle->CarRewardInfo.find(info->ID());
        if (it != tle->CarRewardInfo.end()) _tleType = it->second;
      }
      if (engine::ui::LocalizedLabel* label = eventButtonText.Get()) label->SetKey(ToString(_tleType));
      break;
    }
    case CarOpenType::Blocked:
    case CarOpenType::PlayReward:
      break;
  }
}

// ---- switching cars ----

bool MenuController::CarArrowsEnabled() const {
  if (_arrows.empty()) return false;
  const engine::ui::Button* first = _arrows.front().Get();
  return first != nullptr && first->interactable();
}

void MenuController::SetArrowsEnabled(bool enabled) {
  for (const auto& arrow : _arrows)
    if (engine::ui::Button* button = arrow.Get()) button->SetInteractable(enabled);
}

bool MenuController::TryBeginCarSwitch() {
  if (_carSwitchLocked || !CarArrowsEnabled()) return false;
  const float now = engine::Time::unscaledTime();
  if (now < _nextCarSwitchTime) return false;
  _nextCarSwitchTime = now + CarSwitchCooldown;
  return true;
}

void MenuController::NextCar() {
  if (!TryBeginCarSwitch()) return;
  SetArrowsEnabled(false);
  if (GarageMenuController* garage = _garageController.Get()) garage->NextCar();
  Send(Step::GarageScrolling);
}

void MenuController::BeforeCar() {
  if (!TryBeginCarSwitch()) return;
  SetArrowsEnabled(false);
  if (GarageMenuController* garage = _garageController.Get()) garage->PreviousCar();
  Send(Step::GarageScrolling);
}

void MenuController::SelectCarFromStrip(std::string_view key) {
  if (key.empty() || key == CurrentCarKey()) return;
  GarageMenuController* garage = _garageController.Get();
  if (garage == nullptr) return;
  // A car the garage cannot show would never load, and the arrows would stay disabled.
  bool visible = false;
  for (const auto& car : garage->VisibleCars()) visible = visible || (car && car->Info().CarRootKey() == key);
  if (!visible) {
    engine::Debug::LogWarning("[MenuController] The garage shows no car " + std::string(key), this);
    return;
  }
  if (!TryBeginCarSwitch()) return;
  SetArrowsEnabled(false);
  garage->ShowCarByKey(key);
  Send(Step::GarageScrolling);
}

std::string MenuController::FirstCarKey() const {
  const GarageMenuController* garage = _garageController.Get();
  return garage != nullptr ? garage->FirstCarKey() : std::string();
}

bool MenuController::ShowFirstCar() {
  const std::string first = FirstCarKey();
  if (first.empty() || first == CurrentCarKey()) return false;
  SetArrowsEnabled(false);
  ShowCarByKey(first);
  return true;
}

void MenuController::ShowCarByKey(std::string_view key) {
  if (GarageMenuController* garage = _garageController.Get()) garage->ShowCarByKey(key);
}

engine::ui::Button* MenuController::NextCarArrow() const {
  for (const auto& arrow : _arrows) {
    engine::ui::Button* button = arrow.Get();
    if (button == nullptr) continue;
    for (int i = 0; i < button->onClick.GetPersistentEventCount(); ++i)
      if (button->onClick.GetPersistentMethodName(i) == NextCarMethod) return button;
  }
  return nullptr;
}

engine::ui::Button* MenuController::ActiveBuyButton() const {
  for (const engine::Ref<engine::ui::Button>* candidate :
       {&carBuyButton, &adBuyButton, &carBuyButtonPuzzle}) {
    engine::ui::Button* button = candidate->Get();
    if (button != nullptr && button->gameObject()->activeInHierarchy()) return button;
  }
  return nullptr;
}

// ---- buying ----

void MenuController::BuyCar(bool removeMoney) {
  Send(Step::GarageBuyCarSC);
  GarageMenuController* garage = _garageController.Get();
  const CarInfo* info = garage != nullptr ? garage->CurrentCarInfo() : nullptr;
  if (info == nullptr) return;
  const std::string key = info->CarRootKey();
  const int price = info->price;
  if (PlayerData::Money() < price) return;
  if (removeMoney) {
    PlayerData::RemoveMoney(price);
    if (RateUsViewService* rateUs = ServiceContext::RateUsViewService()) rateUs->ShowRateUs();
    FirebaseAnalytic::OpenContent(key, CarContentAction::Purchase);
    FirebaseAnalytic::LessMoney(SpentMoneyType::BuyCar, price);
  }
  const ScriptableIDPtr id = info->ID();  // the entry stays, but the list change may re-show cars
  if (CarsOpenController* owned = CarsOpenController::Instance()) owned->AddCar(key);
  SetActive(playBtn, true);
  SetActive(carBuyButton, false);
  if (CarSelectedHandlerService* selection = ServiceContext::CarSelectedHandlerService())
    selection->SelectCar(id);
}

void MenuController::BuyCarPuzzle() {
  GarageMenuController* garage = _garageController.Get();
  const CarInfo* info = garage != nullptr ? garage->CurrentCarInfo() : nullptr;
  CurrencyService* currencies = ServiceContext::CurrencyService();
  if (info == nullptr || currencies == nullptr) return;
  const std::string key = info->CarRootKey();
  const int price = info->price;
  const ScriptableIDPtr id = info->ID();
  if (!currencies->TryToSubstractCurrency(CurrencyType::Puzzle, price)) return;
  FirebaseAnalytic::OpenContent(key, CarContentAction::Purchase);
  FirebaseAnalytic::LessMoney(SpentMoneyType::BuyCar, price);
  if (CarsOpenController* owned = CarsOpenController::Instance()) owned->AddCar(key);
  Send(Step::GarageBuyPuzzle);
  PlayerData::UpdatePuzzle();
  SetActive(playBtn, true);
  if (CarSelectedHandlerService* selection = ServiceContext::CarSelectedHandlerService())
    selection->SelectCar(id);
}

// ---- rewarded ads ----

void MenuController::ShowReward() {
  engine::Ref<MenuController> self(this);
  if (AdsManagerService* ads = ServiceContext::AdsManagerService())
    ads->ShowRewardedAd(
        [self] {
          if (MenuController* menu = self.Get()) menu->CompleteRewardCar();
        },
        {});
  Send(Step::GarageBuyCarADShow);
}

void MenuController::CompleteRewardCar() {
  const std::string key = CurrentCarKey();
  if (key.empty()) return;  // no car to count the ad towards
  const int count = engine::PlayerPrefs::GetInt(AdCounterKey(key), 0) + 1;
  SetText(adBtnText, AdCounterText(count));
  engine::PlayerPrefs::SetInt(AdCounterKey(key), count);
  Send(Step::GarageBuyCarADSuccssed);
  if (count >= AdsToUnlockPrice) {
    SetActive(adBuyButton, false);
    const GarageMenuController* garage = _garageController.Get();
    ShowMoneyPrice(garage->CurrentCarInfo()->price);
  }
}

void MenuController::ShowRewardMoney() {
  engine::Ref<MenuController> self(this);
  if (AdsManagerService* ads = ServiceContext::AdsManagerService())
    ads->ShowRewardedAd(
        [self] {
          if (MenuController* menu = self.Get()) menu->CompleteRewardMoney();
        },
        {});
  Send(Step::RewardMainMenuOpen);
}

void MenuController::CompleteRewardMoney() {
  PlayerData::AddMoney(RewardMoney);
  FirebaseAnalytic::MoreMoney(AddMoneyType::Reward, RewardMoney);
  Send(Step::RewardMainMenuSuccssed);
}

// ---- modes ----

void MenuController::Play() { StatusSelectMode(true); }

void MenuController::StatusSelectMode(bool open) {
  ModeSelectionPanelController* screen = _modeSelectionPanel.Get();
  _modeSelected.Reset();
  _modeScreenClosed.Reset();
  SetActive(mainPanel, !open);
  engine::Statics<State>().selectModeActive = open;
  Send(open ? Step::PlayMenuOpen : Step::PlayMenuClose);
  if (screen == nullptr) return;
  if (open) {
    screen->Show();
    _modeSelected = screen->OnModeSelected.Subscribe([this](ModeType mode) { OnGameModeSelected(mode); });
    _modeScreenClosed = screen->OnClose.Subscribe([this] { StatusSelectMode(false); });
  } else {
    screen->Hide();
  }
}

void MenuController::OnGameModeSelected(ModeType mode) {
  switch (mode) {
    case ModeType::Offline:
      StatusSelectModeOffline(true);
      break;
    case ModeType::Online:
      if (NoConnectionForModes()) return;
      SelectOnline();
      break;
    case ModeType::Chase:
      SelectChase();
      break;
    case ModeType::TLE:
      engine::Debug::LogError(engine::FormatString(NotSelectableError, ToString(mode)), this);
      break;
    case ModeType::Career:
      if (NoConnectionForModes()) return;
      if (CareerMenuController* career = careerMenuController.Get()) career->ShowCareerMenu();
      break;
    case ModeType::Patrol:
      SelectPoliceChase();
      break;
    case ModeType::Race:
    case ModeType::None:
      break;
  }
}

void MenuController::SelectOnline() {
  Send(Step::PlayMenuOnline);
  if (PhotonLobbyManager* lobby = lobbyManager.Get()) lobby->SellectOnlineMode();
}

void MenuController::SelectChase() {
  if (NoConnectionForModes()) return;
  AdditionalParamsService::SetMode(ModeType::Chase);
  if (CreateRoomHandler* rooms = createRoomHandler.Get()) rooms->RoomPanelEnable(true);
  SetActive(mainPanel, false);
}

void MenuController::SelectPoliceChase() {
  AdditionalParamsService::SetMode(ModeType::Patrol);
  if (CreateRoomHandler* rooms = createRoomHandler.Get()) rooms->RoomPanelEnable(true);
  SetActive(mainPanel, false);
}

void MenuController::StatusSelectModeOffline(bool open) {
  if (open) AdditionalParamsService::SetMode(ModeType::Offline);
  if (CreateRoomHandler* rooms = createRoomHandler.Get()) rooms->RoomPanelEnable(open);
}

void MenuController::CareerStart() {
  if (NoConnectionForModes()) return;
  AdditionalParamsService::SetMode(ModeType::Career);
  Send(Step::CareerStartRace);
  CreateRoomHandler* rooms = createRoomHandler.Get();
  // The run's settings come from the map chosen before the career's map replaces it.
  if (const TraceSettings* chosen = rooms != nullptr ? rooms->SelectedTraceSettings : nullptr) {
    AdditionalParamsService::SetItsTrafficMode(chosen->NeedTraffic);
    AdditionalParamsService::SetNoDamage(chosen->NeedDamage);
    AdditionalParamsService::SetDamageFactor(chosen->DamageFactor);
  }
  const CareerManagerService* career = ServiceContext::CareerManagerService();
  const TraceName trace =
      career != nullptr ? career->CareerBotSettingsData()->GetCurrentTrace() : TraceName::None;
  const TracesManagerService* traces = ServiceContext::TracesManagerService();
  const std::shared_ptr<TraceData> catalogue = traces != nullptr ? traces->TraceData() : nullptr;
  if (catalogue == nullptr || catalogue->Find(trace) == nullptr) {
    engine::Debug::LogError("[MenuController] The career's map " + ToString(trace) +
                                " is not in the map list; no race is started",
                            this);
    return;
  }
  if (rooms != nullptr) rooms->SelectEventTrace(trace, ModeType::Offline);
  if (PhotonLobbyManager* lobby = lobbyManager.Get()) lobby->CreateRoom();
}

// ---- career and event buttons ----

void MenuController::CreateCareerPopUp() {
  if (CareerPopUp* popUp = careerPopUp.Get()) popUp->ShowPopUp();
}

void MenuController::OnEventButton() {
  const TleService* tle = ServiceContext::TleService();
  if (tle != nullptr && !tle->IsActive()) return;
  if (tarn::TleScheduleUI* schedule = _tleScheduleUI.Get())
    schedule->StartEventById(_tleType, TLESourceType::Car_button);
}

// ---- nickname ----

void MenuController::StatusNickname(bool open) {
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
    if (confirm != nullptr) confirm->SetInteractable(true);
    return;
  }
  SetText(priceChangeNicknameText, engine::FormatN0(priceChangeNickname) + std::string(NicknamePriceSuffix));
  if (confirm != nullptr) confirm->SetInteractable(PlayerData::Money() >= priceChangeNickname);
}

void MenuController::CheckNickname() {
  const engine::ui::TextInputField* input = nicknameInput.Get();
  const int units = Utf16Length(input != nullptr ? input->text() : std::string());
  SetActive(errorTextNickname, !NicknameLengthFits(units));
}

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
  const int freeChanges =
      engine::PlayerPrefs::HasKey(keyfirstName) ? engine::PlayerPrefs::GetInt(keyfirstName) : 0;
  if (freeChanges > 0) {
    engine::PlayerPrefs::SetInt(keyfirstName, freeChanges - 1);
    ProgressCloudSyncService::MarkIntChanged(keyfirstName);
    engine::PlayerPrefs::Save();
  } else {
    if (PlayerData::Money() < priceChangeNickname) return;
    FirebaseAnalytic::LessMoney(SpentMoneyType::NickName, priceChangeNickname);
    PlayerData::RemoveMoney(priceChangeNickname);
  }
  Send(Step::ChangeNameClick);
  AdditionalParamsService::SetNickname(typed);
  SetText(nicknameText, typed);
  SetActive(nicknamePanel, false);
  Send(Step::ChangeNameClose);
}

// ---- external links ----

void MenuController::ConfirmUrl(std::string_view link) {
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
  if (_currentLink == socialChannelLink && !AdditionalParamsService::TelegramLink()) {
    PlayerData::AddMoney(LinkBonusMoney);
    FirebaseAnalytic::MoreMoney(AddMoneyType::Contacts, LinkBonusMoney);
    AdditionalParamsService::SetTelegramLink(true);
  }
  engine::UrlOpener::OpenURL(_currentLink);
  StatusConfirmUrl(false);
}

// ---- panels ----

void MenuController::OpenSettings() {
  SetActive(settingsPanel, true);
  Send(Step::SettingsOpen);
}

void MenuController::CloseSettings() {
  SetActive(settingsPanel, false);
  Send(Step::SettingsClose);
}

void MenuController::OpenTuning() { SetActive(mainPanel, false); }
void MenuController::CloseTuning() { SetActive(mainPanel, true); }
void MenuController::Disconnect() { SetActive(mainPanel, true); }

// ---- preview ride ----

void MenuController::Preview(float seconds) {
  StopPreviewWait();
  _previewRoutine = engine::StartCoroutine(*this, PreviewWait(CurrentCarKey(), seconds));
  Send(Step::GaragePreview);
}

engine::Task<> MenuController::PreviewWait(std::string carKey, float seconds) {
  if (DollyCamera* ride = virtualCamera.Get()) ride->Init(carKey);
  co_await engine::WaitForSeconds(seconds);
  if (DollyCamera* ride = virtualCamera.Get()) ride->Stop();
  _previewRoutine = {};
}

void MenuController::StopPreviewWait() {
  if (_previewRoutine) engine::StopCoroutine(*this, _previewRoutine);
  _previewRoutine = {};
}

void MenuController::OffPreview() {
  StopPreviewWait();
  if (DollyCamera* ride = virtualCamera.Get()) ride->Stop();
}

void MenuController::SkipPopUp() {
  Send(Step::GaragePreviewSkip);
  StopPreviewWait();
}

}  // namespace tarn
