#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "engine/json/Fields.h"

namespace tarn {

// Which axles the differentials drive. The settings record carries no power flags,
// so the layout belongs to the car's body.
enum class DriveLayout { Front, Rear, All };

struct CarShape;

// A car's body and wheel layout as authored (assets/Cars/<key>/Body.json): what the
// template builder needs besides the physics record.
struct CarBodyShape {
  glm::vec3 bodySize{1.8f, 0.6f, 4.2f};  // m: width, height, length of the box collider
  float bodyLift = 0.0f;                 // m the box's underside sits above the wheel nodes
  float wheelBase = 2.6f;                // m between the axles
  float track = 1.6f;                    // m between the wheels of an axle
  float wheelHeight = 0.5f;              // m, the wheel nodes above the car's origin
  float centerOfMassHeight = 0.55f;      // m above the car's origin, the aerodynamics' marker
  std::string drive = "Rear";            // "Front", "Rear" or "All"
  TARN_FIELDS(bodySize, bodyLift, wheelBase, track, wheelHeight, centerOfMassHeight, drive)

  // The layout named by `drive`; an unknown name logs an error and drives the rear.
  DriveLayout Layout() const;
  // The builder's shape for this body, with the builder's defaults for the rest.
  CarShape ToShape() const;

  // The record at "Cars/<key>/Body", or null (Resources logs one that does not parse).
  static std::shared_ptr<CarBodyShape> ForCar(const std::string& key);
  static const char* LayoutName(DriveLayout drive);
};

}  // namespace tarn
