#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/render/Sprite.h"
#include "engine/ui/EventInterfaces.h"
#include "game/player/cars/CarOpenType.h"

namespace tarn::engine {
struct Template;
namespace ui {
class RectTransform;
class ScrollRect;
}  // namespace ui
}  // namespace tarn::engine

namespace tarn {

class CarStripItem;
class GarageMenuController;
class MenuController;
struct CarIconLibrary;

// The main menu's row of car tiles, one per car the garage can show, in garage order.
// It marks the car in the garage and keeps it centred with a smooth scroll, shows
// which cars the player owns, and hands a tapped tile's car to the hub, which applies
// its switching rules. It stretches between two neighbours of the top bar. A remote
// switch decides whether it exists at all.
class CarStripView : public engine::Component, public engine::ui::IBeginDragHandler {
 public:
  struct OpenTypeBadge {
    CarOpenType Type = CarOpenType::Currency;
    engine::SpritePtr Icon;
  };

  engine::Ref<GarageMenuController> _garage;
  engine::Ref<MenuController> _menu;
  engine::Ref<engine::ui::ScrollRect> _scroll;      // the scroll view on this object when not set
  const engine::Template* _itemTemplate = nullptr;  // holds a CarStripItem, copied once per car
  std::shared_ptr<const CarIconLibrary> _icons;     // optional
  float _centeringSharpness = 12.0F;                // per second
  std::vector<engine::SpritePtr> _tileIcons;        // matched to cars by the sprite's name
  std::vector<OpenTypeBadge> _openTypeBadges;
  bool _useTiers = true;
  std::string _leftNeighbourName;
  std::string _rightNeighbourName = "PlayBtn";
  float _neighbourGap = 20.0F;                    // in the parent's units
  float _minWidth = 400.0F;                       // narrowest width the strip is fitted to
  std::vector<engine::Ref<CarStripItem>> _items;  // in garage order
  int _selectedIndex = -1;
  bool _isCentering = false;
  engine::Ref<engine::ui::RectTransform> _leftNeighbour;
  engine::Ref<engine::ui::RectTransform> _rightNeighbour;

  // The normalised horizontal scroll position that centres the tile; 0 when the
  // content does not overflow its viewport.
  float GetCenteredPosition(const CarStripItem& item) const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void LateUpdate() override;
  void OnBeginDrag(engine::ui::PointerEventData& eventData) override;

 private:
  void Rebuild();
  void RefreshOwned();
  void SelectCurrent(bool instant);
  void OnItemClicked(const std::string& carKey);
  void FitBetweenNeighbours();
  bool ValidIndex(int index) const;

  bool _switchedOn = false;  // the remote switch allowed the strip
  engine::Subscription _visibleCarsChanged;
  engine::Subscription _currentCarChanged;
  engine::Subscription _listCarsChanged;
};

}  // namespace tarn
