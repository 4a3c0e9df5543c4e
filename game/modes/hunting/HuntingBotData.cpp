/*
 * Turns duel kinds and difficulties into text and loads the list of possible opponents from their
 * assets.
 */
#include "game/modes/hunting/HuntingBotData.h"

#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"

namespace tarn {

std::string ToString(HuntType type) {
  switch (type) {
    case HuntType::Damaged:
      return "Damaged";
    case HuntType::Distance:
      return "Distance";
    case HuntType::Career:
      return "Career";
  }
  // A value outside the enumeration, as a cast or data may produce, is given as its number: 7
  // becomes "7".
  return std::to_string(static_cast<int>(type));
}

std::string ToString(Difficulty difficulty) {
  switch (difficulty) {
    case Difficulty::Story:
      return "Story";
    case Difficulty::Casual:
      return "Casual";
    case Difficulty::Veteran:
      return "Veteran";
    case Difficulty::Elite:
      return "Elite";
    case Difficulty::Legendary:
      return "Legendary";
    case Difficulty::Mythic:
      return "Mythic";
  }
  return std::to_string(static_cast<int>(difficulty));
}

// Keeps the order of HuntingOpponentPaths, but a failed asset shifts the later ones forward, so an
// index does not identify an opponent. The list is empty when none loads.
std::vector<HuntingBotData> LoadHuntingOpponents() {
  std::vector<HuntingBotData> opponents;
  for (const std::string_view path : HuntingOpponentPaths)
    if (const auto data = engine::Resources::Load<HuntingBotData>(path)) opponents.push_back(*data);
  return opponents;
}

}  // namespace tarn
