#pragma once

#include "engine/core/Object.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/PersistentEvent.h"
#include "engine/ui/ScreenView.h"

namespace tarn {

// A check-mark toggle drawn by showing or hiding its marker. A click only tells the
// listeners: the scene binds the click to whatever marks it.
class SimpleToggle : public engine::Component,
                     public engine::ui::IPointerClickHandler,
                     public engine::ui::IScreenViewDescribed {
 public:
  engine::Ref<engine::GameObject> marker;
  bool startClicked = false;
  bool clicked = false;
  engine::ui::PersistentEvent<> click;  // never for a toggle already marked

  // Marks the toggle; nothing when it already is.
  void OnCheckMark();
  // Unmarks it and hides the marker, also when it already was.
  void OffCheckmark();
  void OnPointerClick(engine::ui::PointerEventData& eventData) override;

  void Awake() override;
  void Start() override;

  std::string ScreenKind() const override { return "Toggle"; }
  std::string ScreenState() const override { return clicked ? "on" : "off"; }
  bool WantsFrameCallbacks() const override { return true; }

 private:
  void ShowMarker(bool shown);
};

}  // namespace tarn
