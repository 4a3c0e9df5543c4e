/*
 * Records a car's drive and plays it back, checking what the recorder stores and what it gives
 * back to the car. A recording goes step by step into a clip, which lands in the shared
 * Kestro_Records instance when it ends. A replay takes over the car's inputs through
 * overrideInternalInputs and releases them once the clip runs out. The first fixture works through
 * the car's own Record and Replay actions, the second hands the recorder a clip built by hand, and
 * the last looks at which registered clips Instance() keeps.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../support/VehicleFixture.h"
#include "engine/core/Resources.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/addons/Kestro_OtherAddons.h"
#include "game/vehicle/drivetrain/Kestro_Gearbox.h"
#include "game/vehicle/effects/Kestro_Lights.h"
#include "game/vehicle/input/Kestro_Input.h"
#include "game/vehicle/input/Kestro_Recorder.h"
#include "game/vehicle/input/Kestro_Records.h"

namespace tarn {
namespace {

using Mode = Kestro_Recorder::Mode;

class RecorderTest : public test::VehicleFixture {
 protected:
  RecorderTest() {
    // The settings go in before the car is built, because the record has to be replaced before a
    // component reads it.
    UseNeutralSettings();
    car = test::BuildTestCar();
    engine::GameObject* node = engine::GameObject::Create("Addons");
    node->transform()->SetParent(car.root->transform(), false);
    node->AddComponent<Kestro_OtherAddons>();
    recorder = node->AddComponent<Kestro_Recorder>();
  }
  test::TestCar car;
  Kestro_Recorder* recorder = nullptr;
};

TEST_F(RecorderTest, TheRecordActionStoresAClipNamedAfterTheCarAndAReplayFeedsItStepByStep) {
  ASSERT_EQ(car.root->name(), "TestCar");
  const std::size_t stored = Kestro_Records::Instance().records.size();
  // The clip names below begin with the number of clips already stored, 0 for the first and 1 for
  // the second, so they hold only if the store is empty here.
  ASSERT_EQ(stored, 0u) << "the authored record starts empty";
  car.input->Record();
  EXPECT_EQ(recorder->mode, Mode::Record);
  constexpr int kSteps = 10;
  Step(kSteps);
  // With the log emptied, the "Record saved!" line can only come from the Record call that
  // follows.
  log().Clear();
  // The same action both starts and stops: the first call entered Record mode, and this one leaves
  // it and stores the clip.
  car.input->Record();
  EXPECT_EQ(recorder->mode, Mode::Neutral);
  EXPECT_TRUE(log().Contains("Record saved!"));
  ASSERT_EQ(Kestro_Records::Instance().records.size(), 1u);
  // This refers to an element inside the shared list, so it is read only before the second
  // recording below adds to that list.
  const RecordedClip& clip = Kestro_Records::Instance().records.front();
  EXPECT_EQ(clip.recordName, "0_TestCar");
  EXPECT_EQ(clip.inputs.size(), static_cast<std::size_t>(kSteps)) << "one entry per physics step";
  EXPECT_EQ(clip.transforms.size(), clip.inputs.size());
  EXPECT_EQ(clip.rigids.size(), clip.inputs.size());

  // Moving the car away first makes the pose check mean something: it passes only if Replay itself
  // puts the car back, as no step runs in between.
  car.body->SetPosition({30.0f, 2.0f, 30.0f});
  log().Clear();
  car.input->Replay();
  EXPECT_TRUE(log().Contains("Replaying record 0_TestCar"));
  EXPECT_EQ(recorder->mode, Mode::Play);
  EXPECT_NEAR(glm::distance(car.body->position(), clip.transforms.front().position), 0.0f, 1e-4f)
      << "the replay starts at the clip's first pose";
  EXPECT_TRUE(car.input->overrideInternalInputs);
  // Nine of the ten entries are used up here, so the replay is still running. The next two steps
  // take the tenth entry and then go past the end, which returns the recorder to Neutral.
  Step(kSteps - 1);
  EXPECT_EQ(recorder->mode, Mode::Play);
  Step(2);
  EXPECT_EQ(recorder->mode, Mode::Neutral) << "a replay ends neutral";
  EXPECT_FALSE(car.input->overrideInternalInputs);

  car.input->Record();
  Step(2);
  car.input->Record();
  EXPECT_EQ(Kestro_Records::Instance().records.back().recordName, "1_TestCar");
}

TEST_F(RecorderTest, PlayingWithNoClipDoesNothing) {
  log().Clear();
  // The recorder is called directly and has recorded nothing, so it must neither change mode nor
  // take over the inputs.
  recorder->Play();
  EXPECT_EQ(recorder->mode, Mode::Neutral);
  EXPECT_FALSE(car.input->overrideInternalInputs);
  for (const auto& line : log().lines()) EXPECT_EQ(line.text.find("Replaying record"), std::string::npos);
}

// A car with lights (the add-on components) and a recorder.
class RecorderReplayTest : public test::VehicleFixture {
 protected:
  RecorderReplayTest() {
    UseNeutralSettings();
    test::TestCarShape shape;
    shape.addOns = true;
    car = test::BuildTestCar(nullptr, shape);
    engine::GameObject* node = engine::GameObject::Create("Recorder");
    node->transform()->SetParent(car.root->transform(), false);
    recorder = node->AddComponent<Kestro_Recorder>();
  }
  test::TestCar car;
  Kestro_Recorder* recorder = nullptr;
};

// A replay gives the car back what it showed at each step, not only the pedals.
TEST_F(RecorderReplayTest, AReplayRestoresTheGearShiftAndLightSwitchesOfEachStep) {
  // One row serves twice: it fills a clip entry and later gives the values expected after that
  // step.
  struct Shown {
    int gear, direction;
    bool shifting, low, high, left, right, all;
  };
  // Gear and lights differ from row to row, so a value left over from the step before fails a
  // check. The gears jump 1, 3, 0, 2, and the third row pairs gear 0 with direction -1, which must
  // engage reverse.
  const std::vector<Shown> steps = {
      {1, 1, false, true, false, false, false, false},
      {3, 1, true, true, true, true, false, false},
      {0, -1, false, false, false, false, true, false},
      {2, 1, false, false, true, false, false, true},
  };
  ASSERT_NE(car.lights, nullptr);
  ASSERT_NE(car.gearbox, nullptr);
  Step(3);

  RecordedClip clip;
  clip.recordName = "0_TestCar";
  for (const Shown& s : steps) {
    VehicleInput in;
    in.throttleInput = 0.5f;
    in.currentGear = s.gear;
    in.direction = s.direction;
    in.changingGear = s.shifting;
    in.lowBeamHeadLightsOn = s.low;
    in.highBeamHeadLightsOn = s.high;
    in.indicatorsLeft = s.left;
    in.indicatorsRight = s.right;
    in.indicatorsAll = s.all;
    clip.inputs.push_back(in);
    // No step runs inside this loop, so all four entries hold the same pose and only the inputs
    // change during the replay.
    clip.transforms.push_back({car.body->position(), car.body->rotation()});
    // A default velocity keeps the three lists equally long, one entry for each step.
    clip.rigids.emplace_back();
  }
  // The clip is set on the recorder directly, so this test does not depend on the shared store.
  recorder->recorded = clip;
  recorder->Play();
  ASSERT_EQ(recorder->mode, Mode::Play);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    Step();
    const Shown& s = steps[i];
    const Kestro_CarController& c = *car.controller;
    EXPECT_EQ(c.currentGear, s.gear) << "the gearbox does not shift against the clip";
    EXPECT_EQ(car.gearbox->currentGear, s.gear);
    EXPECT_EQ(c.direction, s.direction);
    EXPECT_EQ(car.gearbox->reverseGearEngaged, s.direction < 0);
    EXPECT_EQ(c.shiftingNow(), s.shifting);
    EXPECT_EQ(c.lowBeamLights(), s.low);
    EXPECT_EQ(car.lights->lowBeamHeadlights, s.low);
    EXPECT_EQ(c.highBeamLights(), s.high);
    EXPECT_EQ(c.indicatorsLeftLights(), s.left);
    EXPECT_EQ(c.indicatorsRightLights(), s.right);
    EXPECT_EQ(c.indicatorsAllLights(), s.all);
    EXPECT_EQ(car.lights->indicatorsAll, s.all);
  }
  // The loop has used all four entries; these further steps let the replay run out and hand the
  // gearbox back.
  Step(2);
  EXPECT_EQ(recorder->mode, Mode::Neutral);
  EXPECT_FALSE(car.gearbox->overrideGear) << "the gearbox shifts by itself again";
}

class StoredRecordsTest : public test::AppFixture {};

TEST_F(StoredRecordsTest, AClipWithUnevenOrNonFiniteStepsIsLeftOutWithAWarning) {
  auto stored = std::make_shared<Kestro_Records>();
  RecordedClip whole{"0_Good", {VehicleInput{}}, {VehicleTransform{}}, {VehicleVelocity{}}};
  RecordedClip nan = whole;
  nan.recordName = "1_Nan";
  nan.rigids[0].velocity.y = std::numeric_limits<float>::quiet_NaN();
  RecordedClip uneven = whole;
  uneven.recordName = "2_Uneven";
  // This leaves no transforms against one input and one velocity, so the lists no longer match.
  uneven.transforms.clear();
  stored->records = {whole, nan, uneven};
  // Registration comes before this test's first call to Instance(), which is where the filtered
  // list is read.
  engine::Resources::Register<Kestro_Records>(Kestro_Records::ResourcePath, stored);
  ASSERT_EQ(Kestro_Records::Instance().records.size(), 1u);
  EXPECT_EQ(Kestro_Records::Instance().records[0].recordName, "0_Good");
  // One warning for each clip left out, the non-finite one and the uneven one.
  EXPECT_EQ(log().Warnings().size(), 2u);
}

}  // namespace
}  // namespace tarn
