/*
 * Looks up the current gameplay scene's objects through the Linker instance on every call and
 * caches nothing, so without a scene the handler is null and no car is tagged.
 */
#include "game/events/modes/EventModeScene.h"

#include "game/events/room/PickUpItem.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/vehicle/CarRoot.h"

namespace tarn {

Tarn_GamePlayHandler* EventGamePlayHandler() {
  Linker* linker = Linker::Instance();
  return linker != nullptr ? linker->Tarn_GamePlayHandler.Get() : nullptr;
}

void TagPlayerCarForPickUps() {
  const Linker* linker = Linker::Instance();
  if (CarRoot* car = linker != nullptr ? linker->localPlayer.Get() : nullptr)
    TagCarColliders(car->gameObject(), PickUpItem::PlayerTag);
}

}  // namespace tarn
