/*
 * Builds the settings screen as a tree of UI objects and stores the controls it creates in the
 * fields of one SettingsController. Build makes the root, the panel with its canvas group, and a
 * tab and page for each section; the page functions then fill the pages through a shared Builder,
 * whose listeners call back into the controller. Menu and gameplay scenes share this tree and
 * differ in the canvas group's starting state and in who binds the close button. The panel ends up
 * inactive while the controller sits on the root above it. Graphics levels and the main camera's
 * view distance are set up separately.
 */
#include "game/ui/settings/SettingsSceneObjects.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/device/Device.h"
#include "engine/json/JsonUtility.h"
#include "engine/render/RenderPipeline.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/prompts/FirebaseUserID.h"
#include "game/core/prompts/RateUsController.h"
#include "game/ui/UiBuilder.h"
#include "game/ui/settings/CameraDist.h"
#include "game/ui/settings/SettingsController.h"
#include "game/ui/settings/SimpleToggleSettings.h"

namespace tarn {

namespace {

using engine::ui::RectTransform;

// Above the driving HUD, below the app-wide panels.
constexpr int kOwnCanvasOrder = 20;
// A row of choices starts at kFirstToggleX and advances by kToggleStep. With toggles 200 wide and
// a step of 220, neighbours are 20 apart, and the fourth sits at -280 + 3 * 220 = 380, within the
// half width of 800.
constexpr glm::vec2 kContentSize{1600.0F, 900.0F};
constexpr glm::vec2 kToggleSize{200.0F, 70.0F};
constexpr float kTitleX = -560.0F;
constexpr float kFirstToggleX = -280.0F;
constexpr float kToggleStep = 220.0F;
constexpr float kControlX = 100.0F;
constexpr float kValueX = 560.0F;

// The drop-down's entries, in SettingsController::Languages order, each in its own
// language.
constexpr std::array<const char*, SettingsController::LanguageCount> kLanguageEntries{
    "Русский", "English", "العربية", "Nederlands", "Français", "Deutsch", "Italiano",
    "日本語",  "한국어",  "Polski",  "Português",  "Español",  "Türkçe",  "Українська"};

// Holds bare pointers and owns nothing, so both strings must outlive it; the callers here pass
// literals.
struct Caption {
  const char* text;
  const char* key;  // empty: the text is the same in every language
};

// The two sprites are requested once per Builder, so the toggles in its rows share one pair.
struct ToggleLook {
  engine::SpritePtr marked = UiBuilder::Sprite("SettingsToggleOn", kToggleSize);
  engine::SpritePtr unmarked = UiBuilder::Sprite("SettingsToggleOff", kToggleSize);
};

using Row = std::vector<engine::Ref<SimpleToggleSettings>>;
using Handler = void (SettingsController::*)(SimpleToggleSettings*);

// `controller` is for use while building. Listeners capture `ref` instead and call through it only
// when Get() still returns a controller, because a click can come long after the build.
struct Builder {
  SettingsController* controller;
  engine::Ref<SettingsController> ref;
  ToggleLook look;

  void Title(RectTransform* page, const char* name, Caption caption, float y) {
    UiBuilder::AddLabel(page, name, caption.text, caption.key, {kTitleX, y}, {360.0F, 70.0F});
  }

