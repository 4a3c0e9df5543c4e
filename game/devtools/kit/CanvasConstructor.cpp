/*
 * Makes user interface widgets in code, without prefabs. AddObject is the base: it creates an
 * object with a RectTransform, sets the layer and parents it, and the other builders add
 * components and child texts on top. Captions go through AddText, which gives them a common font,
 * colour and alignment. The pieces are returned as plain pointers, owned by the scene objects they
 * belong to. The one state kept between calls is the font, looked up on first use.
 */
#include "game/devtools/kit/CanvasConstructor.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace tarn {

namespace {

using engine::Color;
using engine::ui::RectTransform;

// Turns byte channels into the 0 to 1 range with full opacity; 190 becomes about 0.745.
constexpr Color FromBytes(float r, float g, float b) { return {r / 255.0F, g / 255.0F, b / 255.0F, 1.0F}; }
constexpr Color kWidgetColour = FromBytes(190.0F, 200.0F, 200.0F);
constexpr Color kFlagOnColour = FromBytes(150.0F, 220.0F, 160.0F);
constexpr Color kFlagOffColour = FromBytes(215.0F, 160.0F, 160.0F);

// The flag is separate from the font because null is a valid outcome: without it a failed lookup
// would be repeated for every text.
struct KitFont {
  engine::ui::FontPtr font;
  bool looked = false;
};

// Anchors on the parent's corners with no size delta make the rectangle equal to its parent, and
// it follows when the parent is resized.
void Stretch(RectTransform* rect) {
  rect->SetAnchorMin({0.0F, 0.0F});
  rect->SetAnchorMax({1.0F, 1.0F});
  rect->SetAnchoredPosition({0.0F, 0.0F});
  rect->SetSizeDelta({0.0F, 0.0F});
}

// A kit text filling `parent`.
engine::ui::Text* FillingText(RectTransform* parent, std::string label) {
  engine::ui::Text* text = CanvasConstructor::AddText(parent, {0.0F, 0.0F}, {1.0F, 1.0F}, 0.0F);
  text->SetText(std::move(label));
  return text;
}

}  // namespace

// Shows the state by side as well as colour, then tells the listeners. The flag is moved first, so
// a listener sees the toggle already redrawn. Without a background image just the event is sent.
void CanvasConstructor::ChangeToggle::OnChange(bool isOn) {
  if (_background != nullptr) {
    RectTransform* flag = _background->rectTransform();
    // The flag has no size of its own, so the anchors give it half the toggle: on a toggle 300
    // units wide it covers 0 to 150 when on and 150 to 300 when off.
    flag->SetAnchorMin(isOn ? glm::vec2(0.0F, 0.0F) : glm::vec2(0.5F, 0.0F));
    flag->SetAnchorMax(isOn ? glm::vec2(0.5F, 1.0F) : glm::vec2(1.0F, 1.0F));
    _background->SetColor(isOn ? kFlagOnColour : kFlagOffColour);
  }
  OnChangeEvent.Invoke(*this, isOn);
}

// Makes a root object that fills the parent. RootObject is a plain pointer, so whoever destroys
// the object has to clear it.
CanvasConstructor::CanvasConstructor(std::string name, RectTransform* parent) {
  Created made = AddObject(std::move(name), parent);
  RootObject = made.object;
  Root = made.rect;
  Stretch(Root);
}

engine::ui::FontPtr CanvasConstructor::defaultFont() {
  KitFont& state = engine::Statics<KitFont>();
  if (!state.looked) {
    // Set before the lookup, so a failure counts as the answer too and later calls return null
    // without trying again.
    state.looked = true;
    try {
      state.font = engine::ui::Font::GetBuiltinResource("Arial.ttf");
    } catch (const std::exception&) {
      try {
        state.font = engine::ui::Font::GetBuiltinResource("LegacyRuntime.ttf");
      } catch (const std::exception&) {
        state.font = nullptr;  // texts keep the engine's default font
      }
    }
  }
  return state.font;
}

