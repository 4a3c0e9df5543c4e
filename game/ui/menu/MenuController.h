#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "game/base/AnalyticsEnums.h"
#include "game/core/boot/ScriptInitialize.h"
#include "game/player/cars/CarOpenType.h"

namespace tarn::engine::ui {
class Button;
class LocalizedLabel;
class TextInputField;
class RichText;
}  // namespace tarn::engine::ui

namespace tarn {

class CareerMenuController;
class CareerPopUp;
class CreateRoomHandler;
class DollyCamera;
class GarageMenuController;
class Linker;
class ModeSelectionPanelController;
class PhotonLobbyManager;
class PopUpManager;
class TleScheduleUI;

// The hub of the main menu. For the car in the garage it shows the buttons that car
// needs (Play and Tuning for an owned car, its price, an ad counter, the career or
// event button, ...), buys cars, switches cars by the arrows and the car strip with a
// cool-down, opens the mode selection and starts the chosen mode, runs the nickname
// panel, pays the menu's two money rewards and opens the settings. The garage
// carousel shows the car; the hub only drives it. One per main-menu scene.
class MenuController : public ScriptInitialize {
 public:
  static constexpr float CarSwitchCooldown = 0.35F;  // s of unscaled time between two switches
  static constexpr int AdsToUnlockPrice = 5;
  static constexpr int RewardMoney = 3500;
  static constexpr int LinkBonusMoney = 2500;
  static constexpr int MinNicknameLength = 3;   // 16-bit text units
  static constexpr int MaxNicknameLength = 20;  // 16-bit text units; the field's cap too
  static constexpr std::string_view AdShowedSuffix = "adShowed";
  static constexpr std::string_view FreeNicknameText = "Save";
  static constexpr std::string_view NicknamePriceSuffix = " $";
  static constexpr std::string_view NotSelectableError =
      "[MenuController] {0} can not be selected from modes screen!";
  // The arrow whose authored click calls this is the next-car arrow.
  static constexpr std::string_view NextCarMethod = "NextCar";

  // ---- editor-set references, in declaration order ----
  engine::Ref<PhotonLobbyManager> lobbyManager;
  engine::Ref<GarageMenuController> _garageController;
  engine::Ref<ModeSelectionPanelController> _modeSelectionPanel;
  engine::Ref<tarn::TleScheduleUI> _tleScheduleUI;
  engine::Ref<engine::GameObject> confirmPanel;
  engine::Ref<engine::GameObject> mainPanel;
  engine::Ref<engine::GameObject> settingsPanel;
  engine::Ref<engine::GameObject> playBtn;
  engine::Ref<engine::GameObject> eventBtn;
  engine::Ref<engine::GameObject> additionalEventBtn;
  engine::Ref<engine::GameObject> tuningBtn;
  engine::Ref<CreateRoomHandler> createRoomHandler;
  engine::Ref<CareerMenuController> careerMenuController;
  engine::Ref<CareerPopUp> careerPopUp;
  engine::Ref<engine::GameObject> errorTextNickname;
  engine::Ref<engine::GameObject> nicknamePanel;
  engine::Ref<engine::ui::TextInputField> nicknameInput;
  engine::Ref<engine::ui::RichText> nicknameText;
  engine::Ref<engine::ui::RichText> priceChangeNicknameText;
  engine::Ref<engine::ui::Button> changeNicknameButton;
  engine::Ref<engine::GameObject> closeBtn;
  int priceChangeNickname = 1000;  // money
  engine::Ref<engine::ui::Button> carBuyButton;
  engine::Ref<engine::ui::RichText> carPriceText;
  engine::Ref<engine::ui::Button> eventButton;
  engine::Ref<engine::ui::LocalizedLabel> eventButtonText;
  engine::Ref<engine::ui::Button> adBuyButton;
  engine::Ref<engine::ui::RichText> adBtnText;
  engine::Ref<engine::ui::Button> CareerButton;
  engine::Ref<engine::ui::Button> comingSoonButton;
  engine::Ref<engine::ui::Button> carBuyButtonPuzzle;
  engine::Ref<engine::ui::RichText> carBuyButtonPuzzleText;
  engine::Ref<engine::GameObject> previewBtn;
  engine::Ref<DollyCamera> virtualCamera;
  engine::Ref<tarn::PopUpManager> popUpManager;
  std::vector<engine::Ref<engine::ui::Button>> _arrows;  // the first one decides CarArrowsEnabled
  std::string keyfirstName = "FirstChangeName";
  std::string _currentLink;
  engine::Coroutine _previewRoutine;
  TLEType _tleType = TLEType::None;
  float _nextCarSwitchTime = 0.0F;  // unscaled time before which no switch is accepted
  // The makers' social channel: opening it pays the link bonus once.
  std::string socialChannelLink = "https://t.me/tarnracing";