  // One row of choices; a choice the player marks calls `handler` with it.
  Row Toggles(RectTransform* page, const char* name, const std::vector<Caption>& captions, float y,
              const char* method, Handler handler) {
    Row row;
    for (std::size_t i = 0; i < captions.size(); ++i) {
      // The position number ends the object's name and sets its place: in the row "Fps", i = 2
      // gives "Fps2" at x = -280 + 440 = 160.
      RectTransform* rect =
          UiBuilder::Child(page, std::string(name) + std::to_string(i), UiBuilder::Center,
                           {kFirstToggleX + kToggleStep * static_cast<float>(i), y}, kToggleSize);
      auto* image = UiBuilder::AddImage(rect, look.unmarked);
      auto* toggle = rect->gameObject()->AddComponent<SimpleToggleSettings>();
      // The marked sprite must come first, since DrawLook takes element 0 for marked and 1 for
      // unmarked. The image already shows the unmarked one, which agrees with `clicked` starting
      // false.
      toggle->clickSprites = {look.marked, look.unmarked};
      toggle->mainImage = image;
      toggle->textToggle = UiBuilder::AddLabel(rect, "Text", captions[i].text, captions[i].key, {0.0F, 0.0F},
                                               kToggleSize, 30.0F);
      // The position in `captions` becomes the value the controller receives, so reordering
      // captions changes what an index means. In the frame-rate row, 1 has to stay "60" to agree
      // with FpsIndexToTarget.
      toggle->index = static_cast<int>(i);
      engine::Ref<SimpleToggleSettings> self(toggle);
      // `method` is the handler's name as text and must be kept in step with `handler`, the member
      // pointer that the lambda calls. The toggle raises `click` before marking itself, so the
      // handler runs while this toggle is still unmarked.
      toggle->click.AddPersistentListener(
          controller, method,
          [c = ref, self, handler] {
            if (SettingsController* s = c.Get()) (s->*handler)(self.Get());
          },
          engine::Ref<engine::Object>(toggle));
      row.emplace_back(toggle);
    }
    return row;
  }

  // `handler` takes no argument: the listener drops the new value, so a handler that needs it has
  // to read it from the slider stored in the controller.
  engine::ui::Slider* Slider(RectTransform* page, const char* name, float y, float min, float max, bool whole,
                             const char* method, void (SettingsController::*handler)()) {
    RectTransform* rect = UiBuilder::Child(page, name, UiBuilder::Center, {kControlX, y}, {600.0F, 40.0F});
    UiBuilder::AddImage(rect, UiBuilder::Sprite("SettingsSliderBack", {600.0F, 40.0F}));
    auto* slider = rect->gameObject()->AddComponent<engine::ui::Slider>();
    RectTransform* fill = UiBuilder::Stretched(rect, "Fill");
    // The fill takes no pointer hits, so a press over it can reach the back image on the slider's
    // own object.
    UiBuilder::AddImage(fill, UiBuilder::Sprite("SettingsSliderFill", {600.0F, 40.0F}))
        ->SetRaycastTarget(false);
    slider->SetFillRect(fill);
    RectTransform* handle = UiBuilder::Child(rect, "Handle", UiBuilder::Center, {0.0F, 0.0F}, {40.0F, 60.0F});
    UiBuilder::AddImage(handle, UiBuilder::Sprite("SettingsSliderHandle", {40.0F, 60.0F}));
    slider->SetHandleRect(handle);
    // The range first: setting it notifies, and nothing listens yet.
    slider->SetMinValue(min);
    slider->SetMaxValue(max);
    slider->SetWholeNumbers(whole);
    slider->onValueChanged.AddPersistentListener(controller, method, [c = ref, handler](float) {
      if (SettingsController* s = c.Get()) (s->*handler)();
    });
    return slider;
  }

  // The readout for a slider, placed at the same y. It is returned so that the page function can
  // store it in the controller.
  engine::ui::TextLabel* Value(RectTransform* page, const char* name, float y) {
    return UiBuilder::AddLabel(page, name, "", "", {kValueX, y}, {200.0F, 70.0F});
  }

