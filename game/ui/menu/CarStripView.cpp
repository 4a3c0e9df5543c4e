/*
 * Turns the garage's visible cars into tiles and keeps the scroll position on the current one.
 * Garage events lead to Rebuild and SelectCurrent, and a change in the owned cars leads to
 * RefreshOwned alone. SelectCurrent leaves its result in _selectedIndex and _isCentering, which
 * Update reads to ease the scroll until the tile is centred or a drag cancels it. A tap selects
 * nothing here: it goes to the menu hub, and the highlight moves when the garage reports a new
 * car. LateUpdate separately fits the strip's width between its neighbours.
 */
#include "game/ui/menu/CarStripView.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/base/GameSections.h"
#include "game/core/services/ServiceContext.h"
#include "game/player/cars/CarsOpenController.h"
#include "game/remote/RemoteConfigService.h"
#include "game/tuning/garage/GarageMenuController.h"
#include "game/ui/menu/CarIconLibrary.h"
#include "game/ui/menu/CarStripItem.h"
#include "game/ui/menu/MenuController.h"

namespace tarn {

namespace {
// Easing by a fraction of the remaining distance never quite arrives, so this distance is what
// ends the centring.
constexpr float kSnapDistance = 0.001F;  // normalised scroll distance at which centring snaps
constexpr float kFitTolerance = 0.5F;    // parent units an offset may be off before it is rewritten

// Searches direct children only and stops at the first one with the name, even if that child has
// no RectTransform. A null result makes FitBetweenNeighbours leave the strip's offsets alone.
engine::ui::RectTransform* FindSibling(const engine::Transform* parent, const std::string& name) {
  if (parent == nullptr || name.empty()) return nullptr;
  for (const engine::Transform* child : parent->children())
    if (child->gameObject()->name() == name)
      return child->gameObject()->GetComponent<engine::ui::RectTransform>();
  return nullptr;
}
}  // namespace

// A missing remote config counts as switched off. _switchedOn then stays false, so OnEnable does
// nothing even if something activates the object later.
void CarStripView::Awake() {
  MainMenuCarStripConfig* config = nullptr;
  _switchedOn = ServiceContext::TryGetRemoteConfig(config) && config != nullptr && config->Enabled;
  if (!_switchedOn) {
    gameObject()->SetActive(false);
    return;
  }
  if (!_scroll) _scroll = gameObject()->GetComponent<engine::ui::ScrollRect>();
  // The tile template is a template, not a scene object: there is nothing of it to hide.
  const engine::Transform* parent = transform()->parent();
  _leftNeighbour = FindSibling(parent, _leftNeighbourName);
  _rightNeighbour = FindSibling(parent, _rightNeighbourName);
}

// Subscribes first and fills the strip at once only when the garage is already activated;
// otherwise the first garage event fills it.
void CarStripView::OnEnable() {
  if (!_switchedOn) return;
  GarageMenuController* garage = _garage.Get();
  if (garage != nullptr) {
    _visibleCarsChanged = garage->OnVisibleCarsChanged.Subscribe([this] {
      Rebuild();
      SelectCurrent(true);
    });
    // A tile count that differs from the garage's list means the tiles are stale, and the index
    // would point at the wrong one, so they are rebuilt before selecting. The scroll then glides
    // to the new car instead of jumping.
    _currentCarChanged = garage->OnCurrentCarChanged.Subscribe([this] {
      const GarageMenuController* shown = _garage.Get();
      if (shown != nullptr && _items.size() != shown->VisibleCars().size()) Rebuild();
      SelectCurrent(false);
    });
  }
  _listCarsChanged = CarsOpenController::OnListCarsChanged().Subscribe([this] { RefreshOwned(); });
  if (garage != nullptr && garage->IsActivated()) {
    Rebuild();
    SelectCurrent(true);
  }
}

// The handlers hold a plain pointer to this strip, so they must not outlast its enabled time. The
// tiles stay, and OnEnable refreshes them.
void CarStripView::OnDisable() {
  _visibleCarsChanged.Reset();
  _currentCarChanged.Reset();
  _listCarsChanged.Reset();
  _isCentering = false;
}

bool CarStripView::ValidIndex(int index) const {
  return index >= 0 && index < static_cast<int>(_items.size());
}

// Replaces all tiles. The old ones are hidden before they are destroyed, so none shows beside its
// replacement if the removal is deferred.
void CarStripView::Rebuild() {
  for (const auto& ref : _items) {
    if (CarStripItem* item = ref.Get()) {
      item->gameObject()->SetActive(false);
      engine::Destroy(item->gameObject());
    }
  }
  _items.clear();
  const GarageMenuController* garage = _garage.Get();
  engine::ui::ScrollRect* scroll = _scroll.Get();
  // Without a scroll content the tiles go directly under the strip, and the forced layout at the
  // end is skipped.
  engine::ui::RectTransform* content = scroll != nullptr ? scroll->content() : nullptr;
  if (garage != nullptr && _itemTemplate == nullptr && !garage->VisibleCars().empty())
    engine::Debug::LogError("[CarStrip] No tile template: the strip stays empty", this);
  if (garage != nullptr && _itemTemplate != nullptr) {
    // Tiles hold this reference instead of a plain pointer, so a tap that arrives after the strip
    // is gone does nothing.
    engine::Ref<CarStripView> self(this);
    for (const auto& car : garage->VisibleCars()) {
      if (!car) continue;
      const CarInfo& info = car->Info();
      const std::string key = info.CarRootKey();
      engine::GameObject* made =
          engine::Instantiate(*_itemTemplate, content != nullptr ? content->transform() : transform());
      CarStripItem* item = made != nullptr ? made->GetComponent<CarStripItem>() : nullptr;
      if (item == nullptr) {
        engine::Debug::LogError("[CarStrip] The tile template holds no CarStripItem", this);
        if (made != nullptr) engine::Destroy(made);
        // Every copy comes from the same template, so the next one would fail in the same way.
        break;
      }
      made->SetName("Car_" + key);
      made->SetActive(true);
      // Setup stores the key that RefreshOwned looks up below, so it has to run before that call.
      item->Setup(key, [self](const std::string& tapped) {
        if (CarStripView* strip = self.Get()) strip->OnItemClicked(tapped);
      });

      engine::SpritePtr picture;
      // A sprite named after the car wins over the icon library. With neither, SetIcon is not
      // called and the template's picture stays.
      for (const engine::SpritePtr& sprite : _tileIcons) {
        if (sprite && sprite->name == key) {
          picture = sprite;
          break;
        }
      }
      if (!picture && _icons) _icons->TryGetIcon(key, picture);
      if (picture) item->SetIcon(picture);

      engine::SpritePtr badge;
      for (const OpenTypeBadge& entry : _openTypeBadges) {
        if (entry.Type == info.CarOpenType) {
          badge = entry.Icon;
          break;
        }
      }
      item->SetBadge(badge);

      std::string name;
      if (_icons && _icons->TryGetName(key, name)) item->SetName(name);

      engine::SpritePtr background;
      bool shine = false;
      if (_icons && _useTiers) _icons->TryGetTierStyle(_icons->GetTier(key), background, shine);
      item->SetTier(background, shine);

      _items.emplace_back(item);
    }
  }
  // The old index belonged to the destroyed tiles. It stays invalid until SelectCurrent runs,
  // which the callers do right after a rebuild.
  _selectedIndex = -1;
  RefreshOwned();
  // The new tiles need their final places now: SelectCurrent(true) measures them in the same call
  // chain.
  if (content != nullptr) engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(content);
}

// Without a controller instance every tile is shown as not owned.
void CarStripView::RefreshOwned() {
  const CarsOpenController* owned = CarsOpenController::Instance();
  for (const auto& ref : _items)
    if (CarStripItem* item = ref.Get())
      item->SetOwned(owned != nullptr && owned->IsCarContains(item->CarKey()));
}

// Relies on tiles and garage cars sharing one order, since the garage's index is used directly on
// _items. An index without a tile, such as -1, clears the highlights and ends the centring.
void CarStripView::SelectCurrent(bool instant) {
  const GarageMenuController* garage = _garage.Get();
  const int index = garage != nullptr ? garage->CurrentCarIndex() : -1;
  for (std::size_t i = 0; i < _items.size(); ++i)
    if (CarStripItem* item = _items[i].Get()) item->SetSelected(static_cast<int>(i) == index);
  _selectedIndex = index;
  if (!ValidIndex(index)) {
    _isCentering = false;
    return;
  }
  if (instant) {
    CarStripItem* item = _items[static_cast<std::size_t>(index)].Get();
    if (engine::ui::ScrollRect* scroll = _scroll.Get(); scroll != nullptr && item != nullptr) {
      // Leftover scroll inertia would carry the content away from the position set next.
      scroll->StopMovement();
      scroll->SetHorizontalNormalizedPosition(GetCenteredPosition(*item));
    }
  }
  // Stays on after an instant jump too: the next Update measures again and either ends the
  // centring or follows a tile that the layout has moved.
  _isCentering = true;
}

float CarStripView::GetCenteredPosition(const CarStripItem& item) const {
  const engine::ui::ScrollRect* scroll = _scroll.Get();
  if (scroll == nullptr) return 0.0F;
  const engine::ui::RectTransform* viewport = scroll->viewRect();
  const engine::ui::RectTransform* content = scroll->content();
  const engine::ui::RectTransform* tile = item.Rect();
  if (viewport == nullptr || content == nullptr || tile == nullptr) return 0.0F;
  const float viewportWidth = viewport->rect().width;
  const float scrollable = content->rect().width - viewportWidth;
  if (scrollable <= 0.0F) return 0.0F;
  const engine::Rect tileRect = tile->rect();
  // Going through world space makes the result independent of the tile's pivot and of how deep it
  // sits in the content.
  const glm::vec3 centre = tile->transform()->TransformPoint(glm::vec3(tileRect.center(), 0.0F));
  const glm::vec3 inContent = content->transform()->InverseTransformPoint(centre);
  // Subtracting xMin measures from the content's left edge whatever its pivot. With content 2000
  // wide, a viewport of 800 and a tile centre 1000 from the left, this is (1000 - 400) / 1200 =
  // 0.5. A centre at 200 gives a negative value, clamped to 0, so the first tiles rest at the edge
  // instead of the middle.
  const float position = (inContent.x - content->rect().xMin() - viewportWidth * 0.5F) / scrollable;
  return std::clamp(position, 0.0F, 1.0F);
}

void CarStripView::Update() {
  if (!_isCentering) return;
  engine::ui::ScrollRect* scroll = _scroll.Get();
  CarStripItem* item =
      ValidIndex(_selectedIndex) ? _items[static_cast<std::size_t>(_selectedIndex)].Get() : nullptr;
  if (scroll == nullptr || item == nullptr) {
    _isCentering = false;
    return;
  }
  // Measured anew each frame, so the scroll follows a layout that changes on the way.
  const float target = GetCenteredPosition(*item);
  float current = scroll->horizontalNormalizedPosition();
  // Unscaled, so the strip centres at the same speed while the game is paused or slowed.
  const float step =
      std::clamp(1.0F - std::exp(-_centeringSharpness * engine::Time::unscaledDeltaTime()), 0.0F, 1.0F);
  // The exponential step makes the speed independent of the frame rate: at sharpness 12 a frame of
  // 1/60 s covers about 0.18 of the distance, and two of them cover 0.33, the same as one frame of
  // 1/30 s.
  current += (target - current) * step;
  if (std::abs(current - target) < kSnapDistance) {
    current = target;
    _isCentering = false;
  }
  scroll->StopMovement();
  scroll->SetHorizontalNormalizedPosition(current);
}

// The player's finger wins over the centring until SelectCurrent next runs with a valid index.
void CarStripView::OnBeginDrag(engine::ui::PointerEventData&) { _isCentering = false; }

void CarStripView::OnItemClicked(const std::string& carKey) {
  if (MenuController* menu = _menu.Get()) menu->SelectCarFromStrip(carKey);
}

void CarStripView::LateUpdate() { FitBetweenNeighbours(); }

// Neighbour edges are brought into the parent's space, then turned into offsets from the parent's
// left and right edges. This fits only a strip whose horizontal anchors are stretched across the
// parent.
void CarStripView::FitBetweenNeighbours() {
  engine::ui::RectTransform* self = gameObject()->GetComponent<engine::ui::RectTransform>();
  engine::ui::RectTransform* parent = self != nullptr ? self->parentRectTransform() : nullptr;
  const engine::ui::RectTransform* left = _leftNeighbour.Get();
  const engine::ui::RectTransform* right = _rightNeighbour.Get();
  if (parent == nullptr || left == nullptr || right == nullptr) return;
  const engine::Transform* space = parent->transform();
  const float leftEdge = space->InverseTransformPoint(left->worldCorners()[2]).x;    // its top right
  const float rightEdge = space->InverseTransformPoint(right->worldCorners()[0]).x;  // its bottom left
  // Too little room between the neighbours: the strip keeps the offsets it had.
  if ((rightEdge - _neighbourGap) - (leftEdge + _neighbourGap) < _minWidth) return;
  const engine::Rect parentRect = parent->rect();
  // With a parent from -960 to 960, neighbour edges at -700 and 500 and a gap of 20, the offsets
  // are 280 and -480, which leaves a strip 1160 wide.
  const float wantedLeft = leftEdge + _neighbourGap - parentRect.xMin();
  const float wantedRight = rightEdge - _neighbourGap - parentRect.xMax();
  const glm::vec2 offsetMin = self->offsetMin();
  const glm::vec2 offsetMax = self->offsetMax();
  // This runs every frame, so unchanged offsets are not written again, which would disturb the
  // layout for nothing.
  if (std::abs(offsetMin.x - wantedLeft) < kFitTolerance &&
      std::abs(offsetMax.x - wantedRight) < kFitTolerance)
    return;
  // Only x is fitted; the vertical offsets are passed back as they were.
  self->SetOffsetMin({wantedLeft, offsetMin.y});
  self->SetOffsetMax({wantedRight, offsetMax.y});
}

}  // namespace tarn
