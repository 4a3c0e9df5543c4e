#include "game/scene/Linker.h"
#include "game/scene/MainUIController.h"
#include "game/scene/Tarn_UIGameOverPanel.h"
#include "game/scene/Tarn_UIGamePlayPanel.h"

// The race screens' panels fill their registry slots when created, as the full panels will.
namespace tarn {

void Tarn_UIGamePlayPanel::Awake() { Linker::Register(&Linker::Tarn_UIGameplayPanel, this); }
void Tarn_UIGameOverPanel::Awake() { Linker::Register(&Linker::Tarn_UIGameOver, this); }
void MainUIController::Awake() { Linker::Register(&Linker::MainUIController, this); }
void MainUIController::StatusTopPanel() {}

}  // namespace tarn
