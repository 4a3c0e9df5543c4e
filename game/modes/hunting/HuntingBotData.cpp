#include "game/modes/hunting/HuntingBotData.h"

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

}  // namespace tarn
