#pragma once

// The code-built interface kit of the developer screens: canvases, plain interface
// objects, texts, buttons, toggles, input fields, layout rows and scroll views, each with
// a fixed look. Every object it makes sits on the "UI" layer.

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Event.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"

namespace tarn::engine {
class GameObject;
}
namespace tarn::engine::ui {
class Button;
class Image;
class InputField;
class RectTransform;
class Text;
class Toggle;
}  // namespace tarn::engine::ui

namespace tarn {

class CanvasConstructor {
 public:
  // Ties a toggle to its flag image and label: on, the flag covers the left half in green;
  // off, the right half in red. OnChangeEvent follows every change.
  class ChangeToggle {
   public:
    ChangeToggle(engine::ui::Image* background, engine::ui::Text* label, engine::ui::Toggle* toggle)
        : _background(background), _label(label), _toggle(toggle) {}

    void OnChange(bool isOn);

    engine::Event<ChangeToggle&, bool> OnChangeEvent;

    engine::ui::Image* _background;
    engine::ui::Text* _label;
    engine::ui::Toggle* _toggle;
  };

  struct Created {
    engine::GameObject* object = nullptr;
    engine::ui::RectTransform* rect = nullptr;
  };
  struct RectView {
    engine::ui::RectTransform* content = nullptr;
    engine::ui::RectTransform* view = nullptr;
  };

  // An object named `name` under `parent`, stretched over it.
  CanvasConstructor(std::string name, engine::ui::RectTransform* parent);

  engine::GameObject* RootObject = nullptr;
  engine::ui::RectTransform* Root = nullptr;

  // The number of the "UI" layer, looked up once per application.
  static int layer();
  // The font of every kit text: the built-in "Arial.ttf", else the newer default font.
  static engine::ui::FontPtr defaultFont();

  static Created AddObject(std::string name, engine::ui::RectTransform* parent);
  static Created AddObject(std::string name, engine::ui::RectTransform* parent, glm::vec2 anchorMin,
                           glm::vec2 anchorMax, glm::vec2 anchoredPosition, glm::vec2 sizeDelta,
                           glm::vec2 pivot);

  static std::pair<engine::ui::Canvas*, engine::ui::RectTransform*> CreateCanvas(std::string name,
                                                                                 engine::ui::RenderMode mode);
  static engine::ui::RectTransform* CreateCanvas(std::string name, engine::ui::RenderMode mode,
                                                 int sortingOrder);
  // "SimpleCanvas": an overlay at sorting order -500 on a 700 x 700 reference.
  static engine::ui::RectTransform* CreateSimpleCanvas();

  // A row: spacing 10, an inner margin of 5.
  static engine::ui::RectTransform* AddHorizontal(engine::ui::RectTransform* parent);
  // The same, pinned to the parent's top edge `positionY` down, `height` high.
  static engine::ui::RectTransform* AddHorizontal(engine::ui::RectTransform* parent, float height,
                                                  float positionY);
  static engine::ui::RectTransform* AddVertical(engine::ui::RectTransform* parent);

  // A best-fit black text centred both ways.
  static engine::ui::Text* AddText(engine::ui::RectTransform* parent, glm::vec2 anchorMin,
                                   glm::vec2 anchorMax, float height);
  // The same across the parent's top, `positionY` down.
  static engine::ui::Text* AddText(std::string label, engine::ui::RectTransform* parent, float height,
                                   float positionY);

  static engine::ui::InputField* AddInputField(engine::ui::RectTransform* parent);
  static engine::ui::Button* AddButton(engine::ui::RectTransform* parent, std::string label,
                                       std::function<void()> onClick = {});
  // The caller's onChange hears changes after the toggle was made, not its initial state.
  static engine::ui::Toggle* AddToggle(engine::ui::RectTransform* parent, std::string label, bool isOn,
                                       std::function<void(ChangeToggle&, bool)> onChange);
  // A vertical scroll view: the view is its own viewport; the content is `contentHeight` high.
  static RectView AddRectView(engine::ui::RectTransform* parent, float contentHeight);
};

}  // namespace tarn
