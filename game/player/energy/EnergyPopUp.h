#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/render/Sprite.h"
#include "engine/ui/PersistentEvent.h"
#include "game/base/AnalyticsEnums.h"
#include "game/base/GameSections.h"
#include "game/player/energy/EnergyService.h"

namespace tarn::engine::ui {
class Button;
class CanvasGroup;
class Image;
class RectTransform;
class RichText;
}  // namespace tarn::engine::ui

namespace tarn {

// The kind of an offer inside the energy pop-up.
enum class EnergyType { Currency = 0, ADS = 1 };

// An offer as authored data; the pop-up's kinds come from its scene instead.
struct EnergyUIItemData {
  EnergyType EnergyConfig = EnergyType::Currency;
  engine::SpritePtr Sprite;
  std::string DescriptionKey;
  TARN_FIELDS(EnergyConfig, DescriptionKey)
};

struct EnergyPopUpData {
  std::vector<EnergyUIItemData> EnergyItems;
  TARN_FIELDS(EnergyItems)
};

// One offer of the energy pop-up: a button that raises Click with the offer's kind.
class EnergyUIItem : public engine::Component {
 public:
  void Awake() override;
  void OnDestroy() override;

  // An ADS offer shows how many units one ad grants; a currency offer shows nothing.
  void SetData(const EnergyServiceConfig::EnergyData& settings, int ADSRestore);
  void SetSettings(const EnergyUIItemData& data);

  engine::Event<tarn::EnergyType> Click;
  engine::Ref<engine::ui::RichText> valueText;
  engine::Ref<engine::ui::RichText> restoreText;
  tarn::EnergyType EnergyType = tarn::EnergyType::ADS;
  engine::Ref<engine::ui::Button> ClickButton;
  engine::Ref<engine::ui::Image> MainContentImage;

 private:
  EnergyUIItemData _data;
  engine::ui::PersistentEvent<>::ListenerId clickListener_ = 0;
};

// The refill offer shown when a gated run lacks energy or the fuel counter is tapped.
// One instance, made by the energy service and kept across scene loads; shown and
// hidden through its group's opacity only.
class EnergyPopUp : public engine::Component, public IEnergyPopUp {
 public:
  static constexpr std::string_view TemplatePath = EnergyService::_energyPopupPath;
  // Registers the pop-up's template: the group with one rewarded-ad offer, a close
  // button and the (hidden) money counter.
  static void RegisterTemplate();

  void Awake() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

  // The group is fully opaque.
  bool IsActive() const;
  void SetConfig(const EnergyServiceConfig::EnergyData& settings, int ADSRestore);
  void Show(ModeType mode, ShownedType source) override;
  // Without analytics.
  void Hide() override;
  void Hide(EnergyClickEventType how);
  void Close();

  // IEnergyPopUp
  void SetConfig(const EnergyServiceConfig::EnergyData& settings) override {
    SetConfig(settings, settings.ADSRestore);
  }
  bool IsShowing() const override { return IsActive(); }

  // The completion of the rewarded ad the ADS offer asked for.
  void OnRewardedAdComplete();

  engine::Ref<engine::ui::CanvasGroup> canvasGroup;
  engine::Ref<engine::ui::Button> close;
  std::vector<engine::Ref<EnergyUIItem>> energyItems;
  EnergyServiceConfig::EnergyData energyConfig;
  bool isNeedCurrency = false;
  engine::Ref<engine::GameObject> currency;
  ModeType modeType = ModeType::None;
  // Authored with the scene; nothing reads them.
  std::shared_ptr<EnergyPopUpData> data;
  std::vector<EnergyUIItemData> datas;
  engine::Ref<engine::ui::Image> background;
  engine::Ref<engine::ui::RectTransform> content;

 private:
  void OnItemClick(tarn::EnergyType type);
  void SetVisible(bool visible);

  std::vector<engine::Subscription> itemSubscriptions_;
  engine::ui::PersistentEvent<>::ListenerId closeListener_ = 0;
};

}  // namespace tarn
