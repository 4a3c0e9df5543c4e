/*
 * Keeps a pass depth, a colour and a record per application, and lets drawing calls reach them
 * only while a pass runs. Record opens the pass, the draw calls append to its record through
 * Drawing(), and Record then moves the result out to its caller.
 */
#include "engine/render/EditorDrawing.h"

#include <utility>

#include "engine/core/Application.h"

namespace tarn::engine {

namespace {

struct EditorDrawingState {
  int depth = 0;  // passes running
  Color color = Color::white();
  EditorDrawingRecord record;
};

EditorDrawingState* Drawing() {
  Application* app = Application::Current();
  if (app == nullptr) return nullptr;
  EditorDrawingState* state = app->FindState<EditorDrawingState>();
  return state != nullptr && state->depth > 0 ? state : nullptr;
}

}  // namespace

EditorDrawingRecord EditorDrawing::Record(const std::function<void()>& draw) {
  auto& state = Statics<EditorDrawingState>();
  // A nested pass returns an empty record, and a colour it sets stays in force for the rest of the
  // outer pass.
  if (state.depth > 0) {
    draw();  // the outer pass keeps what this one draws
    return {};
  }
  state.record = {};
  state.color = Color::white();
  state.depth = 1;
  // Closes the pass even when draw throws; a depth left at 1 would make each later Record look
  // nested and return nothing.
  struct End {
    EditorDrawingState& state;
    ~End() { state.depth = 0; }
  } end{state};
  draw();
  return std::exchange(state.record, {});
}

bool EditorDrawing::isDrawing() { return Drawing() != nullptr; }

Color EditorDrawing::color() {
  const EditorDrawingState* state = Drawing();
  return state != nullptr ? state->color : Color::white();
}

void EditorDrawing::SetColor(const Color& color) {
  if (EditorDrawingState* state = Drawing()) state->color = color;
}

void EditorDrawing::DrawLine(const glm::vec3& from, const glm::vec3& to) {
  if (EditorDrawingState* state = Drawing()) state->record.lines.push_back({from, to, state->color});
}

void EditorDrawing::DrawWireSphere(const glm::vec3& center, float radius) {
  if (EditorDrawingState* state = Drawing())
    state->record.wireSpheres.push_back({center, radius, state->color});
}

}  // namespace tarn::engine
