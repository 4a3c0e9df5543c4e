#include "engine/core/Application.h"
#include "game/scene/DriftGameOverPanel.h"
#include "game/scene/Linker.h"

// The race screens' panels fill their registry slots when created, as the full panels will.
namespace tarn {

namespace {
struct DriftResultState {
  bool shown = false;
};
}  // namespace

void DriftGameOverPanel::Awake() {
  Linker::Register(&Linker::DriftGameOverPanel, this);
  ResultShown() = false;  // a new scene's panel starts closed
}
bool& DriftGameOverPanel::ResultShown() { return engine::Statics<DriftResultState>().shown; }

}  // namespace tarn
