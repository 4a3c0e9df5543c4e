#pragma once

#include <string>
#include <string_view>

#include "game/vehicle/assembly/CarTemplateBuilder.h"

namespace tarn {

struct CarEquipment;

// Turns a built car into a whole car object: identity, tuning data, the view loader,
// the road-mode handler, the engine-sound bridge and its sets, lamps of every kind,
// tail pipes, camera mounts, the 3D dashboard and, on police cars, the signal and the
// light bar. Also makes the car's view (its visible body) and the showroom variant
// the main menu shows. Everything is placed from the car's body shape.
class CarObjectBuilder {
 public:
  enum class Use { Gameplay, Menu };

  static constexpr const char* LightsNodeName = "Lights";
  static constexpr const char* ViewNodeName = "View";

  // "Cars/<key>/[<key>View]" and "Cars/<key>/[<key>Menu]".
  static std::string ViewPath(std::string_view key);
  static std::string MenuPath(std::string_view key);

  // The whole car object of an authored car (null, logged, without a physics record).
  static engine::GameObject* Build(const std::string& key, Use use);
  // Adds the car object's parts to `car` (made by CarTemplateBuilder::Build inside an
  // open construction batch, so nothing has woken yet). A menu car stands still: its
  // body is kinematic, the player never controls it and it carries no road scoring.
  static void Equip(CarParts& car, const std::string& key, const CarShape& shape,
                    const CarEquipment& equipment, Use use);
  // The car's visible body: a box of the body's size with the steering wheel and both
  // dial needles the dashboard turns.
  static engine::GameObject* BuildView(const std::string& key, const CarShape& shape);

  // The view template and the menu template of a car with authored physics.
  static void RegisterViewTemplate(const std::string& key);
  static void RegisterMenuTemplate(const std::string& path, const std::string& key);
};

}  // namespace tarn
