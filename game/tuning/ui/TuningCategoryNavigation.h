/*
 * Holds the data and the components behind the two rows of buttons. The info structs carry a
 * category with its sprite name and localisation key; a panel turns each into a button, which
 * keeps its own copy. Clicks climb from button to panel, and the panel passes on a plain category
 * value, so its listeners need not know the buttons. Data, template and root must be set before a
 * panel first makes its buttons, because later calls reuse them.
 */
#pragma once

// The two levels of choice of the tuning screen: a row of group buttons, then a row of
// the group's category buttons, the first of which is selected at once.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/json/Fields.h"
#include "game/tuning/properties/TuningType.h"
#include "game/tuning/ui/TuningPanel.h"

namespace tarn::engine {
// Names are enough here, since the members hold only pointers and Refs to these types.
class Template;
}
namespace tarn::engine::ui {
class Button;
class Image;
class LocalizedLabel;
class RichText;
class RectTransform;
}  // namespace tarn::engine::ui

namespace tarn::TuningUI {

class TuningButtonData;

struct TuningCategoryGroupInfo {
  // Shown when the key is empty or has no translation.
  static constexpr std::string_view DEFAULT_NAME = "Category Group";
  TuningCategoryGroup _group = TuningCategoryGroup::None;
  std::string _icon;       // sprite name
  std::string _groupName;  // localisation key
  TARN_FIELDS(_group, _icon, _groupName)

  TuningCategoryGroup Group() const { return _group; }
  // May be empty; the button then keeps the image it already has.
  const std::string& Icon() const { return _icon; }
  std::string Name() const { return GetName(); }
  // The key's translation; DEFAULT_NAME when it has none.
  std::string GetName() const;
};

// assets/Tuning/UI/TuningCategoryGroupData.json.
struct TuningCategoryGroupData {
  static constexpr std::string_view ResourcePath = "Tuning/UI/TuningCategoryGroupData";
  std::vector<TuningCategoryGroupInfo> _categories;
  TARN_FIELDS(_categories)
  const std::vector<TuningCategoryGroupInfo>& Groups() const { return _categories; }
};

struct TuningCategoryInfo {
  static constexpr std::string_view DEFAULT_NAME = "Category Name";
  TuningCategory _category = TuningCategory::None;
  std::string _icon;
  std::string _categoryName;
  TARN_FIELDS(_category, _icon, _categoryName)

  TuningCategory Category() const { return _category; }
  const std::string& Icon() const { return _icon; }
  std::string CategoryName() const { return GetName(); }
  std::string GetName() const;
};

// assets/Tuning/UI/TuningCategoryData.json. Apart from the catalogue's per-car
// category data of the same name: this one lists the screens' categories.
struct TuningCategoryData {
  static constexpr std::string_view ResourcePath = "Tuning/UI/TuningCategoryData";
  std::vector<TuningCategoryInfo> _categories;
  TARN_FIELDS(_categories)
  const std::vector<TuningCategoryInfo>& Categories() const { return _categories; }
};

class TuningCategoryGroupButton : public engine::Component {
 public:
  // Passes the button itself, so the panel can read the category from its Info.
  engine::Event<TuningCategoryGroupButton*> OnClicked;
  engine::Ref<engine::ui::Button> _button;
  engine::Ref<engine::ui::Image> _icon;
  engine::Ref<engine::ui::RichText> _nameText;
  // Empty until Initialize; a copy, so the button does not depend on the panel's list staying in
  // place.
  std::optional<TuningCategoryGroupInfo> Info;

  void Initialize(const TuningCategoryGroupInfo& info);

  void Awake() override;
  void OnEnable() override;
  bool WantsFrameCallbacks() const override { return false; }
};

class TuningCategoryButton : public engine::Component {
 public:
  engine::Event<TuningCategoryButton*> OnClicked;
  engine::Ref<engine::ui::Button> _button;
  engine::Ref<engine::ui::Image> _icon;
  engine::Ref<engine::ui::RichText> _nameText;
  engine::Ref<engine::ui::Image> _background;
  std::string _selectedBackgroundSprite = "CategorySelected";
  std::string _defaultBackgroundSprite = "CategoryDefault";
  engine::Ref<TuningButtonData> _checkMark;  // the check mark of the selected category
  std::optional<TuningCategoryInfo> Info;

  void Initialize(const TuningCategoryInfo& info);
  // Hides or shows the whole object and leaves the selected look alone.
  void Show(bool value);
  void Selected();
  virtual void Deselected();

  void Awake() override;
  void OnEnable() override;
  bool WantsFrameCallbacks() const override { return false; }
};

class TuningCategoryGroupPanel : public TuningPanel {
 public:
  engine::Event<TuningCategoryGroup> OnCategoryGroupSelected;
  // Without data CreateButtons makes nothing, and Init tries again on its next call because
  // _buttons is still empty.
  std::shared_ptr<TuningCategoryGroupData> _data;
  const engine::Template* _buttonTemplate = nullptr;
  engine::Ref<engine::ui::RectTransform> _buttonsRoot;
  // One for each entry that could be made, in the order of the data, hidden ones included.
  std::vector<engine::Ref<TuningCategoryGroupButton>> _buttons;

  void Init(tarn::CarRoot* target);
  void CreateButtons();
  void OnButtonClicked(TuningCategoryGroupButton* button);

 private:
  // Belongs to _buttons: CreateButtons clears and refills the two together.
  std::vector<engine::Subscription> _clicks;
};

class TuningCategoryPanel : public TuningPanel {
 public:
  // The flag asks for the click sound: true for a tap, false when the panel selects its first
  // button by itself.
  engine::Event<TuningCategory, bool> OnCategorySelected;
  engine::Event<> OnReturn;
  std::shared_ptr<TuningCategoryData> _data;
  const engine::Template* _buttonTemplate = nullptr;
  engine::Ref<engine::ui::RectTransform> _buttonsRoot;
  engine::Ref<engine::ui::Button> Return;
  engine::Ref<engine::ui::Image> mainImage;
  engine::Ref<engine::ui::LocalizedLabel> localizationText;
  TuningCategory _selectedCategory = TuningCategory::None;
  // The buttons shown for the current group, a subset of _buttons in the same order; the first one
  // is selected on opening.
  std::vector<engine::Ref<TuningCategoryButton>> _active;
  std::vector<engine::Ref<TuningCategoryButton>> _buttons;

  void CreateButtons();
  // Fills the row for one group and selects its first button. It reads the panel's CarRoot, so the
  // car must be set beforehand.
  void SellectTunning(const OpenPanels& panel);
  void ChangeView(const OpenPanels& panel);
  void Select(TuningCategoryButton* selected, bool playSound);
  void OnButtonClicked(TuningCategoryButton* selected);
  void ReturnInPreviousPanel() { OnReturn.Invoke(); }

  void Awake() override;

 private:
  std::vector<engine::Subscription> _clicks;
};

}  // namespace tarn::TuningUI
