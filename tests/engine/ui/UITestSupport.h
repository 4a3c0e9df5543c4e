/*
 * Gives UI tests a screen of known size and short builders for canvases, images, labels and
 * buttons. Place does the shared work for the last three: it adds a child rectangle under the
 * parent's object and sets its size and position, and the builder then adds its component. A
 * parent can be any component whose object has a RectTransform. The fixture keeps no list of what
 * it builds, so a test holds on to the pointers it needs.
 */
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/device/Device.h"
#include "engine/ui/UI.h"
#include "tarn_test/AppFixture.h"

namespace tarn::test {

// A 1920 x 1080 screen, overlay canvases with a raycaster and builders for the
// usual pieces. Positions are relative to the parent's centre unless said.
class UIFixture : public AppFixture {
 protected:
  // Runs before the member initialisers of derived fixtures, so a canvas made in one of those
  // already sees this resolution.
  UIFixture() { engine::Screen::SetResolution(1920, 1080, true); }

  engine::ui::Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0) {
    engine::GameObject* go = engine::ui::CreateUIObject(name);
    auto* canvas = go->AddComponent<engine::ui::Canvas>();
    canvas->SetSortingOrder(sortingOrder);
    go->AddComponent<engine::ui::GraphicRaycaster>();
    return canvas;
  }

  // The component must not be null; the result is handed on without a check.
  static engine::ui::RectTransform* RectOf(engine::Component* c) {
    return c->gameObject()->GetComponent<engine::ui::RectTransform>();
  }

  // A child rectangle anchored at the parent's centre.
  static engine::ui::RectTransform* Place(engine::Component* parent, const std::string& name,
                                          glm::vec2 position, glm::vec2 size) {
    engine::ui::RectTransform* rt = engine::ui::AddUIChild(RectOf(parent), name);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(position);
    return rt;
  }

  static engine::ui::Image* MakeImage(engine::Component* parent, const std::string& name, glm::vec2 position,
                                      glm::vec2 size, const std::string& sprite = "") {
    auto* image = Place(parent, name, position, size)->gameObject()->AddComponent<engine::ui::Image>();
    // Without a sprite name the image stays bare, which the screen listing tests use for images
    // that must not get a line.
    if (!sprite.empty()) image->SetSprite(engine::Sprite::Create(sprite, size.x, size.y));
    return image;
  }

  static engine::ui::TextLabel* MakeLabel(engine::Component* parent, const std::string& name,
                                          const std::string& text, glm::vec2 position = {0, 0},
                                          glm::vec2 size = {300, 50}) {
    auto* label = Place(parent, name, position, size)->gameObject()->AddComponent<engine::ui::TextLabel>();
    label->SetText(text);
    return label;
  }

  // A button with a background image and, when given, a label filling it.
  static engine::ui::Button* MakeButton(engine::Component* parent, const std::string& name,
                                        glm::vec2 position, glm::vec2 size, const std::string& label = "") {
    engine::ui::Image* bg = MakeImage(parent, name, position, size, "button");
    auto* button = bg->gameObject()->AddComponent<engine::ui::Button>();
    button->SetTargetGraphic(bg);
    // The label is a child of the background and has the same size, so it moves and hides with the
    // button.
    if (!label.empty()) MakeLabel(bg, name + "Label", label, {0, 0}, size);
    return button;
  }

  engine::ui::EventSystem* MakeEventSystem() {
    return engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
  }

  // Names of everything under a screen point, top-most first.
  std::vector<std::string> HitNames(glm::vec2 screenPoint) {
    // An event system made here stays current for the rest of the test, and later calls reuse it.
    engine::ui::EventSystem* es = engine::ui::EventSystem::current();
    if (es == nullptr) es = MakeEventSystem();
    std::vector<std::string> names;
    for (const auto& hit : es->RaycastAll(screenPoint)) names.push_back(hit.gameObject->name());
    return names;
  }

  // Half of 1920 x 1080: where a widget placed at {0, 0} on a canvas is tapped.
  static constexpr glm::vec2 kCentre{960.0F, 540.0F};
};

}  // namespace tarn::test