  SimpleTogglePart* Tab(RectTransform* content, const char* name, Caption caption, float x,
                        const std::string& page) {
    RectTransform* rect = UiBuilder::Child(content, name, UiBuilder::Center, {x, 300.0F}, {340.0F, 80.0F});
    engine::SpritePtr on = UiBuilder::Sprite("SettingsTabOn", {340.0F, 80.0F});
    engine::SpritePtr off = UiBuilder::Sprite("SettingsTabOff", {340.0F, 80.0F});
    auto* image = UiBuilder::AddImage(rect, off);
    auto* tab = rect->gameObject()->AddComponent<SimpleTogglePart>();
    tab->clickSprites = {on, off};
    tab->mainImage = image;
    tab->textToggle =
        UiBuilder::AddLabel(rect, "Text", caption.text, caption.key, {0.0F, 0.0F}, {340.0F, 80.0F});
    // `page` is captured by value because the caller's string is a loop local that is gone before
    // the first click. ChangePart receives a view into that captured copy, valid for the length of
    // the call.
    tab->click.AddPersistentListener(
        controller, "ChangePart",
        [c = ref, page] {
          if (SettingsController* s = c.Get()) s->ChangePart(page);
        },
        page);
    return tab;
  }
};

// Rows are laid out by y, and a title, its control and its readout must be given the same one. The
// rows here are 150 apart.
void BuildGamePage(Builder& b, RectTransform* page) {
  SettingsController& c = *b.controller;
  b.Title(page, "LanguageTitle", {"Language", "Language"}, 150.0F);
  RectTransform* rect =
      UiBuilder::Child(page, "LanguageDropdown", UiBuilder::Center, {kControlX, 150.0F}, {600.0F, 80.0F});
  UiBuilder::AddImage(rect, UiBuilder::Sprite("SettingsDropdown", {600.0F, 80.0F}));
  auto* dropdown = rect->gameObject()->AddComponent<engine::ui::TextDropdown>();
  dropdown->SetCaptionText(UiBuilder::AddLabel(rect, "Label", "", "", {0.0F, 0.0F}, {600.0F, 80.0F}));
  // The options go in before the listener is added, so filling the list cannot call
  // ChangeLanguage.
  std::vector<std::string> entries(kLanguageEntries.begin(), kLanguageEntries.end());
  dropdown->AddOptions(entries);
  // The entry's position is passed on unchanged as the language: picking "Nederlands", the fourth
  // entry, calls ChangeLanguage(3), which is Languages::Dutch. This is why kLanguageEntries must
  // keep the enum's order.
  dropdown->onValueChanged.AddPersistentListener(&c, "ChangeLanguage", [ref = b.ref](int index) {
    if (SettingsController* s = ref.Get()) s->ChangeLanguage(index);
  });
  c.languageDropdown = dropdown;

  b.Title(page, "SoundTitle", {"Sound", "SettingsSound"}, 0.0F);
  // Volume is a fraction from 0 to 1, so whole numbers are off; with them on, only silence and
  // full volume could be chosen.
  c.soundSlider =
      b.Slider(page, "SoundSlider", 0.0F, 0.0F, 1.0F, false, "ChangeSound", &SettingsController::ChangeSound);
  c.soundText = b.Value(page, "SoundValue", 0.0F);

  b.Title(page, "SensTitle", {"Sensitivity", "SettingsSensitivity"}, -150.0F);
  // Whole steps suit the integer `_sens`. The lower bound of 10 keeps the slider from yielding
  // zero, and DefaultSens, 100, lies inside the range.
  c.sensSlider = b.Slider(page, "SensSlider", -150.0F, 10.0F, 200.0F, true, "ChangeSens",
                          &SettingsController::ChangeSens);
  c.sensText = b.Value(page, "SensValue", -150.0F);

  // This button and the next get no listener here and do not go through the controller; each
  // carries a component of its own that is handed the button.
  engine::ui::Button* rate = UiBuilder::AddButton(page, "RateUsButton", "Rate us", "RateUs",
                                                  UiBuilder::Center, {-200.0F, -300.0F}, {320.0F, 90.0F});
  rate->gameObject()->AddComponent<RateUsButton>()->mButton = rate;
  engine::ui::Button* copy = UiBuilder::AddButton(page, "CopyUserIdButton", "Copy ID", "CopyUserId",
                                                  UiBuilder::Center, {200.0F, -300.0F}, {320.0F, 90.0F});
  copy->gameObject()->AddComponent<CopyFirebaseUserID>()->btn = copy;
}

void BuildGraphicsPage(Builder& b, RectTransform* page) {
  SettingsController& c = *b.controller;
  // These captions serve two rows with different indices: Low is 0 in the quality row, but 1 in
  // the anti-aliasing row, where "Off" comes first.
  const Caption low{"Low", "GraphicsLow"}, medium{"Medium", "GraphicsMedium"}, high{"High", "GraphicsHigh"};
  b.Title(page, "GraphicsTitle", {"Quality", "SettingsGraphicsQuality"}, 200.0F);
  // The captions follow the order of PipelinePaths, so a toggle's index is also the graphics
  // level: 0 for Low up to 3 for Ultra.
  c.graphicsToggle = b.Toggles(page, "Graphic", {low, medium, high, {"Ultra", "GraphicsUltra"}}, 200.0F,
                               "ChangeGraphicQuality", &SettingsController::ChangeGraphicQuality);
  b.Title(page, "ResolutionTitle", {"Resolution", "SettingsResolution"}, 100.0F);
  // The order ties in with the controller's constants: ReducedResolutionIndex, 2, is "80%" and
  // FullResolutionIndex, 3, is "100%".
  c.resolutionToggle = b.Toggles(page, "Resolution", {{"40%", ""}, {"60%", ""}, {"80%", ""}, {"100%", ""}},
                                 100.0F, "ChangeRenderScale", &SettingsController::ChangeRenderScale);
  b.Title(page, "AntialiasingTitle", {"Anti-aliasing", "SettingsAntialiasing"}, 0.0F);
  c.antialiasingToggle = b.Toggles(page, "Antialiasing", {{"Off", "AntialiasingOff"}, low, medium, high},
                                   0.0F, "ChangeAntialiasing", &SettingsController::ChangeAntialiasing);
  b.Title(page, "FpsTitle", {"Frame rate", "SettingsFrameRate"}, -100.0F);
  c.fpsToggle = b.Toggles(page, "Fps", {{"30", ""}, {"60", ""}, {"120", ""}}, -100.0F, "ChangeFPS",
                          &SettingsController::ChangeFPS);

  b.Title(page, "ViewDistTitle", {"View distance", "SettingsViewDistance"}, -200.0F);
  // Metres in whole steps, as `_viewDist` is an integer. A new default has to stay between 100 and
  // 1000 to be shown by the slider; DefaultViewDist is 450.
  c.distSlider = b.Slider(page, "ViewDistSlider", -200.0F, 100.0F, 1000.0F, true, "ChangeViewDist",
                          &SettingsController::ChangeViewDist);
  c.distText = b.Value(page, "ViewDistValue", -200.0F);

  b.Title(page, "BloomTitle", {"Bloom", "SettingsBloom"}, -300.0F);
  RectTransform* box =
      UiBuilder::Child(page, "BloomBtn", UiBuilder::Center, {kFirstToggleX, -300.0F}, {70.0F, 70.0F});
  auto* boxImage = UiBuilder::AddImage(box, UiBuilder::Sprite("SettingsCheckBox", {70.0F, 70.0F}));
  auto* bloom = box->gameObject()->AddComponent<engine::ui::Button>();
  bloom->SetTargetGraphic(boxImage);
  // Bloom is a plain button rather than a toggle, so the click carries no state; whether bloom is
  // on is held in the controller's `_bloom`.
  bloom->onClick.AddPersistentListener(&c, "ChangeBloom", [ref = b.ref] {
    if (SettingsController* s = ref.Get()) s->ChangeBloom();
  });
  RectTransform* mark = UiBuilder::Child(box, "Checkmark", UiBuilder::Center, {0.0F, 0.0F}, {60.0F, 60.0F});
  c.checkmarkBloom = UiBuilder::AddImage(mark, UiBuilder::Sprite("SettingsCheckmark", {60.0F, 60.0F}));
  // The mark covers most of the box, 60 of its 70 units each way, so it must let presses through
  // to the button beneath.
  c.checkmarkBloom->SetRaycastTarget(false);
}

// The order fixes the steering index: Tilt 0, Buttons 1, Joystick 2, Wheel 3. DefaultInputIndex,
// 1, therefore means Buttons.
void BuildInputPage(Builder& b, RectTransform* page) {
  b.Title(page, "InputTitle", {"Steering", "SettingsControls"}, 100.0F);
  b.controller->inputToggle = b.Toggles(page, "Input",
                                        {{"Tilt", "ControlsTilt"},
                                         {"Buttons", "ControlsButtons"},
                                         {"Joystick", "ControlsJoystick"},
                                         {"Wheel", "ControlsWheel"}},
                                        100.0F, "ChangeInput", &SettingsController::ChangeInput);
}

// A path that yields no asset is logged and left out, so the result holds no nulls but may be
// shorter than PipelinePaths. Its positions are then not graphics levels: without the Medium
// asset, High would be at 1.
std::vector<engine::RenderPipelineAssetPtr> PipelineAssets() {
  std::vector<engine::RenderPipelineAssetPtr> assets;
  for (std::string_view path : SettingsSceneObjects::PipelinePaths) {
    engine::RenderPipelineAssetPtr asset = engine::Resources::Load<engine::RenderPipelineAsset>(path);
    if (asset == nullptr) {
      engine::Debug::LogError("[Settings] no render pipeline asset at " + std::string(path));
      continue;
    }
    assets.push_back(std::move(asset));
  }
  return assets;
}

SettingsScreen Build(engine::Transform* parent, bool shownByMenu) {
  // A parent without a RectTransform is handled like no parent at all: the screen cannot stretch
  // inside it, so the root gets a canvas of its own, though it is still created under that parent.
  RectTransform* parentRect =
      parent != nullptr ? parent->gameObject()->GetComponent<RectTransform>() : nullptr;
  engine::GameObject* root = nullptr;
  if (parentRect != nullptr) {
    root = UiBuilder::Stretched(parentRect, "Settings")->gameObject();
  } else {
    root = engine::ui::CreateUIObject("Settings", parent);
    UiBuilder::AddCanvas(root, kOwnCanvasOrder);
  }
  auto* rootRect = root->GetComponent<RectTransform>();
  // The controller goes on the root, not on the panel that is switched off at the end, so hiding
  // the screen does not deactivate it.
  auto* controller = root->AddComponent<SettingsController>();
  Builder b{controller, engine::Ref<SettingsController>(controller), {}};

  RectTransform* panel = UiBuilder::Stretched(rootRect, "SettingsPanel");
  // On the panel, the group governs the background and the content together.
  auto* group = panel->gameObject()->AddComponent<engine::ui::CanvasGroup>();
  controller->settingsCanvasGroup = group;
  // Takes the taps meant for what lies behind the screen.
  UiBuilder::AddImage(UiBuilder::Stretched(panel, "Background"),
                      UiBuilder::Sprite("SettingsBackground", UiBuilder::ReferenceResolution));
  RectTransform* content = UiBuilder::Child(panel, "Content", UiBuilder::Center, {0.0F, 0.0F}, kContentSize);
  UiBuilder::AddLabel(content, "Title", "Settings", "Settings", {0.0F, 400.0F}, {600.0F, 80.0F}, 48.0F);
  engine::ui::Button* close = UiBuilder::AddButton(content, "CloseBtn", "Back", "Back", UiBuilder::Center,
                                                   {680.0F, 400.0F}, {200.0F, 80.0F});

  // The first string of each entry has three uses: it names the tab object ("GameTab"), names the
  // page object ("GamePage") and is the argument for ChangePart. Changing it changes what
  // ChangePart is asked for.
  const std::array<std::pair<const char*, Caption>, 3> tabs{{{"Game", {"Game", "SettingsGame"}},
                                                             {"Graphics", {"Graphics", "SettingsGraphics"}},
                                                             {"Input", {"Controls", "SettingsInput"}}}};
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    const std::string name = tabs[i].first;
    // Tab centres fall at -400, 0 and 400; at 340 wide they leave gaps of 60.
    SimpleTogglePart* tab = b.Tab(content, (name + "Tab").c_str(), tabs[i].second,
                                  -400.0F + 400.0F * static_cast<float>(i), name);
    RectTransform* page = UiBuilder::Stretched(content, name + "Page");
    // The game page opens first.
    tab->startClicked = i == 0;
    // Must agree with `startClicked`: the tab marks itself in its own Start, and nothing here
    // links that mark to the page being active.
    page->gameObject()->SetActive(i == 0);
    controller->togglePart.emplace_back(tab);
    controller->panelsSettings.emplace_back(page->gameObject());
  }
  // The subscripts repeat the order of `tabs`, so reordering that array means changing them as
  // well.
  BuildGamePage(b, controller->panelsSettings[0]->GetComponent<RectTransform>());
  BuildGraphicsPage(b, controller->panelsSettings[1]->GetComponent<RectTransform>());
  BuildInputPage(b, controller->panelsSettings[2]->GetComponent<RectTransform>());

