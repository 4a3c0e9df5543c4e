#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/Sprite.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIBehaviour.h"

namespace tarn::engine::ui {

class Image;
class Selectable;

struct Navigation {
  // Horizontal and Vertical are bits of Automatic.
  enum class Mode { None = 0, Horizontal = 1, Vertical = 2, Automatic = 3, Explicit = 4 };
  Mode mode = Mode::Automatic;
  bool wrapAround = false;
  Ref<Selectable> selectOnUp;
  Ref<Selectable> selectOnDown;
  Ref<Selectable> selectOnLeft;
  Ref<Selectable> selectOnRight;
};

struct ColorBlock {
  Color normalColor = Color::white();
  Color highlightedColor{0.9607843F, 0.9607843F, 0.9607843F, 1.0F};
  Color pressedColor{0.78431374F, 0.78431374F, 0.78431374F, 1.0F};
  Color selectedColor{0.9607843F, 0.9607843F, 0.9607843F, 1.0F};
  Color disabledColor{0.78431374F, 0.78431374F, 0.78431374F, 0.5019608F};
  float colorMultiplier = 1.0F;
  float fadeDuration = 0.1F;
};

struct SpriteState {
  SpritePtr highlightedSprite;
  SpritePtr pressedSprite;
  SpritePtr selectedSprite;
  SpritePtr disabledSprite;
};

struct AnimationTriggers {
  std::string normalTrigger = "Normal";
  std::string highlightedTrigger = "Highlighted";
  std::string pressedTrigger = "Pressed";
  std::string selectedTrigger = "Selected";
  std::string disabledTrigger = "Disabled";
};

// A control the player can select, press and navigate between. It shows its state
// (normal, highlighted, pressed, selected, disabled) on its target graphic.
class Selectable : public UIBehaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public IMoveHandler {
 public:
  enum class Transition { None = 0, ColorTint = 1, SpriteSwap = 2, Animation = 3 };
  enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

  // The active and enabled selectables of the application, in the engine's order.
  static const std::vector<Selectable*>& allSelectablesArray();
  static int allSelectableCount();
  // Copies them into `out` (which keeps its size when large enough); returns the count.
  static int AllSelectablesNoAlloc(std::vector<Selectable*>& out);

  bool interactable() const { return interactable_; }
  // Turning a selected control off clears the selection.
  void SetInteractable(bool value);
  // Interactable, and no canvas group above stops interaction.
  virtual bool IsInteractable() const;

  Transition transition() const { return transition_; }
  void SetTransition(Transition transition);
  const ColorBlock& colors() const { return colors_; }
  void SetColors(const ColorBlock& colors);
  const SpriteState& spriteState() const { return spriteState_; }
  void SetSpriteState(const SpriteState& state);
  const AnimationTriggers& animationTriggers() const { return animationTriggers_; }
  void SetAnimationTriggers(const AnimationTriggers& triggers) { animationTriggers_ = triggers; }
  // The trigger an animated transition fired last (headless: recorded only).
  const std::string& lastAnimationTrigger() const { return lastAnimationTrigger_; }
  Graphic* targetGraphic() const { return targetGraphic_.Get(); }
  void SetTargetGraphic(Graphic* graphic);
  // The target graphic when it is an image.
  Image* image() const;
  void SetImage(Image* image);
  const Navigation& navigation() const { return navigation_; }
  void SetNavigation(const Navigation& navigation) { navigation_ = navigation; }

  SelectionState currentSelectionState() const;
  bool isPointerInside() const { return pointerInside_; }
  bool isPointerDown() const { return pointerDown_; }
  bool hasSelection() const { return hasSelection_; }

  // The best-placed interactable selectable in a world direction.
  Selectable* FindSelectable(glm::vec3 direction) const;
  virtual Selectable* FindSelectableOnLeft() const;
  virtual Selectable* FindSelectableOnRight() const;
  virtual Selectable* FindSelectableOnUp() const;
  virtual Selectable* FindSelectableOnDown() const;

  // Makes this the event system's selection.
  virtual void Select();

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnPointerEnter(PointerEventData& eventData) override;
  void OnPointerExit(PointerEventData& eventData) override;
  void OnSelect(BaseEventData& eventData) override;
  void OnDeselect(BaseEventData& eventData) override;
  void OnMove(AxisEventData& eventData) override;

  void OnEnable() override;
  void OnDisable() override;

  // Engine use: shows the current state when it changed (groups can change it
  // without telling the control).
  void RefreshTransition();

 protected:
  void Navigate(AxisEventData& eventData, Selectable* target);
  void DoStateTransition(SelectionState state, bool instant);

 private:
  bool interactable_ = true;
  Transition transition_ = Transition::ColorTint;
  ColorBlock colors_;
  SpriteState spriteState_;
  AnimationTriggers animationTriggers_;
  std::string lastAnimationTrigger_;
  Ref<Graphic> targetGraphic_;
  Navigation navigation_;
  bool pointerInside_ = false;
  bool pointerDown_ = false;
  bool hasSelection_ = false;
  SelectionState shownState_ = SelectionState::Normal;
  bool shown_ = false;
};

}  // namespace tarn::engine::ui
