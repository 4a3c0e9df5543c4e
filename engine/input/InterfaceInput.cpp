/*
 * Connects the interface's feeds to Input by storing functions in the application's state. The
 * feeds pull from Input when those functions are called, so nothing is copied at setup. The
 * pointer list puts the mouse first, then the touches.
 */
#include "engine/input/InterfaceInput.h"

#include <vector>

#include "engine/core/Application.h"
#include "engine/input/Input.h"
#include "engine/input/InputSettings.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Gui.h"

namespace tarn::engine {

namespace {

// Into the input module's own list: a frame's pointers allocate nothing.
void Pointers(std::vector<ui::PointerSample>& out) {
  // Samples are appended without clearing the list, so the caller must empty it first. The mouse
  // is added even when its button is up.
  ui::PointerSample mouse;
  mouse.pointerId = -1;
  mouse.position = glm::vec2(Input::mousePosition());
  mouse.held = Input::GetMouseButton(0);
  out.push_back(mouse);
  const int touches = Input::touchCount();
  for (int i = 0; i < touches; ++i) {
    const Touch t = Input::GetTouch(i);
    ui::PointerSample s;
    s.pointerId = t.fingerId;
    s.position = t.position;
    // A finished touch is still listed for one frame, so its release is reported along with its
    // last position.
    s.held = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
    out.push_back(s);
  }
}

// Yields one direction per call; with several arrows pressed in the same frame, left wins, then
// right, then up.
ui::MoveDirection Move() {
  if (Input::GetKeyDown(KeyCode::LeftArrow)) return ui::MoveDirection::Left;
  if (Input::GetKeyDown(KeyCode::RightArrow)) return ui::MoveDirection::Right;
  if (Input::GetKeyDown(KeyCode::UpArrow)) return ui::MoveDirection::Up;
  if (Input::GetKeyDown(KeyCode::DownArrow)) return ui::MoveDirection::Down;
  return ui::MoveDirection::None;
}

// A table without the button reads as never pressed rather than failing every frame.
bool ButtonDown(const char* name) { return InputSettings::HasAxis(name) && Input::GetButtonDown(name); }

}  // namespace

void FeedInterfaceFromInput(Application& app) {
  ui::UIInputFeed& feed = app.State<ui::UIInputFeed>();
  feed.fillPointers = &Pointers;
  feed.move = &Move;
  feed.submit = [] { return ButtonDown("Submit"); };
  feed.cancel = [] { return ButtonDown("Cancel"); };
  app.State<ui::GuiInputFeed>().scroll = [] { return Input::mouseScrollDelta(); };
}

}  // namespace tarn::engine
