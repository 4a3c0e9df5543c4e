/*
 * Switches the marker object of a tuning button on or off; without a marker both calls do nothing.
 */
#include "game/tuning/ui/TuningButtonData.h"

#include "engine/core/GameObject.h"

namespace tarn::TuningUI {

void TuningButtonData::OnCheckMark() {
  if (engine::GameObject* mark = marker.Get()) mark->SetActive(true);
}

void TuningButtonData::OffCheckmark() {
  if (engine::GameObject* mark = marker.Get()) mark->SetActive(false);
}

}  // namespace tarn::TuningUI