  // ---- what other parts of the menu call ----
  static bool SelectModeActive();
  tarn::Linker* Linker() const;
  tarn::TleScheduleUI* TleScheduleUI() const { return _tleScheduleUI.Get(); }
  tarn::PopUpManager* PopUpManager() const { return popUpManager.Get(); }
  // The garage car's open type; Currency while no car is known.
  CarOpenType CurrentCarOpenType() const;
  bool CarArrowsEnabled() const;
  // Empty while the garage has no list or it is empty.
  std::string FirstCarKey() const;
  // Shows the first visible car when it is not the current one (arrows disabled
  // until it loads); no lock or cool-down check.
  bool ShowFirstCar();
  engine::ui::Button* NextCarArrow() const;
  engine::ui::Button* ActiveBuyButton() const;
  void CreateCareerPopUp();
  void ShowCarByKey(std::string_view key);
  // A tile of the car strip was tapped: switches under the lock and the cool-down.
  void SelectCarFromStrip(std::string_view key);
  void Preview(float seconds);
  void SkipPopUp();
  void ConfirmUrl(std::string_view link);
  void Disconnect();
  bool CarSwitchLocked() const { return _carSwitchLocked; }
  void SetCarSwitchLocked(bool locked) { _carSwitchLocked = locked; }

  // ---- behind the menu's own controls ----
  void NextCar();
  void BeforeCar();
  void BuyCar(bool removeMoney);
  void BuyCarPuzzle();
  void ShowReward();
  void ShowRewardMoney();
  void Play();
  void StatusSelectMode(bool open);
  void SelectOnline();
  void SelectChase();
  void SelectPoliceChase();
  void StatusSelectModeOffline(bool open);
  void OpenTuning();
  void CloseTuning();
  void OpenSettings();
  void CloseSettings();
  void StatusNickname(bool open);
  void CheckNickname();
  void SaveNickname();
  void StatusConfirmUrl(bool open);
  void BackContacts();
  void OpenUrl();
  void OffPreview();

  // ---- answers of the ad service and the career menu ----
  void CompleteRewardCar();
  void CompleteRewardMoney();
  void CareerStart();
  // The car buttons for the car in the garage; nothing while no car is loaded.
  void UpdateCurrentCarUI();

  void ScriptStart() override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  struct State {
    bool selectModeActive = false;
  };

  void OnCarReady();
  void OnGameModeSelected(ModeType mode);
  void OnEventButton();
  bool TryBeginCarSwitch();
  void SetArrowsEnabled(bool enabled);
  void HideCarButtons();
  void ShowMoneyPrice(int price);
  std::string CurrentCarKey() const;
  engine::Task<> PreviewWait(std::string carKey, float seconds);
  void StopPreviewWait();

  bool _carSwitchLocked = false;
  engine::Subscription _carSpawned;
  engine::Subscription _listCarsChanged;
  engine::Subscription _raceStart;
  engine::Subscription _careerBack;
  engine::Subscription _showCareer;
  engine::Subscription _modeSelected;
  engine::Subscription _modeScreenClosed;
  engine::Ref<engine::ui::Button> _boundCareerButton;
  std::uint64_t _careerButtonListener = 0;
  engine::Ref<engine::ui::Button> _boundEventButton;
  std::uint64_t _eventButtonListener = 0;
};

}  // namespace tarn
