/*
 * Fills a strip with the parts of one category and lets the player step through them with
 * wrap-around. Initialize collects and sorts the elements, works out which are unlocked, makes or
 * reuses a view for each and selects the saved one. Left and Right go through ChangeSelected,
 * which repaints the point being left, and then SetSelected, which highlights the new one, scrolls
 * the strip and raises OnSelect. _points and _pointViews run in parallel by index, though there
 * may be more views than points.
 */
#include "game/tuning/ui/SwitchButtonsPanel.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/tuning/CarTuningsHelper.h"
#include "game/tuning/TuningData.h"
#include "game/tuning/properties/TuningKeys.h"
#include "game/vehicle/CarRoot.h"

namespace tarn::TuningUI {

namespace {

constexpr engine::Color kSelectedYellow{1.0F, 0.92156863F, 0.015686275F, 1.0F};

// Falls back when the type has no key or the car has nothing stored for it, so an untouched car
// counts as wearing the default part.
int SavedElement(const std::string& carKey, TuningType type, int fallback) {
  const std::optional<std::string_view> key = TuningKeys::GetKey(type);
  int saved = 0;
  if (key && CarTuningsHelper::TryGetCarProperty<std::int32_t>(carKey, *key, saved)) return saved;
  return fallback;
}

}  // namespace

bool Point::IsAvailalbe() const {
  // The default part needs no purchase whatever its price, and is settled before Info is looked
  // at. Other parts need one only if they are not Free and cost more than zero.
  if (_isDefault) return true;
  if (Info == nullptr) return false;
  if (Info->UnlockType() != UnlockType::Free && Info->Price() > 0)
    return CarTuningsHelper::IsPartBought(_carID, Type, Info->ItemID());
  return true;
}

// Opened and selected points share a size and differ in sprite and colour; locked ones are drawn
// smaller. Other values leave the image as it was.
void PointView::ChangeView(Selected selected) {
  engine::ui::Image* image = defaultImage.Get();
  if (image == nullptr) return;
  float scale = 0.0F;
  const std::string* sprite = nullptr;
  engine::Color color = engine::Color::white();
  switch (selected) {
    case Selected::Opened:
      scale = 1.8F;
      sprite = &OpenedSprite;
      break;
    case Selected::Selected:
      scale = 1.8F;
      sprite = &SelectSprite;
      color = kSelectedYellow;
      break;
    case Selected::Locked:
      scale = 0.8F;
      sprite = &LockedSprite;
      break;
    default:
      return;
  }
  image->transform()->SetLocalScale(glm::vec3(scale));
  image->SetSprite(engine::Sprite::Create(*sprite, 1.0F, 1.0F));
  image->SetColor(color);
}

// Gives the strict order that sorting needs: free parts by ID, then paid ones by price, with the
// ID breaking ties. Parts 5 (free), 2 (500), 7 (price 0) and 3 (200) come out as 5, 7, 3, 2.
bool SwitchButtonsPanel::ElementsComparison(const BaseTuningInfo* lti1, const BaseTuningInfo* lti2) {
  const bool free1 = lti1->UnlockType() == UnlockType::Free || lti1->Price() == 0;
  const bool free2 = lti2->UnlockType() == UnlockType::Free || lti2->Price() == 0;
  if (free1 != free2) return free1;
  if (free1) return lti1->ItemID() < lti2->ItemID();
  if (lti1->Price() != lti2->Price()) return lti1->Price() < lti2->Price();
  return lti1->ItemID() < lti2->ItemID();
}

std::vector<const LoadableTuningInfo*> SwitchButtonsPanel::SortElements(
    std::vector<const LoadableTuningInfo*> elements, int defaultID) {
  std::stable_sort(elements.begin(), elements.end(), &ElementsComparison);
  const auto found = std::find_if(elements.begin(), elements.end(), [defaultID](const LoadableTuningInfo* e) {
    return e->ItemID() == defaultID;
  });
  // The default part is pulled forward to second place unless it is already first or second: 5, 7,
  // 3, 2 with default 2 becomes 5, 2, 7, 3. The element is read before erase, which invalidates
  // the iterator.
  if (found != elements.end() && found - elements.begin() >= 2) {
    const LoadableTuningInfo* element = *found;
    elements.erase(found);
    elements.insert(elements.begin() + 1, element);
  }
  return elements;
}

// Near either end the strip scrolls by one distance per point; in between the offset is 0. With 9
// points, 5 in view and distance d, h is 2: points 0 and 1 give 2d and d, points 2 to 6 give 0,
// and 7 and 8 give -d and -2d. An even count has no middle point, so the ends shift by half a
// distance: with 8 points h is 1, and points 0 and 1 give 1.5d and 0.5d.
float SwitchButtonsPanel::ScrollOffset(int count, int selected, int maxPointsInView, float distance) {
  const int h = static_cast<int>(static_cast<float>(count - maxPointsInView) / 2.0F);
  const float o = count % 2 == 0 ? distance / 2.0F : 0.0F;
  if (selected <= h) return o + distance * static_cast<float>(h - selected);
  if (selected >= count - h - 1) return distance * static_cast<float>(count - h - selected - 1) - o;
  return 0.0F;
}

std::string SwitchButtonsPanel::CarKey() const {
  const tarn::CarRoot* car = CarRoot.Get();
  return car != nullptr ? car->key() : std::string();
}

PointView* SwitchButtonsPanel::View(std::size_t index) const {
  return index < _pointViews.size() ? _pointViews[index].Get() : nullptr;
}

void SwitchButtonsPanel::Initialize(TuningType type, const TuningDataCategoryInfo& categoryData) {
  _selectedIndex = 0;
  int defaultID = 0;
  _points.clear();
  SelectedPoint = nullptr;
  std::vector<const LoadableTuningInfo*> elements;
  if (auto* loadable = dynamic_cast<LoadableElementCategoryData*>(categoryData.Data())) {
    defaultID = loadable->DefaultElementID();
    // Only addresses are kept, so the category's list has to outlive the points made from it.
    for (const LoadableTuningInfo& element : loadable->AvailableElements()) elements.push_back(&element);
  } else if (auto* parts = dynamic_cast<CarPartCategoryData*>(categoryData.Data())) {
    defaultID = parts->DefaultElementID();
    for (const CarPartInfo& element : parts->AvailableElements()) elements.push_back(&element);
  } else {
    return;
  }
  elements = SortElements(std::move(elements), defaultID);
  const std::string carKey = CarKey();
  const int savedID = SavedElement(carKey, type, defaultID);
  _points.reserve(elements.size());
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const LoadableTuningInfo* element = elements[i];
    // If no element has the saved ID, the index stays 0 and the first one is selected.
    if (element->ItemID() == savedID) _selectedIndex = static_cast<int>(i);
    Point point(carKey, element, type, element->ItemID() == defaultID);
    point.State = point.IsAvailalbe() ? PointType::Unlock : GetActualType(element->ItemID(), type);
    _points.push_back(point);
    // Views are reused from earlier calls; a new one is made only where the slot is missing or
    // empty.
    if (View(i) == nullptr) {
      PointView* made = nullptr;
      if (_pointTemplate != nullptr)
        if (engine::GameObject* go =
                engine::Instantiate(*_pointTemplate, parent ? parent->transform() : nullptr))
          made = go->GetComponent<PointView>();
      if (i < _pointViews.size()) {
        _pointViews[i] = made;
      } else {
        _pointViews.emplace_back(made);
      }
    }
    if (PointView* view = View(i)) {
      view->gameObject()->SetActive(true);
      const PointType state = _points.back().State;
      view->ChangeView(state == PointType::Selected || state == PointType::Unlock ? Selected::Opened
                                                                                  : Selected::Locked);
    }
  }
  // A shorter category leaves spare views, which are hidden rather than destroyed, ready for a
  // longer one.
  for (std::size_t i = _points.size(); i < _pointViews.size(); ++i)
    if (PointView* view = View(i)) view->gameObject()->SetActive(false);
  if (!_points.empty()) SetSelected(_selectedIndex);
}

