#include "game/scene/UITimeBlocker.h"

// Skeleton: written with the race's start overlay.
namespace tarn {

void UITimeBlocker::StartCountdown() {}
void UITimeBlocker::StartCountdownAt(double) {}
void UITimeBlocker::ResetCountdown() {}
void UITimeBlocker::Lock(bool) {}
void UITimeBlocker::BlockButtons() {}
void UITimeBlocker::UnblockButtons() {}
void UITimeBlocker::Awake() {}

}  // namespace tarn
