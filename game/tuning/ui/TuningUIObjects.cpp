/*
 * Builds the tuning screen in code and returns its manager. Build registers the button templates,
 * makes the orbit pad and garage camera, then the panels and buttons, and last the category views,
 * because the views are handed pointers to panels that must exist by then. The strip, colour
 * picker, switcher and the metallic and smoothness sliders are created once and shared by several
 * views. The small helpers each create an object and hand back the component that Build wires up.
 * The manager ends up with the list of panels and with a view for each category.
 */
#include "game/tuning/ui/TuningUIObjects.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/input/touch/TouchInput.h"
#include "engine/json/JsonUtility.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/core/boot/ScriptInitialize.h"
#include "game/network/Tarn_UIButtonSound.h"
#include "game/tuning/garage/CameraPositionData.h"
#include "game/tuning/garage/GarageMenuController.h"
#include "game/tuning/garage/TuningSceneObjects.h"
#include "game/tuning/properties/PropertyDefinition.h"
#include "game/tuning/ui/BaseTuningPartCategoryView.h"
#include "game/tuning/ui/PaintCategoryViews.h"
#include "game/tuning/ui/PartButtons.h"
#include "game/tuning/ui/SkinCategoryView.h"
#include "game/tuning/ui/SliderPanel.h"
#include "game/tuning/ui/StanceCategoryView.h"
#include "game/tuning/ui/SwitchButtonsPanel.h"
#include "game/tuning/ui/TuningButtonData.h"
#include "game/tuning/ui/TuningCategoryNavigation.h"
#include "game/tuning/ui/TuningManager.h"
#include "game/ui/UiBuilder.h"
#include "game/ui/menu/CurrencyView.h"
#include "game/ui/menu/MenuCamera.h"
#include "game/ui/menu/MenuController.h"
#include "game/ui/widgets/HSVColorView.h"