  // The volume hangs from the root beside the panel, so closing the screen leaves it active.
  engine::GameObject* volume = engine::GameObject::Create("PostProcess");
  volume->transform()->SetParent(root->transform(), false);
  controller->postProcess = volume->AddComponent<engine::Volume>();
  controller->renderPipelines = PipelineAssets();

  // The menu toggles only the panel object, so the group has to be ready beforehand. While the
  // panel is inactive, an interactable group alone does not make a change count as the player's.
  if (shownByMenu) {
    group->SetAlpha(1.0F);
    group->SetInteractable(true);
    group->SetBlocksRaycasts(true);
  } else {
    // With the group off as well, activating the panel object alone would not bring up a usable
    // screen.
    group->SetAlpha(0.0F);
    group->SetInteractable(false);
    group->SetBlocksRaycasts(false);
    // Bound in this branch only: in the menu it would call StatusSettings(false) alongside the
    // menu's own listener.
    close->onClick.AddPersistentListener(
        controller, "StatusSettings",
        [ref = b.ref] {
          if (SettingsController* s = ref.Get()) s->StatusSettings(false);
        },
        false);
  }
  // Done for both kinds of screen, once the whole tree is in place. The returned pointers are
  // plain views of scene objects and pass no ownership.
  panel->gameObject()->SetActive(false);
  return {controller, panel->gameObject(), close};
}

}  // namespace

