#pragma once

// The map and room panel of the main menu: one card per offered map, a buy button on
// maps sold for money, and for online rooms a name, a max-players slider and an
// optional password. The selected map's record is what the lobby manager loads and
// describes its room with; selecting a map also hands its traffic and damage
// settings for the current mode to the player parameters. The career start and the
// event rooms select their map here without showing the panel.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/ScreenView.h"
#include "game/base/AnalyticsEnums.h"
#include "game/base/TraceData.h"
#include "game/core/boot/ScriptInitialize.h"

namespace tarn::engine {
struct Template;
}
namespace tarn::engine::ui {
class Button;
class Image;
class InputFieldBase;
class LocalizedLabel;
class Slider;
class TextGraphic;
}  // namespace tarn::engine::ui

namespace tarn {

// One map card.
class TraceCard : public engine::Component, public engine::ui::IScreenViewDescribed {
 public:
  // The preference key of a map's purchase: its name followed by "Buy" ("SunsetBuy").
  static std::string PurchaseKey(TraceName trace);

  engine::Event<TraceName> OnTraceSelect;
  // Raised when any card is chosen; every enabled card marks itself by it.
  static engine::Event<TraceName>& OnMarkOn();

  engine::Ref<engine::ui::Image> _backGroundImage;
  engine::Ref<engine::ui::Image> _traceType;
  engine::Ref<engine::ui::Button> _selectTrace;
  engine::Ref<engine::ui::LocalizedLabel> _nameText;
  engine::Ref<engine::ui::LocalizedLabel> _nameTraceText;
  engine::Ref<engine::GameObject> _mark;
  engine::Ref<engine::ui::Button> _buyButton;
  engine::Ref<engine::ui::TextGraphic> _priceText;
  engine::Ref<engine::ui::Image> _fadeImage;
  std::shared_ptr<tarn::TraceSettings> _traceSettings;
  bool CanSelect = false;

  const std::shared_ptr<tarn::TraceSettings>& TraceSettings() const { return _traceSettings; }

  void SetSettings(const tarn::TraceSettings& settings);
  void SelectTrace();
  void BuyMap();
  void CheckMark(TraceName trace);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

  // The screen reads a card as its map's name and kind ("Autumn Drift · Drift"), the
  // marked card selected.
  std::string ScreenCaption() const override;
  bool ScreenSelected() const override;

 private:
  void ShowLocked(bool locked);

  std::uint64_t _analyticsListener = 0;
  std::uint64_t _buyListener = 0;
  engine::Subscription _markSubscription;
};

class CreateRoomHandler : public ScriptInitialize {
 public:
  static constexpr int RoomNumberLimit = 99999;  // exclusive

  const engine::Template* traceCard = nullptr;  // holds a TraceCard
  engine::Ref<engine::Transform> parent;
  engine::Ref<engine::GameObject> createRoomObject;
  engine::Ref<engine::ui::Button> back;
  engine::Ref<engine::ui::Button> create;
  engine::Ref<engine::GameObject> onlineSettings;
  engine::Ref<engine::ui::Slider> maxPlayerSlider;
  engine::Ref<engine::ui::InputFieldBase> roomName;
  engine::Ref<engine::ui::TextGraphic> playersCount;
  engine::Ref<engine::ui::InputFieldBase> password;
  bool IsInit = false;
  std::vector<engine::Ref<TraceCard>> traceCards;
  // A record of `traceData`; none until a map is selected.
  tarn::TraceSettings* SelectedTraceSettings = nullptr;
  // The catalogue the cards and the selection come from (the map service's).
  std::shared_ptr<tarn::TraceData> traceData;

  void ScriptStart() override;
  void Init();
  void RoomPanelEnable(bool enable);
  void SelectRoom();
  void SelectTrace(TraceName trace);
  // The mode argument is not used: the current mode decides.
  void SelectEventTrace(TraceName trace, ModeType mode);
  void ShowTraceByType(int type);
  void HidePanel();
  std::string GetTraceKeyName(int sceneIndex) const;

  std::string RoomName() const;
  std::string Password() const;
  int PlayersCount() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void InitAllRooms();
  void ShowNeedTrace(TraceType type);
  void SelectFirst();
  static void SaveSetting(bool traffic, bool damage, float factor);
  void AttachCards();
  std::shared_ptr<tarn::TraceData> Catalogue();

  std::vector<std::pair<engine::Ref<TraceCard>, engine::Event<TraceName>::Id>> _cardHandlers;
  std::uint64_t _sliderListener = 0;
};

// A scene marker without behaviour.
class WatingHandler : public engine::Component {
 public:
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
