#pragma once

// The element strip: a row of points stepping through a category's elements (bumpers,
// rims, neon kits, skins), the current one fitted on the car at once.

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/tuning/TuningInfo.h"
#include "game/tuning/properties/TuningType.h"
#include "game/tuning/ui/TuningPanel.h"

namespace tarn {
struct TuningDataCategoryInfo;
}
namespace tarn::engine {
class Template;
}
namespace tarn::engine::ui {
class Button;
class Image;
class RectTransform;
}  // namespace tarn::engine::ui

namespace tarn::TuningUI {

// One element of the strip.
class Point {
 public:
  Point(std::string carID, const LoadableTuningInfo* info, TuningType type, bool isDefault)
      : _carID(std::move(carID)), _isDefault(isDefault), Info(info), Type(type) {}

  std::string _carID;
  bool _isDefault = false;
  const LoadableTuningInfo* Info = nullptr;  // owned by the catalogue
  TuningType Type = TuningType::wheel;
  PointType State = PointType::Lock;

  int ID() const { return Info != nullptr ? Info->ItemID() : -1; }
  // The default element, a free or unpriced one, or one bought for this car.
  bool IsAvailalbe() const;
};

enum class Selected : std::int32_t { Opened = 0, Selected = 1, Locked = 2 };

class PointView : public engine::Component {
 public:
  engine::Ref<engine::ui::Image> defaultImage;
  std::string OpenedSprite = "PointOpened";
  std::string SelectSprite = "PointSelected";
  std::string LockedSprite = "PointLocked";

  void ChangeView(Selected selected);
  bool WantsFrameCallbacks() const override { return false; }
};

class SwitchButtonsPanel : public TuningPanel {
 public:
  engine::Event<const Point*> OnSelect;
  const engine::Template* _pointTemplate = nullptr;
  engine::Ref<engine::ui::RectTransform> parent;
  engine::Ref<engine::ui::Button> left;
  engine::Ref<engine::ui::Button> rigth;
  int _maxPointsInView = 15;
  float _distanceBetweenPoints = 40.0F;  // interface units between point views
  const Point* SelectedPoint = nullptr;
  int _selectedIndex = 0;
  std::vector<Point> _points;
  std::vector<engine::Ref<PointView>> _pointViews;

  void Initialize(TuningType type, const TuningDataCategoryInfo& categoryData);
  void Left();
  void Right();
  void ChangeSelected(int selectedIndex);
  void SetSelected(int selectedIndex);
  PointType GetActualType(int index, TuningType type) const;
  // Free first (by item id), then priced ones by price, then item id.
  static bool ElementsComparison(const BaseTuningInfo* lti1, const BaseTuningInfo* lti2);
  // The strip's order of a category's elements, the default moved to the second place.
  static std::vector<const LoadableTuningInfo*> SortElements(std::vector<const LoadableTuningInfo*> elements,
                                                             int defaultID);
  // The x the strip is shifted by to show point `selected` of `count`.
  static float ScrollOffset(int count, int selected, int maxPointsInView, float distance);

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::string CarKey() const;
  PointView* View(std::size_t index) const;
  std::uint64_t _leftListener = 0, _rightListener = 0;
};

}  // namespace tarn::TuningUI