namespace tarn::TuningUI {

namespace {

using engine::GameObject;
using engine::ui::Button;
using engine::ui::Image;
using engine::ui::RectTransform;
using engine::ui::RichText;

constexpr engine::Color kButtonColor{0.2F, 0.45F, 0.9F, 1.0F};
constexpr engine::Color kPanelColor{0.12F, 0.12F, 0.16F, 0.85F};
constexpr glm::vec2 kButtonSize{260.0F, 100.0F};
// Used by both the group and the category templates, so a change here also alters how many buttons
// fit into their rows.
constexpr glm::vec2 kRowButton{200.0F, 90.0F};
constexpr glm::vec2 kStepButton{80.0F, 80.0F};
constexpr float kLabelSize = 30.0F;

// Function pointers that let the helpers be called by their short names. Taking the address with
// auto works only while each function has a single overload, and default arguments are not
// available through a pointer.
constexpr auto Place = &UiBuilder::Place;
constexpr auto Stretch = &UiBuilder::Stretch;

// The sprite takes the rect's size at the moment of the call, so the rect must be placed or
// stretched first; a later resize does not rebuild the sprite. Pass false for takesTaps on icons
// and other decoration, or they would catch the taps meant for the button below them.
Image* AddImage(RectTransform* rect, const engine::Color& color, bool takesTaps = true) {
  auto* image = rect->gameObject()->AddComponent<Image>();
  image->SetColor(color);
  image->SetRaycastTarget(takesTaps);
  const engine::Rect size = rect->rect();
  image->SetSprite(engine::Sprite::Create(rect->gameObject()->name(), size.width, size.height));
  return image;
}

// The label gets its own child stretched over the parent, so it stays centred on a button of any
// size. It ignores raycasts so that the button beneath receives the tap.
RichText* AddLabel(RectTransform* parent, std::string name, std::string_view text,
                   std::string_view key = {}) {
  RectTransform* rect = Stretch(engine::ui::AddUIChild(parent, std::move(name)));
  auto* label = rect->gameObject()->AddComponent<engine::ui::TextLabel>();
  label->SetFontSize(kLabelSize);
  label->SetAlignment(engine::ui::TextAlignmentOptions::Center);
  label->SetRaycastTarget(false);
  label->SetText(text);
  // Without a key there is no LocalizedLabel and the literal text stays. That suits signs such as
  // "+" and texts that are filled in later, such as the price.
  if (!key.empty()) rect->gameObject()->AddComponent<engine::ui::LocalizedLabel>()->SetKey(std::string(key));
  return label;
}

// Makes the button without a caption; callers add one with AddLabel on RectOf(button). The image
// comes first because the button needs it as its target graphic.
Button* AddButton(RectTransform* parent, std::string name, glm::vec2 anchor, glm::vec2 position,
                  glm::vec2 size) {
  RectTransform* rect = Place(engine::ui::AddUIChild(parent, std::move(name)), anchor, position, size);
  Image* image = AddImage(rect, kButtonColor);
  auto* button = rect->gameObject()->AddComponent<Button>();
  button->SetTargetGraphic(image);
  rect->gameObject()->AddComponent<Tarn_UIButtonSound>();
  return button;
}

// The component must not be null. Objects made by the UI helpers have a RectTransform, while a
// plain GameObject may give null here.
RectTransform* RectOf(const engine::Component* component) {
  return component->gameObject()->GetComponent<RectTransform>();
}

// A row that lays its buttons out from the left, as the editor's layout group does.
RectTransform* AddRow(RectTransform* parent, std::string name, glm::vec2 anchor, glm::vec2 position,
                      glm::vec2 size) {
  RectTransform* row = Place(engine::ui::AddUIChild(parent, std::move(name)), anchor, position, size);
  auto* layout = row->gameObject()->AddComponent<engine::ui::HorizontalLayoutGroup>();
  layout->SetSpacing(10.0F);
  // With control and expansion off, the layout only positions the children and each keeps its own
  // size. Width therefore adds up simply: five 200 wide buttons with four gaps of 10 need 1040,
  // which fits the category row of 1100, while six need 1250.
  layout->SetChildControlWidth(false);
  layout->SetChildControlHeight(false);
  layout->SetChildForceExpandWidth(false);
  layout->SetChildForceExpandHeight(false);
  // The buttons are centred as a block, so a half-filled row stays in the middle.
  layout->SetChildAlignment(engine::ui::TextAnchor::MiddleCenter);
  return row;
}

// T must derive from TuningPanel. The component sits on the very object it shows and hides, and
// whatever callers add below that object is hidden along with it.
template <class T>
T* AddPanel(RectTransform* parent, std::string name, Panel type, glm::vec2 anchor, glm::vec2 position,
            glm::vec2 size) {
  RectTransform* rect = Place(engine::ui::AddUIChild(parent, std::move(name)), anchor, position, size);
  auto* panel = rect->gameObject()->AddComponent<T>();
  panel->type = type;
  panel->panel = rect->gameObject();
  // Matches the initial IsActive of false. If the object stayed visible, Close would return early
  // because of the flag and could not hide it until Open had been called once.
  rect->gameObject()->SetActive(false);
  return panel;
}

// The size is given twice: the size delta counts in a row that leaves its children's size alone,
// as AddRow does, and the preferred size counts in a layout that controls it. The root has no
// parent yet.
GameObject* RowButtonRoot(const std::string& name, glm::vec2 size) {
  GameObject* root = engine::ui::CreateUIObject(name);
  RectTransform* rect = root->GetComponent<RectTransform>();
  rect->SetSizeDelta(size);
  auto* layout = root->AddComponent<engine::ui::LayoutElement>();
  layout->SetPreferredWidth(size.x);
  layout->SetPreferredHeight(size.y);
  return root;
}

// Must run before any LoadTemplate call for these paths. Each factory captures nothing and builds
// a complete new root, with its component fields already pointing to its own children.
void RegisterTemplates() {
  engine::Resources::RegisterTemplate(std::string(TuningUIObjects::GroupButtonPath), [] {
    GameObject* root = RowButtonRoot("GroupButton", kRowButton);
    RectTransform* rect = root->GetComponent<RectTransform>();
    Image* background = AddImage(rect, kButtonColor);
    auto* button = root->AddComponent<Button>();
    button->SetTargetGraphic(background);
    root->AddComponent<Tarn_UIButtonSound>();
    auto* group = root->AddComponent<TuningCategoryGroupButton>();
    group->_button = button;
    RectTransform* icon =
        Place(engine::ui::AddUIChild(rect, "Icon"), UiBuilder::Left, {30.0F, 0.0F}, {40.0F, 40.0F});
    group->_icon = AddImage(icon, engine::Color::white(), false);
    // Left empty here; the text depends on the group that the finished button will stand for.
    group->_nameText = AddLabel(rect, "Name", "");
    return root;
  });
  engine::Resources::RegisterTemplate(std::string(TuningUIObjects::CategoryButtonPath), [] {
    GameObject* root = RowButtonRoot("CategoryButton", kRowButton);
    RectTransform* rect = root->GetComponent<RectTransform>();
    Image* background = AddImage(rect, kButtonColor);
    auto* button = root->AddComponent<Button>();
    button->SetTargetGraphic(background);
    root->AddComponent<Tarn_UIButtonSound>();
    auto* category = root->AddComponent<TuningCategoryButton>();
    category->_button = button;
    category->_background = background;
    RectTransform* icon =
        Place(engine::ui::AddUIChild(rect, "Icon"), UiBuilder::Left, {30.0F, 0.0F}, {40.0F, 40.0F});
    category->_icon = AddImage(icon, engine::Color::white(), false);
    category->_nameText = AddLabel(rect, "Name", "");
    // The mark is a child of its own, so it can be switched off while the TuningButtonData on the
    // root stays active and able to switch it on again.
    RectTransform* mark = Place(engine::ui::AddUIChild(rect, "CheckMark"), UiBuilder::TopRight,
                                {-12.0F, -12.0F}, {20.0F, 20.0F});
    AddImage(mark, {0.1F, 0.8F, 0.2F, 1.0F}, false);
    mark->gameObject()->SetActive(false);
    auto* data = root->AddComponent<TuningButtonData>();
    data->marker = mark->gameObject();
    category->_checkMark = data;
    return root;
  });
  // A point is only an indicator: its image ignores taps and it has no button. At 20 wide with
  // gaps of 10, the 640 wide strip row holds up to 21 points, which take 620.
  engine::Resources::RegisterTemplate(std::string(TuningUIObjects::PointViewPath), [] {
    GameObject* root = RowButtonRoot("PointView", {20.0F, 20.0F});
    RectTransform* rect = root->GetComponent<RectTransform>();
    RectTransform* image = Stretch(engine::ui::AddUIChild(rect, "Point"));
    auto* view = root->AddComponent<PointView>();
    view->defaultImage = AddImage(image, engine::Color::white(), false);
    return root;
  });
}

template <class T>
std::shared_ptr<T> LoadRecord(std::string_view path) {
  return engine::Resources::Load<T>(path);
}

// Takes the bare property name, so "colorBody" loads "Tuning/Properties/colorBody".
PropertyDefinitionPtr Definition(std::string_view id) {
  return PropertyDefinition::Load("Tuning/Properties/" + std::string(id));
}

// ---- pieces ----

CurrencyView* AddCounter(RectTransform* parent) {
  // Called once for each selection level, because a counter is hidden together with the panel it
  // belongs to. The amount starts empty.
  RectTransform* currency = Place(engine::ui::AddUIChild(parent, "TuningCurrency"), UiBuilder::TopLeft,
                                  {470.0F, -70.0F}, {260.0F, 100.0F});
  auto* counter = currency->gameObject()->AddComponent<CurrencyView>();
  counter->_currencyIcon = AddImage(
      Place(engine::ui::AddUIChild(currency, "MoneyIcon"), UiBuilder::Left, {40.0F, 0.0F}, {60.0F, 60.0F}),
      engine::Color::white(), false);
  counter->currencyText = AddLabel(currency, "Amount", "");
  return counter;
}

// Builds one row of title, minus button, track and plus button, and gives the panel a ValueSlider
// that joins the three controls. T needs a _slider member that accepts it. No range is set here;
// the views hold the slider settings.
template <class T>
T* AddSlider(RectTransform* parent, Panel type, float y, std::string_view caption) {
  // The enumerator's name serves the row and its buttons, so the camber row is "CamberSlider" with
  // "CamberSlider_Minus" and "CamberSlider_Plus". Renaming an entry in the ToString table renames
  // these objects too.
  const std::string name = ToString(type);
  auto* panel = AddPanel<T>(parent, name, type, UiBuilder::Right, {-320.0F, y}, {600.0F, 90.0F});
  RectTransform* rect = RectOf(panel);
  AddImage(rect, kPanelColor, false);
  RectTransform* title =
      Place(engine::ui::AddUIChild(rect, "Title"), UiBuilder::Left, {90.0F, 0.0F}, {160.0F, 80.0F});
  AddLabel(title, "Label", caption);
  Button* minus = AddButton(rect, name + "_Minus", UiBuilder::Center, {-80.0F, 0.0F}, kStepButton);
  AddLabel(RectOf(minus), "Label", "-");
  RectTransform* track =
      Place(engine::ui::AddUIChild(rect, "Slider"), UiBuilder::Center, {60.0F, 0.0F}, {180.0F, 30.0F});
  // The track takes no taps, unlike those of the colour picker, so in this row only the step
  // buttons catch them.
  AddImage(track, {0.3F, 0.3F, 0.3F, 1.0F}, false);
  auto* slider = track->gameObject()->AddComponent<engine::ui::Slider>();
  Button* plus = AddButton(rect, name + "_Plus", UiBuilder::Center, {200.0F, 0.0F}, kStepButton);
  AddLabel(RectOf(plus), "Label", "+");
  auto* stepped = rect->gameObject()->AddComponent<ValueSlider>();
  stepped->_slider = slider;
  stepped->_increaseButton = plus;
  stepped->_decreaseButton = minus;
  panel->_slider = stepped;
  return panel;
}

// Pass a null group for a toggle that switches on its own; toggles sharing a group exclude one
// another. The caption is a child label, which callers can find again through
// GetComponentInChildren.
engine::ui::Toggle* AddToggle(RectTransform* parent, std::string name, glm::vec2 position, glm::vec2 size,
                              std::string_view caption, std::string_view key,
                              engine::ui::ToggleGroup* group) {
  RectTransform* rect =
      Place(engine::ui::AddUIChild(parent, std::move(name)), UiBuilder::Center, position, size);
  Image* background = AddImage(rect, kButtonColor);
  auto* toggle = rect->gameObject()->AddComponent<engine::ui::Toggle>();
  toggle->SetTargetGraphic(background);
  if (group != nullptr) toggle->SetGroup(group);
  AddLabel(rect, "Label", caption, key);
  return toggle;
}

// Yields two results: the picker as the return value and its panel through the reference, because
// the views need both, one for the colour and one to open and close.
HSVColorView* AddColorPicker(RectTransform* parent, ColorPanel*& colorPanel) {
  colorPanel = AddPanel<ColorPanel>(parent, "ColorPanel", Panel::ColorPanel, UiBuilder::Left, {320.0F, 60.0F},
                                    {560.0F, 300.0F});
  RectTransform* rect = RectOf(colorPanel);
  AddImage(rect, kPanelColor, false);
  auto* picker = rect->gameObject()->AddComponent<HSVColorView>();
  const char* names[] = {"Hue", "Saturation", "Value"};
  // Runs parallel to names, so entry i of both arrays must describe the same slider. Holding
  // addresses of the picker's fields lets the loop fill them in place.
  engine::Ref<engine::ui::Slider>* slots[] = {&picker->m_hueSlider, &picker->m_saturationSlider,
                                              &picker->m_valueSlider};
  for (int i = 0; i < 3; ++i) {
    // The tracks stand at heights 90, 0 and -90 for i of 0, 1 and 2. With 50 high tracks this
    // leaves gaps of 40 for fingers.
    RectTransform* track = Place(engine::ui::AddUIChild(rect, names[i]), UiBuilder::Center,
                                 {0.0F, 90.0F - 90.0F * static_cast<float>(i)}, {480.0F, 50.0F});
    auto* slider = track->gameObject()->AddComponent<engine::ui::Slider>();
    // Keeps the default of taking taps, so the track itself can be touched and dragged.
    slider->SetTargetGraphic(AddImage(track, {0.35F, 0.35F, 0.35F, 1.0F}));
    *slots[i] = slider;
  }
  colorPanel->color = picker;
  return picker;
}

}  // namespace

// Each call creates a complete new set of objects under the canvas. The canvas must not be null,
// but tuningButton may be. The returned manager belongs to its scene object, so callers must not
// delete it.
TuningManager* TuningUIObjects::Build(RectTransform* canvas, MenuController& hub, Button* tuningButton,
                                      MenuSceneInitializer& initializer) {
  // Comes first because the group panel, category panel and strip load these templates further
  // down.
  RegisterTemplates();
  // The orbit pad lies beneath every panel of the menu.
  RectTransform* pad = Stretch(engine::ui::AddUIChild(canvas, "OrbitPad"));
  // The first sibling is drawn first and lies under the later ones, so buttons and panels get a
  // touch before the pad does.
  pad->transform()->SetAsFirstSibling();
  // Fully transparent but still a raycast target: the pad needs a graphic to receive drags, and
  // this one hides nothing.
  AddImage(pad, {1.0F, 1.0F, 1.0F, 0.0F});
  auto* touchpad = pad->gameObject()->AddComponent<engine::TouchPad>();
  touchpad->sensitivity = TuningManager::DefaultSensitivity;

  // The garage's orbit camera, around the stand's origin.
  GameObject* cameraObject = GameObject::Create("GarageVirtualCamera");
  // One transform is both followed and looked at, and MenuCamera receives it as well. Moving it
  // shifts the centre of the orbit and the aim together.
  GameObject* follow = GameObject::Create("GarageCameraFollow");
  auto* vcam = cameraObject->AddComponent<engine::VirtualCamera>();
  vcam->Follow = follow->transform();
  vcam->LookAt = follow->transform();
  auto* orbit = vcam->AddRigComponent<engine::OrbitalBody>();
  orbit->m_FollowOffset = {0.0F, MenuCamera::DefaultHeight, -5.0F};
  vcam->AddRigComponent<engine::AimComposer>();
  auto* camera = cameraObject->AddComponent<MenuCamera>();
  camera->virtualCamera = vcam;
  camera->_cameraFollow = follow->transform();
  // Without a garage controller in the scene, _origin keeps its default value.
  if (auto* garage = engine::FindObjectOfType<GarageMenuController>(true))
    camera->_origin = garage->transform();
  // Puts the camera among the scripts that the scene initializer holds; it would not be in that
  // list otherwise.
  initializer.scripts.emplace_back(camera);

  RectTransform* root = Stretch(engine::ui::AddUIChild(canvas, "TuningCanvas"));
  auto* manager = root->gameObject()->AddComponent<TuningManager>();
  manager->virtualcameraMain = camera;
  manager->touchpad = touchpad;
  manager->_cameraPositionsData = CameraPositionData::Load();
  manager->_panelsData = LoadRecord<TuningPanelData>(TuningPanelData::ResourcePath);
  manager->inactivePanels.emplace_back(hub.mainPanel);

  // ---- the two selection levels ----
  auto* groups =
      AddPanel<TuningCategoryGroupPanel>(root, "TuningGroups", Panel::FirstTuningPanel, UiBuilder::Center,
                                         {0.0F, 0.0F}, UiBuilder::ReferenceResolution);
  // Replaces the placement AddPanel has just made at the reference resolution, so the panel fills
  // the canvas on screens of other shapes too.
  Stretch(RectOf(groups));
  groups->_data = LoadRecord<TuningCategoryGroupData>(TuningCategoryGroupData::ResourcePath);
  groups->_buttonTemplate = engine::Resources::LoadTemplate(GroupButtonPath);
  // Wider than the category row: seven buttons of 200 with six gaps of 10 need 1460 and still fit
  // into 1500.
  groups->_buttonsRoot =
      AddRow(RectOf(groups), "GroupButtons", UiBuilder::Bottom, {0.0F, 90.0F}, {1500.0F, 100.0F});
  AddCounter(RectOf(groups));

  auto* categories =
      AddPanel<TuningCategoryPanel>(root, "TuningCategories", Panel::SecondTuningPanel, UiBuilder::Center,
                                    {0.0F, 0.0F}, UiBuilder::ReferenceResolution);
  RectTransform* categoriesRect = Stretch(RectOf(categories));
  categories->_data = LoadRecord<TuningCategoryData>(TuningCategoryData::ResourcePath);
  categories->_buttonTemplate = engine::Resources::LoadTemplate(CategoryButtonPath);
  categories->_buttonsRoot =
      AddRow(categoriesRect, "CategoryButtons", UiBuilder::Bottom, {0.0F, 90.0F}, {1100.0F, 100.0F});
  Button* back =
      AddButton(categoriesRect, "CategoryReturn", UiBuilder::TopLeft, {150.0F, -190.0F}, {220.0F, 80.0F});
  AddLabel(RectOf(back), "Label", "Back", "Back");
  // No listener is added here; the panel receives the button itself. This differs from the garage
  // button below, which is wired to the manager directly.
  categories->Return = back;
  RectTransform* title = Place(engine::ui::AddUIChild(categoriesRect, "GroupTitle"), UiBuilder::Top,
                               {0.0F, -70.0F}, {500.0F, 80.0F});
  RectTransform* picture =
      Place(engine::ui::AddUIChild(title, "GroupImage"), UiBuilder::Left, {-50.0F, 0.0F}, {70.0F, 70.0F});
  categories->mainImage = AddImage(picture, engine::Color::white(), false);
  RichText* titleText = AddLabel(title, "Label", "");
  // Added by hand instead of through AddLabel's key, because the key changes with the chosen group
  // and the panel needs the component to set it.
  categories->localizationText = titleText->gameObject()->AddComponent<engine::ui::LocalizedLabel>();
  AddCounter(categoriesRect);

  // A child of the root and not of a selection panel, so opening or closing either level leaves it
  // alone. It starts hidden, and the manager controls it through backToTuning.
  Button* close = AddButton(root, "TuningBack", UiBuilder::TopLeft, {150.0F, -70.0F}, kButtonSize);
  AddLabel(RectOf(close), "Label", "Garage", "Garage");
  // The lambda keeps a raw pointer, which holds because the button is a child of the manager's own
  // object. Removing the manager component alone would leave it dangling.
  close->onClick.AddPersistentListener(manager, "CloseTuningCanvas",
                                       [manager] { manager->CloseTuningCanvas(); });
  close->gameObject()->SetActive(false);
  manager->backToTuning = close->gameObject();

  // ---- the strip, the buy and reward buttons, the part buttons ----
  auto* strip = AddPanel<SwitchButtonsPanel>(root, "PartStrip", Panel::SwitchButtonsPanel, UiBuilder::Bottom,
                                             {0.0F, 230.0F}, {900.0F, 90.0F});
  RectTransform* stripRect = RectOf(strip);
  strip->left = AddButton(stripRect, "StripLeft", UiBuilder::Left, {45.0F, 0.0F}, kStepButton);
  AddLabel(RectOf(strip->left.Get()), "Label", "<");
  strip->rigth = AddButton(stripRect, "StripRight", UiBuilder::Right, {-45.0F, 0.0F}, kStepButton);
  AddLabel(RectOf(strip->rigth.Get()), "Label", ">");
  RectTransform* pointsArea = Place(engine::ui::AddUIChild(stripRect, "PointsArea"), UiBuilder::Center,
                                    {0.0F, 0.0F}, {640.0F, 60.0F});
  // Nested in an area of the same size, so the points are laid out apart from the arrow buttons,
  // which would otherwise become children of the layout.
  strip->parent = AddRow(pointsArea, "Points", UiBuilder::Center, {0.0F, 0.0F}, {640.0F, 60.0F});
  strip->_pointTemplate = engine::Resources::LoadTemplate(PointViewPath);
  manager->switchButtonsPanel = strip;

  Button* buy = AddButton(root, "BuyDetail", UiBuilder::BottomRight, {-170.0F, 90.0F}, kButtonSize);
  manager->buybuttonText = AddLabel(RectOf(buy), "Price", "0");
  buy->gameObject()->SetActive(false);
  manager->buyButton = buy;
  // Stands 120 above the buy button at the same x. Both are 100 high, so they can be visible
  // together with a gap of 20.
  Button* reward = AddButton(root, "TuningReward", UiBuilder::BottomRight, {-170.0F, 210.0F}, kButtonSize);
  manager->rewardText = AddLabel(RectOf(reward), "Count", "");
  reward->gameObject()->SetActive(false);
  manager->rewardButton = reward;

  // Shares its exact place with the buy button and the event button below. No more than one of the
  // three should be visible at a time, or the topmost would cover the others and take their taps;
  // all three start hidden.
  Button* careerButton =
      AddButton(root, "CareerPartBtn", UiBuilder::BottomRight, {-170.0F, 90.0F}, kButtonSize);
  auto* careerPart = careerButton->gameObject()->AddComponent<CareerPartButton>();
  careerPart->_button = careerButton;
  careerPart->_label = AddLabel(RectOf(careerButton), "Label", "Career");
  careerButton->gameObject()->SetActive(false);
  manager->_carrerPartButton = careerPart;
  Button* eventButton =
      AddButton(root, "EventPartBtn", UiBuilder::BottomRight, {-170.0F, 90.0F}, kButtonSize);
  auto* eventPart = eventButton->gameObject()->AddComponent<TLEPartButton>();
  eventPart->_button = eventButton;
  eventPart->_label = AddLabel(RectOf(eventButton), "Label", "Event");
  eventButton->gameObject()->SetActive(false);
  manager->_tlePartButton = eventPart;

  // ---- sliders, picker and switchers ----
  auto* suspension = AddSlider<SupensionPanel>(root, Panel::SupensionsSlider, 330.0F, "Suspension");
  auto* camber = AddSlider<CamberPanel>(root, Panel::CamberSlider, 220.0F, "Camber");
  auto* exit = AddSlider<WheelExitPanel>(root, Panel::WheelExitSlider, 110.0F, "Offset");
  auto* width = AddSlider<DiskScalePanel>(root, Panel::DiskScaleSlider, 0.0F, "Width");
  auto* scale = AddSlider<WheelScalePanel>(root, Panel::WheelScaleSlider, -110.0F, "Scale");
  // These four reuse the heights of the stance rows, as the diameter row stands at 330 like the
  // suspension row. That works because no view is given two sliders of the same height; check this
  // before handing a slider to another view.
  auto* diameter = AddSlider<WheelDiameterPanel>(root, Panel::WheelDiameterSlider, 330.0F, "Diameter");
  auto* metallic = AddSlider<MetallicPanel>(root, Panel::MetallicSlider, 220.0F, "Metallic");
  auto* smoothness = AddSlider<SmoothnesPanel>(root, Panel::SmoothnesSlider, 110.0F, "Smoothness");
  auto* toner = AddSlider<TiningPanel>(root, Panel::TiningSlider, 0.0F, "Toner");

  // Stands one step of 110 above the top slider row, because it chooses which axle the five
  // sliders below it edit.
  auto* axles = AddPanel<AxlePanel>(root, "AxlePanel", Panel::AxlePanel, UiBuilder::Right, {-320.0F, 440.0F},
                                    {600.0F, 90.0F});
  auto* axleGroup = RectOf(axles)->gameObject()->AddComponent<engine::ui::ToggleGroup>();
  // Both tuples must have the same element types for the list to compile. The toggles are 280 wide
  // and centred at -150 and 150, which leaves 20 between them.
  for (const auto& [axle, name, caption, key] :
       {std::tuple{Axle::Front, "Axle_Front", "Front axle", "FrontAxle"},
        std::tuple{Axle::Back, "Axle_Back", "Rear axle", "RearAxle"}}) {
    const float x = axle == Axle::Front ? -150.0F : 150.0F;
    engine::ui::Toggle* toggle =
        AddToggle(RectOf(axles), name, {x, 0.0F}, {280.0F, 80.0F}, caption, key, axleGroup);
    // Passes on just the new on or off value and not the axle, so the panel has to work out the
    // axle from AxleParths.
    toggle->onValueChanged.AddPersistentListener(axles, "ChangeActiveToogle",
                                                 [axles](bool value) { axles->ChangeActiveToogle(value); });
    AxleParth part;
    part.Axle = axle;
    part.toggle = toggle;
    part.image = toggle->gameObject()->GetComponent<Image>();
    axles->AxleParths.push_back(part);
  }

  ColorPanel* colorPanel = nullptr;
  HSVColorView* picker = AddColorPicker(root, colorPanel);
  auto* switcher = AddPanel<ColorsSwitcher>(root, "SwitchColorPanel", Panel::SwitchColorPanel,
                                            UiBuilder::Left, {320.0F, 280.0F}, {560.0F, 90.0F});
  auto* colorGroup = RectOf(switcher)->gameObject()->AddComponent<engine::ui::ToggleGroup>();
  // Lets every colour toggle be off at once. The axle group does not ask for this, since an axle
  // is meant to stay chosen.
  colorGroup->SetAllowSwitchOff(true);
  const ColorType colors[] = {ColorType::DiskColor, ColorType::DiskSecondColor, ColorType::DiskColor_3,
                              ColorType::BodyColor_1, ColorType::BodyColor_2};
  for (std::size_t i = 0; i < std::size(colors); ++i) {
    // The first three colours belong to the rims and the last two to the body skin, and each set
    // counts from 1: i of 0, 1, 2 gives "1", "2", "3", then 3 and 4 give "1" and "2" again.
    const std::string caption = std::to_string(i < 3 ? i + 1 : i - 2);
    // Each set also starts again at the left, so i of 0 and 3 both land at -220 and i of 1 and 4
    // at -110. The toggles of the two sets overlap and must not be shown together. Inserting a
    // colour means adjusting the 3 here and in the caption.
    const float x = -220.0F + 110.0F * static_cast<float>(i < 3 ? i : i - 3);
    engine::ui::Toggle* toggle = AddToggle(RectOf(switcher), "Color_" + std::string(ToString(colors[i])),
                                           {x, 0.0F}, {100.0F, 80.0F}, caption, {}, colorGroup);
    auto* entry = toggle->gameObject()->AddComponent<ColorTypeToggle>();
    entry->_toggle = toggle;
    entry->_background = toggle->gameObject()->GetComponent<Image>();
    entry->_text = toggle->gameObject()->GetComponentInChildren<RichText>();
    switcher->_toggles.emplace_back(colors[i], entry);
  }

  auto* features = Place(engine::ui::AddUIChild(root, "SkinFeatures"), UiBuilder::Left, {320.0F, -180.0F},
                         {560.0F, 90.0F});
  const PropertyDefinitionPtr stripes = Definition("skinStripes");
  // Has no group because a feature is switched on or off independently of the others. It starts
  // hidden until the skin view, which receives it below, has a use for it.
  engine::ui::Toggle* stripesToggle = AddToggle(features, "Feature_skinStripes", {0.0F, 0.0F},
                                                {300.0F, 80.0F}, "Stripes", "SkinStripes", nullptr);
  auto* stripesFeature = stripesToggle->gameObject()->AddComponent<SkinPropertyToggle>();
  stripesFeature->_toggle = stripesToggle;
  stripesFeature->_targetProperty = stripes;
  stripesToggle->gameObject()->SetActive(false);

  // The list type is spelled out because the pointers have different classes and must convert to
  // TuningPanel. A new panel has to be added here, or the manager will not have it in allPanels.
  for (TuningPanel* panel : std::initializer_list<TuningPanel*>{
           groups, categories, strip, suspension, camber, exit, width, scale, diameter, metallic, smoothness,
           toner, axles, colorPanel, switcher})
    manager->allPanels.emplace_back(panel);
  manager->_categoryGroupSelectionPanel = groups;
  manager->_categorySelectionPanel = categories;

  // ---- the views ----
  GameObject* views = GameObject::Create("TuningViews");
  views->transform()->SetParent(root->transform());
  // Enters the same view once for each category it serves and returns it with its concrete type,
  // so that the lines after the call can fill that class's own fields.
  const auto addView = [&](auto* view, std::initializer_list<TuningCategory> served) {
    for (TuningCategory category : served) manager->_availableCategories.emplace_back(category, view);
    return view;
  };
  const std::shared_ptr<CarPropertiesByTuningType> byType =
      TuningSceneObjects::LoadCarPropertiesByTuningType("Tuning/CarPropertiesByTuningType");

  // One view handles all the plain part categories, and the shared property table tells it which
  // property belongs to which type. The strip is the only panel it is given.
  auto* parts = addView(
      views->AddComponent<BaseTuningPartCategoryView>(),
      {TuningCategory::FrontBumper, TuningCategory::FrontStyling, TuningCategory::Hood,
       TuningCategory::Headlights, TuningCategory::SideStyling, TuningCategory::Skirt, TuningCategory::Mirror,
       TuningCategory::RearBumper, TuningCategory::Spoiler, TuningCategory::BackStyling,
       TuningCategory::Exhaust, TuningCategory::Roof, TuningCategory::InteriorDecor_0});
  parts->_partsToggle = strip;
  parts->_propertiesData = byType;

  auto* stance = addView(views->AddComponent<StanceCategoryView>(), {TuningCategory::Stance});
  stance->_axlePanel = axles;
  stance->_suspensionSlider = suspension;
  stance->_camberSlider = camber;
  stance->_exitSlider = exit;
  stance->_widthSlider = width;
  stance->_scaleSlider = scale;
  // Both axles use the same five sliders and differ only in their properties. The suffix completes
  // the name, so "camber" and "Front" load "Tuning/Properties/camberFront".
  const auto axleDefinitions = [](StanceCategoryView::AxleProperties& axle, const char* suffix) {
    axle._suspensionPropertyDefinition = Definition(std::string("suspension") + suffix);
    axle._camberPropertyDefinition = Definition(std::string("camber") + suffix);
    axle._exitPropertyDefinition = Definition(std::string("wheelExit") + suffix);
    axle._widthPropertyDefinition = Definition(std::string("width") + suffix);
    axle._scalePropertyDefinition = Definition(std::string("wheelScale") + suffix);
  };
  axleDefinitions(stance->_frontProperties, "Front");
  axleDefinitions(stance->_rearProperties, "Rear");

  // Filled by position, so reordering the fields of SliderTuningInfo would silently change the
  // meaning. The views receive copies, and changing one view's settings later leaves the others as
  // they are.
  const SliderTuningInfo unitInfo{0.0F, 1.0F, 0.1F, 1000};
  auto* body = addView(views->AddComponent<BodyPaintCategoryView>(), {TuningCategory::BodyPaint});
  // The glass, rims, neon and skin views below receive this same picker and panel, so a view must
  // load its own colour when it takes over and stop reacting to the picker when it leaves.
  body->_colorPicker = picker;
  body->_colorPanel = colorPanel;
  body->_metallicSlider = metallic;
  body->_smoothnessSlider = smoothness;
  body->_bodyColorPropertyDefinition = Definition("colorBody");
  body->_metallicPropertyDefinition = Definition("metallicBody");
  body->_smoothnessPropertyDefinition = Definition("smoothBody");
  body->_metallicSliderInfo = body->_smoothnessSliderInfo = unitInfo;

  auto* glass = addView(views->AddComponent<GlassPaintCategoryView>(), {TuningCategory::GlassPaint});
  glass->_colorPicker = picker;
  glass->_colorPanel = colorPanel;
  glass->_tonerSlider = toner;
  glass->_glassColorPropertyDefinition = Definition("colorWindow");
  glass->_tonerPropertyDefinition = Definition("toner");
  glass->_tonerSliderInfo = unitInfo;

  auto* rimsPaint = addView(views->AddComponent<RimsPaintCategoryView>(), {TuningCategory::RimsPaint});
  rimsPaint->_colorPicker = picker;
  rimsPaint->_colorPanel = colorPanel;
  rimsPaint->_colorSwitcher = switcher;
  rimsPaint->_metallicSlider = metallic;
  rimsPaint->_smoothnessSlider = smoothness;
  rimsPaint->_metallicSliderInfo = rimsPaint->_smoothnessSliderInfo = unitInfo;
  // Each entry ties a colour slot to its own colour, metallic and smoothness properties, in that
  // order. Choosing another slot in the switcher can thus redirect the same picker and sliders to
  // other properties.
  rimsPaint->_properties = {
      {ColorType::DiskColor, Definition("colorDisk"), Definition("metallicDisk"), Definition("smoothDisk")},
      {ColorType::DiskSecondColor, Definition("colorDiskSecond"), Definition("metallicDiskSecond"),
       Definition("smoothDiskSecond")}};

  auto* rims = addView(views->AddComponent<RimsCategoryView>(), {TuningCategory::Rims});
  rims->_partsToggle = strip;
  rims->_diameterSlider = diameter;
  // Uses its own values instead of unitInfo, with an upper value of 3 and a step of 1 where the
  // paint sliders have 1 and 0.1.
  rims->_diametrSliderInfo = {0.0F, 3.0F, 1.0F, 2000};
  rims->_rimsPropertyDefinition = Definition("wheelTuningSelected");
  rims->_diamaterPropertyDefinition = Definition("WheelDiameter");

  auto* neon = addView(views->AddComponent<NeonCategoryView>(), {TuningCategory::Neon});
  neon->_partsToggle = strip;
  neon->_colorPicker = picker;
  neon->_colorPanel = colorPanel;
  neon->_neonPropertyDefinition = Definition("neon");
  neon->_colorPropertyDefinition = Definition("neonColor_0");

  auto* skin = addView(views->AddComponent<SkinCategoryView>(), {TuningCategory::Skin});
  skin->_partsToggle = strip;
  skin->_colorPicker = picker;
  skin->_colorPanel = colorPanel;
  skin->_colorSwitcher = switcher;
  skin->_metallicSlider = metallic;
  skin->_smoothnessSlider = smoothness;
  // Only the body style is offered, which matches the two body colours listed below.
  skin->_availableStyles = {SkinType::Body};
  skin->_metallicSliderInfo = skin->_smoothnessSliderInfo = unitInfo;
  skin->_skinPropertyDefinition = Definition("skinTuningSelected");
  skin->_colorProperties = {{ColorType::BodyColor_1, Definition("skinColor_1")},
                            {ColorType::BodyColor_2, Definition("skinColor_2")}};
  // One metallic and one smoothness, for the first colour.
  skin->_metallicProperties = {{ColorType::BodyColor_1, Definition("skinMetallic")}};
  skin->_smoothnessProperties = {{ColorType::BodyColor_1, Definition("skinSmoothness")}};
  // The view gets the toggle component and not just the button, since that component also carries
  // the property it switches.
  skin->_featureToggles.emplace_back(stripesFeature);

  // The hub's tuning button opens the screen.
  if (tuningButton != nullptr) {
    // With a null button the screen is still built in full, and the caller then has to call
    // OpeningTuningCanvas itself.
    tuningButton->SetInteractable(true);
    tuningButton->onClick.AddPersistentListener(manager, "OpeningTuningCanvas",
                                                [manager] { manager->OpeningTuningCanvas(); });
  }
  return manager;
}

}  // namespace tarn::TuningUI
