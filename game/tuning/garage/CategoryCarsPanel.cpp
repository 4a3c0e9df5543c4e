/*
 * Shows a list of cars as a row of pooled tiles and reports the car the player picks. Show returns
 * the tiles in use to the pool, takes one for each car, fills it, and then marks the selected one.
 * A click travels from the UI button through the tile's OnClicked to the panel, which moves the
 * highlight and raises OnCarSelected. The pool is created by the first Show, so Hide does nothing
 * before that.
 */
#include "game/tuning/garage/CategoryCarsPanel.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/text/EnumNames.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace tarn {

namespace {

// Two records match when they are the same object or share a non-null identity. A null car matches
// nothing, so showing the panel without a selected car highlights no tile.
bool SameCar(const std::shared_ptr<CarInfoSO>& a, const std::shared_ptr<CarInfoSO>& b) {
  if (!a || !b) return false;
  return a == b || (a->Info().ID() != nullptr && a->Info().ID() == b->Info().ID());
}

}  // namespace

// ---- the tile ----

std::string_view CategoryCarButton::CarTypeName(CarType type) {
  static constexpr engine::EnumName<CarType> kNames[] = {
      {CarType::Career, "Career"},
      {CarType::Premium, "Premium"},
      {CarType::Stock, "Stock"},
  };
  // A type outside the table is named "Stock".
  return engine::EnumNameOr(type, kNames, "Stock");
}

void CategoryCarButton::OnEnable() {
  engine::ui::Button* button = _button.Get();
  if (button == nullptr) return;
  // The button that took the listener is remembered, so OnDisable removes it from that same button
  // even if _button has been reassigned meanwhile.
  _listenedButton = button;
  _listener = button->onClick.AddListener([this] { OnClicked(this); });
}

void CategoryCarButton::OnDisable() {
  if (engine::ui::Button* button = _listenedButton.Get()) button->onClick.RemoveListener(_listener);
  _listenedButton.Reset();
  _listener = 0;
}

// Stops a running scale tween, which works on this tile's transform.
void CategoryCarButton::OnDestroy() { _anim.Kill(); }

void CategoryCarButton::Activate(std::shared_ptr<CarInfoSO> info, const GarageTypeData* typeData,
                                 engine::SpritePtr photo) {
  Info = std::move(info);
  if (engine::ui::Image* image = _carImage.Get()) image->SetSprite(std::move(photo));
  if (typeData != nullptr) {
    _carType = typeData->carType;
    if (engine::ui::Image* range = _range.Get()) {
      range->SetSprite(typeData->range);
      range->SetColor(typeData->color);
    }
    if (engine::ui::Image* tab = _tab.Get()) tab->SetSprite(typeData->tab);
    if (engine::ui::Image* blick = _blick.Get()) blick->SetSprite(typeData->blick);
  } else if (Info) {
    _carType = Info->Info().GetCarType();
  }
  // Switches the highlight off without touching _selected, so a tile must be selected after
  // Activate, as Show does; selecting it earlier would leave it enlarged but unlit.
  if (engine::ui::Image* blick = _blick.Get()) blick->SetEnabled(false);
  if (engine::ui::TextGraphic* label = _idLabel.Get()) label->SetText(CarTypeName(_carType));
  // Reused tiles come from the pool in no promised order; moving each to the end as it is filled
  // makes the row follow the car list.
  transform()->SetAsLastSibling();
  gameObject()->SetActive(true);
}

void CategoryCarButton::SetSelected(bool selected, bool animate) {
  // A repeated call changes nothing, and a running animation is left to finish.
  if (_selected == selected) return;
  _selected = selected;
  if (engine::ui::Image* blick = _blick.Get()) blick->SetEnabled(selected);
  const glm::vec3 scale = selected ? maxScale : glm::vec3(1.0f);
  // The old tween must stop first, or it would go on writing the scale against the new target.
  _anim.Kill();
  if (animate)
    _anim = engine::TweenScale(*transform(), scale, animationDuration);
  else
    transform()->SetLocalScale(scale);
}

void CategoryCarButton::SetSettings(const glm::vec3& scale, float duration) {
  maxScale = scale;
  animationDuration = duration;
}

// ---- the panel ----

void CategoryCarsPanel::Awake() {
  // Hides a panel that has not been shown yet. Show sets _isInitialized before activating the
  // object, so an Awake that comes after it leaves the panel visible.
  if (!_isInitialized) gameObject()->SetActive(false);
}