void SettingsSceneObjects::InstallGraphicsLevels() {
  // A reference to the shared quality data, so the assignments below take effect in place.
  engine::QualityData& quality = engine::QualitySettings::Data();
  quality.names = {"Low", "Medium", "High", "Ultra"};
  // Emptied first so that a repeated call rebuilds the list instead of appending four more
  // entries.
  quality.renderPipelines.clear();
  // Results are added unchecked, unlike in PipelineAssets, which keeps each position equal to its
  // level even if an asset is null.
  for (std::string_view path : PipelinePaths)
    quality.renderPipelines.push_back(engine::Resources::Load<engine::RenderPipelineAsset>(path));
  // Pulls a level beyond the list back to the last one: with a count of 4, level 5 becomes 3,
  // while level 2 stays.
  if (quality.level >= engine::QualitySettings::count()) quality.level = engine::QualitySettings::count() - 1;
}

// The camera comes first, so its CameraDist exists before the controller that raises view
// distances does.
SettingsScreen SettingsSceneObjects::AddTo(engine::Transform* parent) {
  AddMenuCamera();
  return Build(parent, true);
}

// Unlike AddTo, this leaves the scene's camera untouched.
SettingsScreen SettingsSceneObjects::AddHidden(engine::Transform* parent) { return Build(parent, false); }

CameraDist* SettingsSceneObjects::AddMenuCamera() {
  engine::Camera* camera = engine::Camera::main();
  if (camera == nullptr) {
    engine::GameObject* object = engine::GameObject::Create("MenuCamera");
    // The tag is what lets Camera::main() find this camera, so a later call reuses it instead of
    // creating another.
    object->SetTag(engine::Camera::kMainCameraTag);
    camera = object->AddComponent<engine::Camera>();
    object->AddComponent<engine::UniversalAdditionalCameraData>();
  }
  // Makes repeated calls harmless: a camera that already has the component keeps it, and no second
  // one is added to listen for the same event.
  if (auto* existing = camera->GetComponent<CameraDist>()) return existing;
  auto* dist = camera->gameObject()->AddComponent<CameraDist>();
  dist->cameraTarget = camera;
  return dist;
}

}  // namespace tarn
