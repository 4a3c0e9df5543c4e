#pragma once

// The seasonal gifts' authored objects: the Santa hat a box leaves ("Items/SantaHat":
// three colours, a trigger tagged "Gift"), the gift box ("Items/GiftBox", burst by the
// player's car, its hat made 1 m up), and the roof place every gameplay car wears a
// hat on.

#include <glm/glm.hpp>
#include <string_view>

namespace tarn::engine {
class GameObject;
}

namespace tarn {

class CarRoot;

class GiftTemplates {
 public:
  GiftTemplates() = delete;

  static constexpr std::string_view SantaHatPath = "Items/SantaHat";
  static constexpr std::string_view GiftBoxPath = "Items/GiftBox";
  static constexpr std::string_view ItemTag = "Gift";
  static constexpr std::string_view BurstTag = "Player";
  static constexpr std::string_view RoofPlaceName = "SantaHatPlace";

  static void RegisterTemplates();
  // A `GiftOn` on the car's root with one SantaHat place on the roof, `roofHeight`
  // above the car's origin.
  static void AddTo(engine::GameObject& car, CarRoot* carRoot, float roofHeight);
};

}  // namespace tarn