// With a null parent the object is left at the root. Otherwise it joins the parent with its local
// placement unchanged.
CanvasConstructor::Created CanvasConstructor::AddObject(std::string name, RectTransform* parent) {
  engine::GameObject* object = engine::ui::CreateUIObject(std::move(name));
  object->SetLayer(layer());
  if (parent != nullptr) object->transform()->SetParent(parent->transform(), false);
  return {object, object->GetComponent<RectTransform>()};
}

// The size delta is added to the span of the anchors. Anchors at 0.2 and 0.8 in a parent 1000
// units wide give 600 with a delta of 0, and 620 with a delta of 20.
CanvasConstructor::Created CanvasConstructor::AddObject(std::string name, RectTransform* parent,
                                                        glm::vec2 anchorMin, glm::vec2 anchorMax,
                                                        glm::vec2 anchoredPosition, glm::vec2 sizeDelta,
                                                        glm::vec2 pivot) {
  Created made = AddObject(std::move(name), parent);
  made.rect->SetAnchorMin(anchorMin);
  made.rect->SetAnchorMax(anchorMax);
  made.rect->SetPivot(pivot);
  made.rect->SetAnchoredPosition(anchoredPosition);
  made.rect->SetSizeDelta(sizeDelta);
  return made;
}

RectTransform* CanvasConstructor::CreateSimpleCanvas() {
  auto [canvas, rect] = CreateCanvas("SimpleCanvas", engine::ui::RenderMode::ScreenSpaceOverlay);
  // A negative order draws it beneath overlay canvases with a higher one.
  canvas->SetSortingOrder(-500);
  if (auto* scaler = canvas->gameObject()->GetComponent<engine::ui::CanvasScaler>())
    scaler->SetReferenceResolution({700.0F, 700.0F});
  return rect;
}

RectTransform* CanvasConstructor::AddHorizontal(RectTransform* parent) {
  Created made = AddObject("Horizontal", parent);
  auto* layout = made.object->AddComponent<engine::ui::HorizontalLayoutGroup>();
  layout->SetSpacing(10.0F);
  layout->SetPadding({5, 5, 5, 5});
  return made.rect;
}

// A strip across the parent's full width, with positionY counted downwards from the parent's top.
// The y axis points up, hence the minus sign: a height of 40 at 60 covers units 60 to 100 below
// the top.
RectTransform* CanvasConstructor::AddHorizontal(RectTransform* parent, float height, float positionY) {
  RectTransform* rect = AddHorizontal(parent);
  rect->SetPivot({0.5F, 1.0F});
  rect->SetAnchorMin({0.0F, 1.0F});
  rect->SetAnchorMax({1.0F, 1.0F});
  rect->SetAnchoredPosition({0.0F, -positionY});
  rect->SetSizeDelta({0.0F, height});
  return rect;
}

RectTransform* CanvasConstructor::AddVertical(RectTransform* parent) {
  Created made = AddObject("Vertical", parent);
  made.object->AddComponent<engine::ui::VerticalLayoutGroup>();
  return made.rect;
}

// The height is added to what the anchors span. Anchors from corner to corner with height 0 fill
// the parent, while anchors at the same y make a text exactly that high.
engine::ui::Text* CanvasConstructor::AddText(RectTransform* parent, glm::vec2 anchorMin, glm::vec2 anchorMax,
                                             float height) {
  Created made = AddObject("Text", parent, anchorMin, anchorMax, {0.0F, 0.0F}, {0.0F, height}, {0.5F, 0.5F});
  auto* text = made.object->AddComponent<engine::ui::Text>();
  // The setter is skipped when no kit font was found, which leaves the text with the engine's own.
  if (engine::ui::FontPtr font = defaultFont()) text->SetFont(std::move(font));
  text->SetResizeTextForBestFit(true);
  text->SetColor(Color::black());
  text->SetAlignment(engine::ui::TextAnchor::MiddleCenter);
  // Texts take no taps: a tap on a caption is its control's, and a label over the game's
  // screens must not cover them.
  text->SetRaycastTarget(false);
  return text;
}

