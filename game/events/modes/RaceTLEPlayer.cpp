/*
 * Labels and resets the racers and gates of a race, and gives the world z on which a gate crossing
 * is tested.
 */
#include "game/events/modes/RaceTLEPlayer.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace tarn {

void RacePlayerView::Apply(const RacePlayerVisualData& data) {
  if (engine::ui::Image* icon = _icon.Get()) icon->SetSprite(data.icon);
  if (engine::ui::RichText* text = _nameText.Get()) text->SetText(data.name);
}

float RaceTLEPlayer::Position() const { return transform()->position().z; }

void RaceTLEPlayer::ApplyVisualData(const RacePlayerVisualData& data) {
  Name = data.name;
  VisualData = data;
  // The plate is optional: a car without one still keeps the name and data stored above.
  if (RacePlayerView* view = gameObject()->GetComponentInChildren<RacePlayerView>(true)) view->Apply(data);
}

void RaceTLEPlayer::Initialize(int id) {
  ID = id;
  IsActive = true;
  PassedCheckpoints = 0;
}

void Checkpoint::Initialize(int index, bool isLast) {
  Index = index;
  // Sets both states, so a gate initialized again as a middle one loses its finish decoration.
  for (const engine::Ref<engine::GameObject>& finish : _finishObjects)
    if (engine::GameObject* go = finish.Get()) go->SetActive(isLast);
}

float Checkpoint::PlaneZ() const { return transform()->position().z; }

}  // namespace tarn
