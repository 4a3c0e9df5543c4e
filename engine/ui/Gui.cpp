#include "engine/ui/Gui.h"

#include "engine/core/Application.h"

namespace tarn::engine::ui {

namespace {
struct GuiStub {
  GuiSkin skin;
  std::vector<GuiItem> items;
  bool changed = false;
};
GuiStub& S() { return Statics<GuiStub>(); }
}  // namespace

Rect GuiItem::VisibleRect() const { return rect; }
std::string_view GuiItem::KindName() const { return "Label"; }

// pending: the pass's layout, drawing and pointer handling replace these bodies.
GuiSkin& Gui::skin() { return S().skin; }
bool Gui::changed() { return S().changed; }
void Gui::SetChanged(bool value) { S().changed = value; }
bool Gui::IsLayoutPass() { return false; }
void Gui::Box(const Rect& /*position*/, std::string_view /*text*/) {}
void Gui::Box(const Rect& /*position*/, std::string_view /*text*/, const GuiStyle& /*style*/) {}
void Gui::Label(const Rect& /*position*/, std::string_view /*text*/) {}
void Gui::Label(const Rect& /*position*/, std::string_view /*text*/, const GuiStyle& /*style*/) {}
bool Gui::Button(const Rect& /*position*/, std::string_view /*text*/) { return false; }
bool Gui::Button(const Rect& /*position*/, std::string_view /*text*/, const GuiStyle& /*style*/) {
  return false;
}
bool Gui::Toggle(const Rect& /*position*/, bool value, std::string_view /*text*/) { return value; }
bool Gui::Toggle(const Rect& /*position*/, bool value, std::string_view /*text*/, const GuiStyle& /*style*/) {
  return value;
}
float Gui::HorizontalSlider(const Rect& /*position*/, float value, float /*leftValue*/,
                            float /*rightValue*/) {
  return value;
}
glm::vec2 Gui::BeginScrollView(const Rect& /*position*/, glm::vec2 scrollPosition, const Rect& /*viewRect*/) {
  return scrollPosition;
}
void Gui::EndScrollView() {}
Rect Gui::Window(int id, const Rect& clientRect, const WindowFunction& func, std::string_view /*text*/) {
  if (func) func(id);
  return clientRect;
}
void Gui::DragWindow() {}
void Gui::DragWindow(const Rect& /*position*/) {}
const std::vector<GuiItem>& Gui::DrawnItems() { return S().items; }
const GuiItem* Gui::ItemAt(glm::vec2 /*point*/) { return nullptr; }

void GuiLayout::Box(std::string_view /*text*/, GuiLayoutOptions /*options*/) {}
void GuiLayout::Box(std::string_view /*text*/, const GuiStyle& /*style*/, GuiLayoutOptions /*options*/) {}
void GuiLayout::Label(std::string_view /*text*/, GuiLayoutOptions /*options*/) {}
void GuiLayout::Label(std::string_view /*text*/, const GuiStyle& /*style*/, GuiLayoutOptions /*options*/) {}
bool GuiLayout::Button(std::string_view /*text*/, GuiLayoutOptions /*options*/) { return false; }
bool GuiLayout::Button(std::string_view /*text*/, const GuiStyle& /*style*/, GuiLayoutOptions /*options*/) {
  return false;
}
bool GuiLayout::Toggle(bool value, std::string_view /*text*/, GuiLayoutOptions /*options*/) { return value; }
bool GuiLayout::Toggle(bool value, std::string_view /*text*/, const GuiStyle& /*style*/,
                       GuiLayoutOptions /*options*/) {
  return value;
}
float GuiLayout::HorizontalSlider(float value, float /*leftValue*/, float /*rightValue*/,
                                  GuiLayoutOptions /*options*/) {
  return value;
}
void GuiLayout::Space(float /*pixels*/) {}
void GuiLayout::FlexibleSpace() {}
void GuiLayout::BeginHorizontal(GuiLayoutOptions /*options*/) {}
void GuiLayout::BeginHorizontal(const GuiStyle& /*style*/, GuiLayoutOptions /*options*/) {}
void GuiLayout::EndHorizontal() {}
void GuiLayout::BeginVertical(GuiLayoutOptions /*options*/) {}
void GuiLayout::BeginVertical(const GuiStyle& /*style*/, GuiLayoutOptions /*options*/) {}
void GuiLayout::EndVertical() {}
glm::vec2 GuiLayout::BeginScrollView(glm::vec2 scrollPosition, GuiLayoutOptions /*options*/) {
  return scrollPosition;
}
void GuiLayout::EndScrollView() {}
Rect GuiLayout::Window(int id, const Rect& screenRect, const Gui::WindowFunction& func, std::string_view text,
                       GuiLayoutOptions /*options*/) {
  return Gui::Window(id, screenRect, func, text);
}

}  // namespace tarn::engine::ui