CategoryCarButton* CategoryCarsPanel::CreateButton() {
  engine::Transform* root = _elementsRoot ? _elementsRoot.Get() : transform();
  engine::GameObject* made = engine::Instantiate(*_buttonPrefab, root);
  CategoryCarButton* button = made != nullptr ? made->GetComponent<CategoryCarButton>() : nullptr;
  if (button == nullptr) {
    engine::Debug::LogError("[CategoryCarsPanel] The button template has no CategoryCarButton", this);
    // An instance without the component would otherwise stay in the row with nothing tracking it.
    if (made != nullptr) engine::Destroy(made);
    return nullptr;
  }
  _createdButtons.emplace_back(button);
  // Subscribed once, when the tile is made, not each time it is taken; a reused tile therefore
  // reports one click once.
  _clickSubscriptions.push_back(
      button->OnClicked.Subscribe([this](CategoryCarButton* clicked) { OnButtonClicked(clicked); }));
  return button;
}

// The pool keeps plain pointers: a tile destroyed with its row while pooled is skipped.
CategoryCarButton* CategoryCarsPanel::TakeButton() {
  while (true) {
    // Read before Get, to tell a stale pooled tile from a failed creation: with 2 waiting, a dead
    // one is dropped and the loop tries again; with 0 waiting, Get had to make a new tile, so a
    // failure ends the loop.
    const int waiting = _buttonsPool->CountInactive();
    CategoryCarButton* button = _buttonsPool->Get();
    const bool live = std::any_of(_createdButtons.begin(), _createdButtons.end(), [button](const auto& made) {
      return button != nullptr && made.Get() == button;
    });
    if (live) return button;
    if (waiting == 0) return nullptr;  // a new one that could not be made
  }
}

void CategoryCarsPanel::Show(const std::vector<std::shared_ptr<CarInfoSO>>& cars,
                             const std::shared_ptr<CarInfoSO>& selected) {
  if (_buttonPrefab == nullptr) {
    engine::Debug::LogError("[CategoryCarsPanel] No button template; nothing to show", this);
    return;
  }
  if (!_isInitialized) {
    _buttonsPool = std::make_unique<ObjectPool<CategoryCarButton>>([this] { return CreateButton(); }, nullptr,
                                                                   [](CategoryCarButton* button) {
                                                                     // Pooled tiles wait plain and hidden.
                                                                     button->SetSelected(false, false);
                                                                     button->gameObject()->SetActive(false);
                                                                   });
    _activeButtons.clear();
    _isInitialized = true;
  }
  // Returned before new tiles are taken, so the same ones can be used again for this list.
  ReleaseActiveButtons();
  _selectedButton = nullptr;
  CategoryCarButton* selectedButton = nullptr;
  for (const auto& car : cars) {
    if (!car) continue;
    CategoryCarButton* button = TakeButton();
    // When a tile cannot be made the row ends here, and the panel still opens with the tiles
    // filled so far.
    if (button == nullptr) break;
    // Must precede SetSelected, which reads the scale; it also replaces the tile's own default
    // duration of 1 s with the panel's.
    button->SetSettings(maxScale, animationDuration);
    _activeButtons.emplace_back(button);
    const ScriptableIDPtr& id = car->Info().ID();
    button->Activate(car, TypeData(car->Info().GetCarType()),
                     _garagePhotoData ? _garagePhotoData->GetPhotoByScriptableID(id) : nullptr);
    if (SameCar(car, selected)) {
      button->SetSelected(true, false);
      selectedButton = button;
    }
  }
  // The tile was already selected without animation, so this call only records it as
  // _selectedButton. With null nothing is recorded, and the row has no selection.
  SelectButton(selectedButton, true);
  gameObject()->SetActive(true);
}

void CategoryCarsPanel::Hide() {
  if (!_isInitialized) return;
  ReleaseActiveButtons();
  _selectedButton = nullptr;
  gameObject()->SetActive(false);
}

void CategoryCarsPanel::ReleaseActiveButtons() {
  // A tile destroyed while in use yields null and is not returned to the pool.
  for (const auto& entry : _activeButtons)
    if (CategoryCarButton* button = entry.Get()) _buttonsPool->Release(button);
  _activeButtons.clear();
}

const GarageTypeData* CategoryCarsPanel::TypeData(CarType type) const {
  for (const GarageTypeData& data : _garageCarDatas)
    if (data.carType == type) return &data;
  engine::Debug::LogError("[CategoryCarsPanel] No garage type data for car type " +
                              std::string(CategoryCarButton::CarTypeName(type)),
                          this);
  return nullptr;
}

void CategoryCarsPanel::SelectButton(CategoryCarButton* button, bool animate) {
  if (button == nullptr) return;
  CategoryCarButton* previous = _selectedButton.Get();
  if (previous != nullptr && previous != button) previous->SetSelected(false, animate);
  _selectedButton = button;
  button->SetSelected(true, animate);
}

void CategoryCarsPanel::OnButtonClicked(CategoryCarButton* button) {
  // Clicking the tile already selected raises no event.
  if (button == nullptr || button == _selectedButton.Get()) return;
  // The highlight and _selectedButton move first, so handlers of OnCarSelected already see the new
  // selection.
  SelectButton(button, true);
  OnCarSelected(button->Info);
}

}  // namespace tarn
