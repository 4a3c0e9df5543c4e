/*
 * Builds and runs the two button rows of the tuning screen from loaded lists. Each panel makes its
 * buttons from a template when it has none yet, keeps them hidden, and shows the ones that suit
 * the car whenever Init or SellectTunning runs. A click passes from the engine button through the
 * row button's OnClicked to its panel, which checks it and raises its own event with the chosen
 * value.
 */
#include "game/tuning/ui/TuningCategoryNavigation.h"

#include <algorithm>
#include <set>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/localization/Localization.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/tuning/CarTuning.h"
#include "game/tuning/ui/TuningButtonData.h"
#include "game/vehicle/CarRoot.h"

namespace tarn::TuningUI {

namespace {

constexpr std::string_view kInvalidCategory = "Trying to selected invalid tuning category!";
constexpr glm::vec2 kIconSize{64.0F, 64.0F};

// Falls back for an empty key, a key without a translation and an empty translation alike, so a
// button label does not end up blank.
std::string Translated(const std::string& key, std::string_view fallback) {
  if (key.empty()) return std::string(fallback);
  std::optional<std::string> text = engine::Localization::TryGetTranslation(key);
  return text && !text->empty() ? *text : std::string(fallback);
}

// An empty sprite name leaves the image that is already there.
void SetIcon(const engine::Ref<engine::ui::Image>& image, const std::string& sprite) {
  if (engine::ui::Image* shown = image.Get(); shown != nullptr && !sprite.empty())
    shown->SetSprite(engine::Sprite::Create(sprite, kIconSize.x, kIconSize.y));
}

void ShowName(const engine::Ref<engine::ui::RichText>& label, const std::string& name) {
  if (engine::ui::RichText* shown = label.Get()) shown->SetText(name);
}

// The data of a fitted CarTuning component wins over the copy held by the car itself. The pointer
// leads into one of the two, so don't keep it beyond the call.
const TuningData* CarTuningData(tarn::CarRoot* target) {
  if (target == nullptr) return nullptr;
  if (tarn::CarTuning* tuning = target->carTuning.Get()) return &tuning->tuningData;
  return &target->_tuningData;
}

// Gives null without a template, or when the made object has no component of the wanted type; both
// CreateButtons methods skip such an entry.
template <class Button>
Button* MakeButton(const engine::Template* source, engine::ui::RectTransform* root) {
  if (source == nullptr) return nullptr;
  engine::GameObject* made = engine::Instantiate(*source, root != nullptr ? root->transform() : nullptr);
  return made != nullptr ? made->GetComponent<Button>() : nullptr;
}

}  // namespace

std::string TuningCategoryGroupInfo::GetName() const { return Translated(_groupName, DEFAULT_NAME); }

std::string TuningCategoryInfo::GetName() const { return Translated(_categoryName, DEFAULT_NAME); }

// ---- buttons ----

void TuningCategoryGroupButton::Awake() {
  if (engine::ui::Button* button = _button.Get())
    button->onClick.AddListener([this] { OnClicked.Invoke(this); });
}

// Looks the name up again each time the button is enabled, so the label follows a translation that
// changed while it was hidden. Info is still empty if this runs before Initialize.
void TuningCategoryGroupButton::OnEnable() {
  if (Info) ShowName(_nameText, Info->GetName());
}

void TuningCategoryGroupButton::Initialize(const TuningCategoryGroupInfo& info) {
  Info = info;
  SetIcon(_icon, info.Icon());
  ShowName(_nameText, info.GetName());
}

void TuningCategoryButton::Awake() {
  if (engine::ui::Button* button = _button.Get())
    button->onClick.AddListener([this] { OnClicked.Invoke(this); });
}

void TuningCategoryButton::OnEnable() {
  if (Info) ShowName(_nameText, Info->GetName());
}

void TuningCategoryButton::Initialize(const TuningCategoryInfo& info) {
  Info = info;
  SetIcon(_icon, info.Icon());
  ShowName(_nameText, info.GetName());
  if (engine::ui::Image* background = _background.Get())
    background->SetSprite(engine::Sprite::Create(_defaultBackgroundSprite, 1.0F, 1.0F));
}

void TuningCategoryButton::Show(bool value) {
  if (gameObject()->activeSelf() != value) gameObject()->SetActive(value);
}

// Sets the same four things as Deselected(): background, icon colour, name colour and check mark.
// Change them in pairs, or a button keeps part of its old look when the selection moves on.
void TuningCategoryButton::Selected() {
  if (engine::ui::Image* background = _background.Get())
    background->SetSprite(engine::Sprite::Create(_selectedBackgroundSprite, 1.0F, 1.0F));
  if (engine::ui::Image* icon = _icon.Get()) icon->SetColor({0.0F, 0.0F, 0.0F, 1.0F});
  if (engine::ui::RichText* name = _nameText.Get()) name->SetColor({0.0F, 0.0F, 0.0F, 1.0F});
  if (TuningButtonData* mark = _checkMark.Get()) mark->OnCheckMark();
}

void TuningCategoryButton::Deselected() {
  if (engine::ui::Image* background = _background.Get())
    background->SetSprite(engine::Sprite::Create(_defaultBackgroundSprite, 1.0F, 1.0F));
  if (engine::ui::Image* icon = _icon.Get()) icon->SetColor({1.0F, 1.0F, 1.0F, 0.8F});
  if (engine::ui::RichText* name = _nameText.Get()) name->SetColor({1.0F, 1.0F, 1.0F, 1.0F});
  if (TuningButtonData* mark = _checkMark.Get()) mark->OffCheckmark();
}

// ---- the group panel ----

void TuningCategoryGroupPanel::CreateButtons() {
  _buttons.clear();
  _clicks.clear();
  if (!_data) return;
  for (const TuningCategoryGroupInfo& info : _data->Groups()) {
    TuningCategoryGroupButton* button =
        MakeButton<TuningCategoryGroupButton>(_buttonTemplate, _buttonsRoot.Get());
    if (button == nullptr) continue;
    button->Initialize(info);
    button->gameObject()->SetName("Group_" + std::string(ToString(info.Group())));
    // Stays hidden until Init has compared the group with the car.
    button->gameObject()->SetActive(false);
    _clicks.push_back(
        button->OnClicked.Subscribe([this](TuningCategoryGroupButton* b) { OnButtonClicked(b); }));
    _buttons.emplace_back(button);
  }
}

// Styling is shown for every car, even when there is none; another group needs at least one
// available category in the car's data. A car with two Front entries and one Back entry shows
// Styling, Front and Back, as the set folds the two Front entries into one.
void TuningCategoryGroupPanel::Init(tarn::CarRoot* target) {
  if (_buttons.empty()) CreateButtons();
  std::set<TuningCategoryGroup> groups;
  if (const TuningData* data = CarTuningData(target))
    for (const TuningDataCategoryInfo& entry : data->AvailableCategories())
      if (entry.MainCategory != TuningCategoryGroup::Styling) groups.insert(entry.MainCategory);
  for (const engine::Ref<TuningCategoryGroupButton>& ref : _buttons) {
    TuningCategoryGroupButton* button = ref.Get();
    if (button == nullptr) continue;
    const TuningCategoryGroup group = button->Info ? button->Info->Group() : TuningCategoryGroup::None;
    button->gameObject()->SetActive(group == TuningCategoryGroup::Styling || groups.contains(group));
  }
}

// A button without Info or with the group None raises a warning and no event, so listeners get
// real groups only.
void TuningCategoryGroupPanel::OnButtonClicked(TuningCategoryGroupButton* button) {
  if (button == nullptr || !button->Info || button->Info->Group() == TuningCategoryGroup::None) {
    engine::Debug::LogWarning(std::string(kInvalidCategory), this);
    return;
  }
  OnCategoryGroupSelected.Invoke(button->Info->Group());
}

// ---- the category panel ----

void TuningCategoryPanel::Awake() {
  if (engine::ui::Button* back = Return.Get()) back->onClick.AddListener([this] { ReturnInPreviousPanel(); });
}

void TuningCategoryPanel::CreateButtons() {
  _buttons.clear();
  _clicks.clear();
  if (!_data) return;
  for (const TuningCategoryInfo& info : _data->Categories()) {
    TuningCategoryButton* button = MakeButton<TuningCategoryButton>(_buttonTemplate, _buttonsRoot.Get());
    if (button == nullptr) continue;
    button->Initialize(info);
    button->gameObject()->SetName("Category_" + std::string(ToString(info.Category())));
    button->gameObject()->SetActive(false);
    // One subscription per button, made once, so a button never holds it twice.
    _clicks.push_back(button->OnClicked.Subscribe([this](TuningCategoryButton* b) { OnButtonClicked(b); }));
    _buttons.emplace_back(button);
  }
}

void TuningCategoryPanel::ChangeView(const OpenPanels& panel) {
  if (engine::ui::Image* image = mainImage.Get(); image != nullptr && !panel.Image.empty())
    image->SetSprite(engine::Sprite::Create(panel.Image, 1.0F, 1.0F));
  if (engine::ui::LocalizedLabel* title = localizationText.Get()) title->SetKey(panel.Key);
}

// Shows a category if the panel offers it, the car does not disable it and, for Front, Side and
// Back, the car has an entry for it. Say Front offers A, B and C, the car disables B and has
// entries for A and B: B is struck out, C has no entry, and only A is shown.
void TuningCategoryPanel::SellectTunning(const OpenPanels& panel) {
  if (_buttons.empty()) CreateButtons();
  // Dropped before refilling, so that Select restyles the buttons of this group alone.
  _active.clear();
  ChangeView(panel);
  std::set<TuningCategory> offered;
  for (const AdditionalPanels& entry : panel.additionalPanels) offered.insert(entry.SecondCategory);
  std::set<TuningCategory> available;
  if (const TuningData* data = CarTuningData(CarRoot.Get())) {
    for (const TuningDataCategoryInfo& entry : data->AvailableCategories()) available.insert(entry.Category);
    for (TuningCategory disabled : data->DisabledCategories()) offered.erase(disabled);
  }
  // The other groups show what they offer without an entry in the car's data. Without a car, these
  // three groups show nothing, since the available set stays empty.
  const bool needsData = panel.category == TuningCategoryGroup::Front ||
                         panel.category == TuningCategoryGroup::Side ||
                         panel.category == TuningCategoryGroup::Back;
  for (const engine::Ref<TuningCategoryButton>& ref : _buttons) {
    TuningCategoryButton* button = ref.Get();
    if (button == nullptr || !button->Info) continue;
    const TuningCategory category = button->Info->Category();
    if (!offered.contains(category) || (needsData && !available.contains(category))) {
      button->Show(false);
      continue;
    }
    button->Show(true);
    _active.emplace_back(button);
  }
  ChangeView(panel);
  // The first button is selected without the click sound. When no button is left, nothing is
  // selected and no event goes out.
  if (!_active.empty()) Select(_active.front().Get(), false);
}

// An invalid button leaves the current selection as it is and raises no event.
void TuningCategoryPanel::Select(TuningCategoryButton* selected, bool playSound) {
  if (selected == nullptr || !selected->Info || selected->Info->Category() == TuningCategory::None) {
    engine::Debug::LogWarning(std::string(kInvalidCategory), this);
    return;
  }
  // Hidden buttons are not restyled. One that was hidden while selected gets its proper look the
  // next time its group is shown, because it is back in _active by then.
  for (const engine::Ref<TuningCategoryButton>& ref : _active) {
    TuningCategoryButton* button = ref.Get();
    if (button == nullptr) continue;
    if (button == selected) {
      button->Selected();
    } else {
      button->Deselected();
    }
  }
  // Stored before the event goes out, so a listener that reads the field already finds the new
  // category.
  _selectedCategory = selected->Info->Category();
  OnCategorySelected.Invoke(_selectedCategory, playSound);
}

void TuningCategoryPanel::OnButtonClicked(TuningCategoryButton* selected) { Select(selected, true); }

}  // namespace tarn::TuningUI
