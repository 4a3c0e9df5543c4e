/*
 * Turns a car's authored body record into the shape the template builder takes, working out the
 * box's centre and reading the drive name on the way. ToShape calls Layout, which compares the
 * text with LayoutName's results, so one name table serves both directions.
 */
#include "game/vehicle/assembly/CarBodyShape.h"

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/text/EnumNames.h"
#include "game/vehicle/assembly/CarTemplateBuilder.h"

namespace tarn {

namespace {

constexpr DriveLayout kLayouts[] = {DriveLayout::Front, DriveLayout::Rear, DriveLayout::All};

}  // namespace

const char* CarBodyShape::LayoutName(DriveLayout drive) {
  static constexpr engine::EnumName<DriveLayout> kNames[] = {
      {DriveLayout::Front, "Front"},
      {DriveLayout::All, "All"},
      {DriveLayout::Rear, "Rear"},
  };
  return engine::EnumNameOr(drive, kNames, "Rear");
}

DriveLayout CarBodyShape::Layout() const {
  // The match is exact: "rear" in lower case counts as unknown and logs the error.
  for (DriveLayout layout : kLayouts)
    if (drive == LayoutName(layout)) return layout;
  engine::Debug::LogError("[CarBodyShape] unknown drive layout \"" + drive + "\"; the rear axle is driven");
  return DriveLayout::Rear;
}

CarShape CarBodyShape::ToShape() const {
  CarShape s;
  s.drive = Layout();
  // With the default sizes the centre below comes to 0.5 + 0.3 + 0 = 0.8 m.
  s.bodySize = bodySize;
  // The box rests on the wheel nodes, raised by the lift.
  s.bodyCenter = {0.0f, wheelHeight + bodySize.y * 0.5f + bodyLift, 0.0f};
  s.wheelBase = wheelBase;
  s.track = track;
  s.wheelHeight = wheelHeight;
  s.centerOfMassHeight = centerOfMassHeight;
  return s;
}

std::shared_ptr<CarBodyShape> CarBodyShape::ForCar(const std::string& key) {
  return engine::Resources::Load<CarBodyShape>("Cars/" + key + "/Body");
}

}  // namespace tarn