PointType SwitchButtonsPanel::GetActualType(int index, TuningType type) const {
  const std::string carKey = CarKey();
  if (!CarTuningsHelper::IsPartBought(carKey, type, index)) return PointType::Lock;
  const std::optional<std::string_view> key = TuningKeys::GetKey(type);
  int saved = 0;
  if (key && CarTuningsHelper::TryGetCarProperty<std::int32_t>(carKey, *key, saved) && saved == index)
    return PointType::Selected;
  return PointType::Unlock;
}

// Does not repaint the previous point, which is why ChangeSelected does so first. An index outside
// the list is ignored and the old selection stays.
void SwitchButtonsPanel::SetSelected(int selectedIndex) {
  if (selectedIndex < 0 || selectedIndex >= static_cast<int>(_points.size())) return;
  _selectedIndex = selectedIndex;
  SelectedPoint = &_points[static_cast<std::size_t>(selectedIndex)];
  if (PointView* view = View(static_cast<std::size_t>(selectedIndex))) view->ChangeView(Selected::Selected);
  const float x =
      ScrollOffset(static_cast<int>(_points.size()), selectedIndex, _maxPointsInView, _distanceBetweenPoints);
  if (engine::ui::RectTransform* strip = parent.Get()) strip->SetAnchoredPosition({x, 0.0F});
  OnSelect.Invoke(SelectedPoint);
}

void SwitchButtonsPanel::ChangeSelected(int selectedIndex) {
  if (_points.empty()) return;
  const Point& leaving =
      _points[static_cast<std::size_t>(std::clamp(_selectedIndex, 0, static_cast<int>(_points.size()) - 1))];
  if (PointView* view = View(static_cast<std::size_t>(_selectedIndex))) {
    // Default and free parts count as open through their state; asking about the purchase again
    // catches a part bought since Initialize set that state.
    const bool open = CarTuningsHelper::IsPartBought(leaving._carID, leaving.Type, leaving.ID()) ||
                      leaving.State == PointType::Unlock;
    view->ChangeView(open ? Selected::Opened : Selected::Locked);
  }
  SetSelected(selectedIndex);
}

void SwitchButtonsPanel::Left() {
  if (_points.empty()) return;
  const int count = static_cast<int>(_points.size());
  ChangeSelected(_selectedIndex <= 0 ? count - 1 : _selectedIndex - 1);
}

void SwitchButtonsPanel::Right() {
  if (_points.empty()) return;
  const int count = static_cast<int>(_points.size());
  ChangeSelected(_selectedIndex >= count - 1 ? 0 : _selectedIndex + 1);
}

void SwitchButtonsPanel::OnEnable() {
  if (engine::ui::Button* button = left.Get())
    _leftListener = button->onClick.AddListener([this] { Left(); });
  if (engine::ui::Button* button = rigth.Get())
    _rightListener = button->onClick.AddListener([this] { Right(); });
}

void SwitchButtonsPanel::OnDisable() {
  if (engine::ui::Button* button = left.Get()) button->onClick.RemoveListener(_leftListener);
  if (engine::ui::Button* button = rigth.Get()) button->onClick.RemoveListener(_rightListener);
  _leftListener = _rightListener = 0;
  // The points and the index stay, but nothing counts as selected until SetSelected runs again.
  SelectedPoint = nullptr;
}

}  // namespace tarn::TuningUI
