#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/render/Sprite.h"
#include "engine/tween/Tween.h"
#include "game/core/data/MultiObjectPool.h"
#include "game/player/cars/CarData.h"

namespace tarn::engine {
struct Template;
namespace ui {
class Button;
class Image;
class TextGraphic;
}  // namespace ui
}  // namespace tarn::engine

namespace tarn {

// One car's tile of the category-tab view: its photo framed in its car type's style.
class CategoryCarButton : public engine::Component {
 public:
  engine::Event<CategoryCarButton*> OnClicked;
  engine::Ref<engine::ui::Button> _button;
  CarType _carType = CarType::Stock;
  engine::Ref<engine::ui::Image> _carImage;
  engine::Ref<engine::ui::Image> _range;
  engine::Ref<engine::ui::Image> _tab;
  engine::Ref<engine::ui::Image> _blick;  // the highlight of the selected tile
  engine::Ref<engine::ui::TextGraphic> _idLabel;
  bool _selected = false;
  engine::TweenHandle _anim;
  glm::vec3 maxScale{1.2f, 1.2f, 1.2f};  // scale of the selected tile
  float animationDuration = 1.0f;        // s
  std::shared_ptr<CarInfoSO> Info;

  static std::string_view CarTypeName(CarType type);

  // Shows the tile for `info` at the end of its row, highlight off. Without type data
  // the tile keeps its sprites and takes the car's own type.
  void Activate(std::shared_ptr<CarInfoSO> info, const GarageTypeData* typeData, engine::SpritePtr photo);
  // Highlight and scale follow `selected`; animated over animationDuration when asked.
  void SetSelected(bool selected, bool animate);
  void SetSettings(const glm::vec3& scale, float duration);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  engine::Ref<engine::ui::Button> _listenedButton;
  std::uint64_t _listener = 0;
};

// The category-tab view of the cars: a row of tiles, one selected. Nothing opens it.
class CategoryCarsPanel : public engine::Component {
 public:
  engine::Event<std::shared_ptr<CarInfoSO>> OnCarSelected;
  engine::Ref<engine::Transform> _elementsRoot;
  const engine::Template* _buttonPrefab = nullptr;  // holds a CategoryCarButton
  std::shared_ptr<const GaragePhotoData> _garagePhotoData;
  std::vector<GarageTypeData> _garageCarDatas;  // one per car type
  glm::vec3 maxScale{1.2f, 1.2f, 1.2f};
  float animationDuration = 0.2f;  // s
  bool _isInitialized = false;
  engine::Ref<CategoryCarButton> _selectedButton;
  std::vector<engine::Ref<CategoryCarButton>> _activeButtons;
  std::unique_ptr<ObjectPool<CategoryCarButton>> _buttonsPool;

  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }

  // One tile per car in order; `selected` is highlighted. A panel already showing
  // gives its tiles back first.
  void Show(const std::vector<std::shared_ptr<CarInfoSO>>& cars, const std::shared_ptr<CarInfoSO>& selected);
  void Hide();

 private:
  CategoryCarButton* CreateButton();
  CategoryCarButton* TakeButton();
  void ReleaseActiveButtons();
  const GarageTypeData* TypeData(CarType type) const;
  void SelectButton(CategoryCarButton* button, bool animate);
  void OnButtonClicked(CategoryCarButton* button);

  std::vector<engine::Ref<CategoryCarButton>> _createdButtons;
  std::vector<engine::Subscription> _clickSubscriptions;
};

}  // namespace tarn
