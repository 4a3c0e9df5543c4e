/*
 * Keeps the copied text and its counter together in one per-application record, which the writer
 * updates as a pair and the two getters read.
 */
#include "engine/device/Clipboard.h"

#include "engine/core/Application.h"

namespace tarn::engine {

namespace {
struct ClipboardState {
  std::string text;
  int copies = 0;
};
}  // namespace

const std::string& GUIUtility::systemCopyBuffer() { return Statics<ClipboardState>().text; }

void GUIUtility::SetSystemCopyBuffer(std::string_view text) {
  ClipboardState& s = Statics<ClipboardState>();
  s.text.assign(text);
  ++s.copies;
}

int GUIUtility::systemCopyCount() { return Statics<ClipboardState>().copies; }

}  // namespace tarn::engine
