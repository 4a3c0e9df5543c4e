#pragma once

#include <memory>

#include "TestCar.h"
#include "engine/core/Resources.h"
#include "game/vehicle/Kestro_Settings.h"
#include "tarn_test/AppFixture.h"

namespace tarn::test {

// An application with flat ground; frames of one physics step each.
class VehicleFixture : public AppFixture {
 protected:
  static constexpr float kStep = 0.02f;

  VehicleFixture() { BuildFlatGround(); }

  void Step(int frames = 1) { Frames(frames, kStep); }

  // Replaces the authored settings record before anything reads it.
  Kestro_Settings& UseSettings(Kestro_Settings settings) {
    auto record = std::make_shared<Kestro_Settings>(std::move(settings));
    engine::Resources::Register<Kestro_Settings>(Kestro_Settings::ResourcePath, record);
    return *record;
  }
  // Settings with presets switched off, so nothing changes a car behind a test's back.
  Kestro_Settings& UseNeutralSettings() {
    Kestro_Settings s;
    s.overrideBehavior = false;
    return UseSettings(std::move(s));
  }
};

}  // namespace tarn::test
