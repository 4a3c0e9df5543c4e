// "DebugCanvas": the car physics editor's kit-built screen, wired as its scene would be.
// Closed, it shows only "OpenDebug"; open, a header of its buttons and a list of one row
// per value (name, editing widget, default label, and a slider's value label).

#include <string>
#include <string_view>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/devtools/carmenu/DebugCarMenu.h"
#include "game/devtools/kit/CanvasConstructor.h"

namespace tarn {

namespace {

using engine::ui::RectTransform;

// Over the game's screens, under "[Developer]"'s overlays and the hidden menu.
constexpr int kDebugCanvasOrder = 29500;
// Height of one row in canvas units. It also sets the step between rows and the height of the
// scrolled content, so the three stay in agreement when it changes.
constexpr float kRow = 50.0F;

// Chooses the editing widget of a row, and with it the map of the menu that receives the widget:
// fields, toggles or sliders.
enum class Widget { Field, Toggle, Slider };

// One line of the list. The views point at string literals and are copied into std::string
// wherever a name is handed on, so a row owns nothing.
struct Row {
  // Serves at once as the widget's object name, the text shown at the left of the row and the key
  // in the menu's map. Renaming it here changes all three.
  std::string_view widget;
  // Object name and key of the label for the default value. It is spelled out because it can't be
  // derived from the widget: "carMass" goes with "default_CarMass", and "clutchInertiaSlider" with
  // "default_clutchInertia".
  std::string_view defaultLabel;
  Widget kind;
  // The range is read for sliders alone. A slider row that gives no numbers, such as
  // "ABSIntensity", runs from 0 to 1.
  float min = 0.0F;
  float max = 1.0F;
};

// The rows top to bottom; the gears follow the clutch.
constexpr Row kRows[] = {
    {"carMass", "default_CarMass", Widget::Field},
    {"minEngineRPM", "default_minEngineRPM", Widget::Field},
    {"maxEngineRPM", "default_maxEngineRPM", Widget::Field},
    {"autoCreateNMCurve", "default_autoCreateNMCurve", Widget::Toggle},
    {"maxTorqueAtRPM", "default_maxTorqueAtRPM", Widget::Field},
    {"maximumTorqueAsNM", "default_maximumTorqueAsNM", Widget::Field},
    {"turboCharged", "default_turboCharged", Widget::Toggle},
    {"maxTurboChargedPSIText", "default_MaxTurboChargedPSIText", Widget::Field},
    {"turboChargedCoefficientText", "default_TurboChargedCoefficientText", Widget::Field},
    {"automaticClutch", "default_automaticClutch", Widget::Toggle},
    {"clutchInertiaSlider", "default_clutchInertia", Widget::Slider, 0.0F, 1.0F},
    {"engageRPM", "default_engageRPM", Widget::Field},
    {"GearsCount", "default_GearsCount", Widget::Field},
    {"_1", "default_1", Widget::Field},
    {"_2", "default_2", Widget::Field},
    {"_3", "default_3", Widget::Field},
    {"_4", "default_4", Widget::Field},
    {"_5", "default_5", Widget::Field},
    {"_6", "default_6", Widget::Field},
    {"_7", "default_7", Widget::Field},
    {"_8", "default_8", Widget::Field},
    {"shiftUpRPM", "default_shiftUpRPM", Widget::Field},
    {"shiftDownRPM", "default_shiftDownRPM", Widget::Field},
    {"finalDriveRatio", "default_finalDriveRatio", Widget::Field},
    {"FrontisSteer", "default_FrontisSteer", Widget::Toggle},
    {"FrontmaxSteerAngle", "default_FrontmaxSteerAngle", Widget::Field},
    {"FrontsteerSpeed", "default_FrontsteerSpeed", Widget::Slider, 0.0F, 3.0F},
    {"FrontsteerMultiplier", "default_FrontsteerMultiplier", Widget::Slider, 0.0F, 2.0F},
    {"FrontisBrake", "default_FrontisBrake", Widget::Toggle},
    {"FrontmaxBrakeTorque", "default_FrontmaxBrakeTorque", Widget::Field},
    {"FrontbrakeMultiplier", "default_FrontbrakeMultiplier", Widget::Slider, 0.0F, 2.0F},
    {"FrontisHandbrake", "default_FrontisHandbrake", Widget::Toggle},
    {"FronthandbrakeMultiplier", "default_FronthandbrakeMultiplier", Widget::Slider, 0.0F, 2.0F},
    {"RearisSteer", "default_RearisSteer", Widget::Toggle},
    {"RearmaxSteerAngle", "default_RearmaxSteerAngle", Widget::Field},
    {"RearsteerSpeed", "default_RearsteerSpeed", Widget::Slider, 0.0F, 3.0F},
    {"RearsteerMultiplier", "default_RearsteerMultiplier", Widget::Slider, 0.0F, 2.0F},
    {"RearisBrake", "default_RearisBrake", Widget::Toggle},
    {"RearmaxBrakeTorque", "default_RearmaxBrakeTorque", Widget::Field},
    {"RearbrakeMultiplier", "default_RearbrakeMultiplier", Widget::Slider, 0.0F, 2.0F},
    {"RearisHandbrake", "default_RearisHandbrake", Widget::Toggle},
    {"RearhandbrakeMultiplier", "default_RearhandbrakeMultiplier", Widget::Slider, 0.0F, 2.0F},
    {"ABS", "default_ABS", Widget::Toggle},
    {"ABSIntensity", "default_ABSIntensity", Widget::Slider},
    {"engageABSThreshold", "default_engageABSThreshold", Widget::Slider},
    {"ESP", "default_ESP", Widget::Toggle},
    {"ESPIntensity", "default_ESPIntensity", Widget::Slider},
    {"engageESPThreshold", "default_engageESPThreshold", Widget::Slider},
    {"TCS", "default_TCS", Widget::Toggle},
    {"TCSIntensity", "default_TCSIntensity", Widget::Slider},
    {"engageTCSThreshold", "default_engageTCSThreshold", Widget::Slider},
    {"steeringHelper", "default_steeringHelper", Widget::Toggle},
    {"steerHelperStrength", "default_steerHelperStrength", Widget::Slider},
    {"tractionHelper", "default_tractionHelper", Widget::Toggle},
    {"tractionHelperStrength", "default_tractionHelperStrength", Widget::Slider},
    {"angularDragHelper", "default_angularDragHelper", Widget::Toggle},
    {"angularDragHelperStrength", "default_angularDragHelperStrength", Widget::Slider},
    {"turnHelper", "default_turnHelper", Widget::Toggle},
    {"turnHelperStrength", "default_turnHelperStrength", Widget::Slider},
};

// Pins the rectangle to one point of its parent. Both anchors and the pivot share that point, so
// the size is absolute and a zero position puts the matching corner or edge flush with the
// parent's. An anchor of (0, 0) with size 120 x 44 fills the 120 x 44 units at the bottom left.
void Place(RectTransform* rect, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
  rect->SetAnchorMin(anchor);
  rect->SetAnchorMax(anchor);
  rect->SetPivot(anchor);
  rect->SetAnchoredPosition(position);
  rect->SetSizeDelta(size);
}

// The kit calls every button's object "Button", so the object is renamed after it is made. The
// caption is separate from the name, and no click listener is passed: the caller adds its own.
engine::ui::Button* NamedButton(RectTransform* parent, std::string name, std::string label) {
  engine::ui::Button* button = CanvasConstructor::AddButton(parent, std::move(label));
  button->gameObject()->SetName(std::move(name));
  return button;
}

// A kit text stretched over its parent and renamed. The kit's texts are black, which would be hard
// to read on the panel's dark background, so the colour is set to white.
engine::ui::Text* NamedText(RectTransform* parent, std::string name, std::string text) {
  engine::ui::Text* label = CanvasConstructor::AddText(parent, {0.0F, 0.0F}, {1.0F, 1.0F}, 0.0F);
  label->gameObject()->SetName(std::move(name));
  label->SetText(std::move(text));
  label->SetColor(engine::Color::white());
  label->SetRaycastTarget(false);
  return label;
}

// Builds a slider from a background image and a handle, in the kit's widget colour. The range
// comes from the row; the value isn't set here.
engine::ui::Slider* AddSlider(RectTransform* parent, std::string name, float min, float max) {
  CanvasConstructor::Created made = CanvasConstructor::AddObject(std::move(name), parent);
  auto* image = made.object->AddComponent<engine::ui::Image>();
  image->SetColor({190.0F / 255.0F, 200.0F / 255.0F, 200.0F / 255.0F, 1.0F});
  auto* slider = made.object->AddComponent<engine::ui::Slider>();
  slider->SetTargetGraphic(image);
  slider->SetMinValue(min);
  slider->SetMaxValue(max);
  CanvasConstructor::Created handle = CanvasConstructor::AddObject("Handle", made.rect);
  // The handle is 20 units wider than its anchors span and adds nothing to their height.
  handle.rect->SetSizeDelta({20.0F, 0.0F});
  handle.object->AddComponent<engine::ui::Image>();
  slider->SetHandleRect(handle.rect);
  return slider;
}

}  // namespace

// Builds the whole screen under one object and fills the menu's members as it goes. The tables
// above decide the rows, so a new value needs a row in kRows and no change here. The result
// belongs to the scene object, not to the caller.
DebugCarMenu* DebugCarMenu::Create(engine::GameObject* parent) {
  engine::GameObject* object = engine::GameObject::Create("DebugCarMenu");
  // Inactive while its widgets are set, so it wakes with them in place.
  object->SetActive(false);
  // With no parent the object stays at the root. Passing false keeps its local placement instead
  // of its world placement.
  if (parent != nullptr) object->transform()->SetParent(parent->transform(), false);
  auto* menu = object->AddComponent<DebugCarMenu>();

  auto [canvas, canvasRect] =
      CanvasConstructor::CreateCanvas("DebugCanvas", engine::ui::RenderMode::ScreenSpaceOverlay);
  // 29500 lies between the developer canvas at 29000 and the hidden menu's root canvas at 30000.
  canvas->SetSortingOrder(kDebugCanvasOrder);
  if (auto* scaler = canvas->gameObject()->GetComponent<engine::ui::CanvasScaler>())
    scaler->SetReferenceResolution({1920.0F, 1080.0F});
  canvasRect->transform()->SetParent(object->transform(), false);
  menu->DebugCanvas = canvas;

  // Sits on the canvas and not in the panel, so it can still be shown while the panel is inactive.
  engine::ui::Button* open = NamedButton(canvasRect, "OpenDebug", "Debug");
  Place(open->rectTransform(), {0.0F, 0.0F}, {0.0F, 0.0F}, {120.0F, 44.0F});
  menu->OpenDebug = open;

  // Covers the left 45% of the canvas at full height. The size delta is zero, so the anchors alone
  // give the size: 864 x 1080 units on a 1920 x 1080 canvas. This area includes the corner where
  // "OpenDebug" sits.
  CanvasConstructor::Created panel = CanvasConstructor::AddObject(
      "MainPanel", canvasRect, {0.0F, 0.0F}, {0.45F, 1.0F}, {0.0F, 0.0F}, {0.0F, 0.0F}, {0.0F, 0.5F});
  panel.object->AddComponent<engine::ui::Image>()->SetColor({0.1F, 0.1F, 0.1F, 0.85F});
  menu->MainPanel = panel.object;

  RectTransform* header = CanvasConstructor::AddHorizontal(panel.rect, 60.0F, 0.0F);
  menu->CloseDebug = NamedButton(header, "CloseDebug", "Close");
  menu->RefreshCarSettingsButton = NamedButton(header, "RefreshCarSettingsButton", "Refresh");
  menu->SaveCarSettings = NamedButton(header, "SaveCarSettings", "Save");
  menu->LoadCarSettings = NamedButton(header, "LoadCarSettings", "Load");
  // Starts on, to match the list, which is active when built. Despite its object name it hides the
  // list and leaves the panel and its header in place.
  engine::ui::Toggle* values = CanvasConstructor::AddToggle(header, "Values", true, {});
  values->gameObject()->SetName("ShowHideMainPanel");
  menu->ShowHideMainPanel = values;

  RectTransform* names = CanvasConstructor::AddHorizontal(panel.rect, 40.0F, 60.0F);
  menu->SelectedCarName = NamedText(names, "SelectedCarName", "");
  menu->pathText = NamedText(names, "pathText", "");

  // The content must be as tall as its rows together, or the last ones can't be scrolled to: 59
  // rows of 50 units make 2950.
  const CanvasConstructor::RectView list =
      CanvasConstructor::AddRectView(panel.rect, kRow * static_cast<float>(std::size(kRows)));
  list.view->SetAnchorMin({0.0F, 0.0F});
  list.view->SetAnchorMax({1.0F, 1.0F});
  // The view's pivot is at its top edge, so moving it down by 100 and making it 100 shorter than
  // the panel clears the two lines above and keeps its bottom on the panel's bottom. In a panel
  // 1080 units high the list is 980 high.
  list.view->SetAnchoredPosition({0.0F, -100.0F});
  list.view->SetSizeDelta({0.0F, -100.0F});
  // Distance of the next row from the top of the content. The first row is at 0, the second at 50
  // and the last at 2900, ending at 2950.
  float y = 0.0F;
  for (const Row& row : kRows) {
    RectTransform* line = CanvasConstructor::AddHorizontal(list.content, kRow, y);
    // The suffix keeps the row's object name apart from the widget's own: "carMassRow" holds
    // "carMass".
    line->gameObject()->SetName(std::string(row.widget) + "Row");
    y += kRow;
    NamedText(line, "Name", std::string(row.widget));
    switch (row.kind) {
      case Widget::Field: {
        engine::ui::InputField* field = CanvasConstructor::AddInputField(line);
        field->gameObject()->SetName(std::string(row.widget));
        // The gear count is reachable in two ways, by its own member and, like the other fields,
        // by its key in the map below.
        if (row.widget == "GearsCount") {
          menu->GearsCount = field;
        }
        menu->fields.emplace(std::string(row.widget), field);
        break;
      }
      case Widget::Toggle: {
        // Starts off with no change handler; the kit still draws the flag for the off state.
        engine::ui::Toggle* toggle = CanvasConstructor::AddToggle(line, std::string(row.widget), false, {});
        toggle->gameObject()->SetName(std::string(row.widget));
        menu->toggles.emplace(std::string(row.widget), toggle);
        break;
      }
      case Widget::Slider: {
        engine::ui::Slider* slider = AddSlider(line, std::string(row.widget), row.min, row.max);
        menu->sliders.emplace(std::string(row.widget), slider);
        // The value label is the widget's name with "Text" added, so "ABSIntensity" gives
        // "ABSIntensityText". The clutch slider is the exception: its label is "clutchInertia",
        // not "clutchInertiaSliderText".
        const std::string valueLabel = row.widget == "clutchInertiaSlider" ? std::string("clutchInertia")
                                                                           : std::string(row.widget) + "Text";
        menu->labels.emplace(valueLabel, NamedText(line, valueLabel, ""));
        break;
      }
    }
    // Every row gets this label last, at the right end, whatever its widget. It starts empty and
    // shares the map with the value labels, where the "default_" prefix keeps the two kinds of key
    // apart.
    menu->labels.emplace(std::string(row.defaultLabel), NamedText(line, std::string(row.defaultLabel), ""));
  }

  // The scene's wiring: open and close the panel, show or hide its list of values.
  const engine::Ref<engine::GameObject> panelRef(panel.object);
  const engine::Ref<engine::GameObject> listRef(list.view->gameObject());
  const engine::Ref<engine::ui::Button> openRef(open);
  // The listeners hold refs and test what Get() returns, so a part that is gone is skipped.
  // Opening and closing are mirror images: either the panel or "OpenDebug" is active, not both.
  open->onClick.AddListener([panelRef, openRef] {
    if (engine::GameObject* p = panelRef.Get()) p->SetActive(true);
    if (engine::ui::Button* b = openRef.Get()) b->gameObject()->SetActive(false);
  });
  menu->CloseDebug.Get()->onClick.AddListener([panelRef, openRef] {
    if (engine::GameObject* p = panelRef.Get()) p->SetActive(false);
    if (engine::ui::Button* b = openRef.Get()) b->gameObject()->SetActive(true);
  });
  values->onValueChanged.AddListener([listRef](bool on) {
    if (engine::GameObject* l = listRef.Get()) l->SetActive(on);
  });
  // The panel is closed before the root object goes active, so the screen comes up with
  // "OpenDebug" alone.
  panel.object->SetActive(false);
  object->SetActive(true);
  return menu;
}

}  // namespace tarn