// The other overload centres the pivot; here it moves to the top edge, so positionY is the
// distance from the parent's top to the text's top.
engine::ui::Text* CanvasConstructor::AddText(std::string label, RectTransform* parent, float height,
                                             float positionY) {
  engine::ui::Text* text = AddText(parent, {0.0F, 1.0F}, {1.0F, 1.0F}, height);
  RectTransform* rect = text->rectTransform();
  rect->SetPivot({0.5F, 1.0F});
  rect->SetAnchoredPosition({0.0F, -positionY});
  rect->SetSizeDelta({0.0F, height});
  text->SetText(std::move(label));
  return text;
}

engine::ui::InputField* CanvasConstructor::AddInputField(RectTransform* parent) {
  Created made = AddObject("InputField", parent);
  made.object->AddComponent<engine::ui::Image>();
  auto* field = made.object->AddComponent<engine::ui::InputField>();
  engine::ui::Text* text = FillingText(made.rect, "");
  // Typed text is shown as it is, so markup tags in it aren't interpreted.
  text->SetRichText(false);
  field->SetTextComponent(text);
  return field;
}

engine::ui::Button* CanvasConstructor::AddButton(RectTransform* parent, std::string label,
                                                 std::function<void()> onClick) {
  Created made = AddObject("Button", parent);
  auto* image = made.object->AddComponent<engine::ui::Image>();
  image->SetColor(kWidgetColour);
  auto* button = made.object->AddComponent<engine::ui::Button>();
  button->SetTargetGraphic(image);
  FillingText(made.rect, std::move(label));
  // An empty function adds no listener, so callers can leave it out and add their own later.
  if (onClick) button->onClick.AddListener(std::move(onClick));
  return button;
}

engine::ui::Toggle* CanvasConstructor::AddToggle(RectTransform* parent, std::string label, bool isOn,
                                                 std::function<void(ChangeToggle&, bool)> onChange) {
  Created made = AddObject("Toggle", parent);
  auto* image = made.object->AddComponent<engine::ui::Image>();
  image->SetColor(kWidgetColour);
  auto* toggle = made.object->AddComponent<engine::ui::Toggle>();
  toggle->SetTargetGraphic(image);
  Created flag = AddObject("Flag", made.rect);
  // No size of its own: OnChange places the flag through its anchors alone.
  flag.rect->SetSizeDelta({0.0F, 0.0F});
  auto* flagImage = flag.object->AddComponent<engine::ui::Image>();
  toggle->SetGraphic(flagImage);
  engine::ui::Text* text = FillingText(made.rect, std::move(label));
  // Sets the start value before any listener exists and without sending a change.
  toggle->SetIsOnWithoutNotify(isOn);
  // The change tie lives as long as the toggle's listener.
  auto change = std::make_shared<ChangeToggle>(flagImage, text, toggle);
  toggle->onValueChanged.AddListener([change](bool on) { change->OnChange(on); });
  // Called directly because the start value sent no change; it puts the flag on the right side.
  // The caller's handler is added after this, so it hears later changes but not the start value.
  change->OnChange(isOn);
  if (onChange) change->OnChangeEvent.Add(std::move(onChange));
  return toggle;
}

// Makes a vertical scroll list in which the view is its own viewport. The caller still has to
// place the view and put rows in the content, whose height is fixed here and doesn't grow with
// them.
CanvasConstructor::RectView CanvasConstructor::AddRectView(RectTransform* parent, float contentHeight) {
  Created view = AddObject("RectView", parent);
  view.rect->SetPivot({0.5F, 1.0F});
  auto* scroll = view.object->AddComponent<engine::ui::ScrollRect>();
  scroll->SetHorizontal(false);
  scroll->SetVertical(true);
  scroll->SetViewport(view.rect);
  auto* image = view.object->AddComponent<engine::ui::Image>();
  image->SetColor({0.8F, 0.8F, 0.8F, 0.3F});
  // Clips the rows to the view's image, so those scrolled past its edges aren't drawn.
  view.object->AddComponent<engine::ui::Mask>();
  // Hung from the view's top edge at full width, so the list starts at its first row.
  Created content = AddObject("Content", view.rect, {0.0F, 1.0F}, {1.0F, 1.0F}, {0.0F, 0.0F},
                              {0.0F, contentHeight}, {0.5F, 1.0F});
  scroll->SetContent(content.rect);
  return {content.rect, view.rect};
}

}  // namespace tarn
