/*
 * Keeps a marked flag and its marker object in step: a press on an unmarked toggle just raises
 * `click`, and the marker changes when OnCheckMark or OffCheckmark is called, by Start or from
 * outside.
 */
#include "game/ui/settings/SimpleToggle.h"

#include "game/ui/input/NavigableClickTarget.h"

namespace tarn {

void SimpleToggle::Awake() { NavigableClickTarget::Ensure(gameObject()); }

void SimpleToggle::Start() {
  if (startClicked) OnCheckMark();
}

void SimpleToggle::OnCheckMark() {
  if (clicked) return;
  clicked = true;
  ShowMarker(true);
}

void SimpleToggle::OffCheckmark() {
  clicked = false;
  ShowMarker(false);
}

void SimpleToggle::OnPointerClick(engine::ui::PointerEventData& /*eventData*/) {
  if (clicked) return;
  click.Invoke();
}

void SimpleToggle::ShowMarker(bool shown) {
  if (engine::GameObject* shownMarker = marker.Get()) shownMarker->SetActive(shown);
}

}  // namespace tarn
