#pragma once

// What the item-collecting event modes reach in their gameplay scene.

namespace tarn {

class Tarn_GamePlayHandler;

// The scene's game-play handler, or null outside a gameplay scene.
Tarn_GamePlayHandler* EventGamePlayHandler();
// The room's pick-ups know the player's car by its colliders' tag.
void TagPlayerCarForPickUps();

}  // namespace tarn
