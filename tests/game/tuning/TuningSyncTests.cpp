// A car's tuning between games on the loopback room server: what the owner sends, the
// copy built from it over its own catalogue defaults, the late joiner built from the
// kept call, and what a copy refuses, drops or clamps of a call.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "game/tuning/CarTuningsHelper.h"
#include "game/tuning/parts/TuningPart.h"
#include "game/tuning/parts/TuningPartSlot.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"
#include "platform/multiplayer/CustomTypes.h"
#include "support/TuningRoom.h"

namespace tarn {
namespace {

namespace mp = platform::mp;
using Bytes = std::vector<std::uint8_t>;
using test::TuningRoom;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
const engine::Color kRioBody{0.8f, 0.12f, 0.1f, 1.0f};  // Rio's catalogue default

Bytes BodyOf(const mp::Value& value) {
  const mp::CustomValue* custom = value.As<mp::CustomValue>();
  EXPECT_NE(custom, nullptr);
  if (custom == nullptr) return {};
  EXPECT_EQ(custom->code, RoomProtocol::TuningPropertyTypeCode);
  return custom->body;
}

// Ann and Bo in one room; Ann's Rio saved with `saves`, then driven in, and
// `spawned` run on it before its first frame.
struct Pair {
  explicit Pair(const std::function<void()>& saves, const std::vector<std::string>& names = {"Ann", "Bo"},
                const std::function<void(CarTuning&)>& spawned = nullptr)
      : room(names) {
    EXPECT_TRUE(room.Join(0));
    EXPECT_TRUE(room.Join(1));
    room.Do(0, [&] {
      if (saves) saves();
      return 0;
    });
    room.DriveIn(0, "Rio");
    room.Do(0, [&] {
      if (spawned) spawned(*room.TuningOf(0, true));
      return 0;
    });
    EXPECT_TRUE(room.StepUntilCopyBuilt(1));
  }
  TuningRoom room;
};

void SaveRimsAndSuspension() {
  CarTuningsHelper::SaveCarProperty("Rio", "wheelTuningSelected", 3);
  CarTuningsHelper::SaveCarProperty("Rio", "suspensionFront", 0.1f);
}

// Hands the copy on game i a call as the view would, from `sender`.
void HandOver(TuningRoom& room, std::size_t i, int sender, const std::vector<PropertyValueData>& records,
              mp::ObjectArray extra = {}) {
  room.Do(i, [&] {
    mp::ObjectArray args;
    for (const PropertyValueData& record : records)
      args.push_back(mp::CustomTypes::Box(RoomProtocol::TuningPropertyTypeCode, record));
    for (mp::Value& value : extra) args.push_back(std::move(value));
    mp::MessageInfo info;
    info.senderActor = sender;
    room.SyncerOf(i, false)->HandleSyncTuningRPC(args, info);
    return 0;
  });
}

TEST(TuningSyncTest, ARioSavedWithRimsThreeAndSuspensionSendsExactlyThoseTwoRecords) {
  Pair p(SaveRimsAndSuspension);
  TuningRoom& room = p.room;
  ASSERT_EQ(room.calls[1].size(), 1u);
  const test::TuningCall& call = room.calls[1][0];
  EXPECT_EQ(call.info.senderActor, room.Actor(0));
  ASSERT_EQ(call.args.size(), 2u);
  EXPECT_EQ(BodyOf(call.args[0]), (Bytes{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03}));
  EXPECT_EQ(BodyOf(call.args[1]), (Bytes{0x00, 0x00, 0x00, 0x1B, 0x3D, 0xCC, 0xCC, 0xCD}));

  // The copy: both values over Rio's own defaults, counted as its initial values.
  CarTuning* copy = room.TuningOf(1, false);
  EXPECT_FALSE(copy->IsLocalPlayer());
  EXPECT_EQ(room.ValueOf<std::int32_t>(1, copy, "wheelTuningSelected"), 3);
  EXPECT_EQ(room.ValueOf<float>(1, copy, "suspensionFront"), 0.1f);
  EXPECT_EQ(room.ValueOf<engine::Color>(1, copy, "colorBody"), kRioBody);
  EXPECT_EQ(room.ValueOf<float>(1, copy, "wheelScaleFront"), 1.0f);
  EXPECT_EQ(room.ValueOf<std::int32_t>(1, copy, "spoilerTuningSelected"), 0) << "the category's default";
  float initial = 0.0f;
  EXPECT_TRUE(
      room.Do(1, [&] { return copy->PropertiesProvider()->TryGetInitialValue("suspensionFront", initial); }));
  // The owner's own car shows its save and sends nothing more.
  CarTuning* own = room.TuningOf(0, true);
  EXPECT_TRUE(own->IsLocalPlayer());
  EXPECT_EQ(room.ValueOf<std::int32_t>(0, own, "wheelTuningSelected"), 3);
  room.Step(30);
  EXPECT_EQ(room.calls[1].size(), 1u);
  for (std::size_t i : {0u, 1u}) EXPECT_TRUE(room.logs[i]->Errors().empty()) << i;
}

TEST(TuningSyncTest, APlayerWhoJoinsLaterBuildsTheCopyFromTheKeptCall) {
  Pair p(SaveRimsAndSuspension, {"Ann", "Bo", "Cy"});
  TuningRoom& room = p.room;
  room.Step(30);
  EXPECT_EQ(room.TuningOf(2, false), nullptr);
  ASSERT_TRUE(room.Join(2));
  ASSERT_TRUE(room.StepUntilCopyBuilt(2));
  ASSERT_EQ(room.calls[2].size(), 1u);
  EXPECT_EQ(room.calls[2][0].args.size(), 2u);
  CarTuning* late = room.TuningOf(2, false);
  EXPECT_EQ(room.ValueOf<std::int32_t>(2, late, "wheelTuningSelected"), 3);
  EXPECT_EQ(room.ValueOf<float>(2, late, "suspensionFront"), 0.1f);
  EXPECT_EQ(room.ValueOf<engine::Color>(2, late, "colorBody"), kRioBody);
  EXPECT_TRUE(room.logs[2]->Errors().empty());
}

// Nothing saved: a call without arguments, also when the owner's car shows a value it
// never saved; one value: a call of one, which the copy takes as a list of one and
// shows (here Rio's tall wing on its spoiler slot).
TEST(TuningSyncTest, ACallWithoutValuesOrWithOneStillBuildsTheCopy) {
  struct Case {
    const char* name;
    std::function<void()> saves;
    std::function<void(CarTuning&)> spawned;
    std::size_t args;
    const char* spoiler;  // the copy's mounted spoiler; null for none
  };
  const Case cases[] = {
      {"nothing saved", nullptr, nullptr, 0, nullptr},
      {"changed, not saved", nullptr,
       [](CarTuning& own) {
         PropertyBag& bag = *own.PropertyBag();
         bag.SetPropertyValue<std::int32_t>(2, *bag.GetPropertyDefinition("spoilerTuningSelected"));
       },
       0, nullptr},
      {"one value", [] { CarTuningsHelper::SaveCarProperty("Rio", "spoilerTuningSelected", 2); }, nullptr, 1,
       "Spoiler_2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pair p(c.saves, {"Ann", "Bo"}, c.spawned);
    TuningRoom& room = p.room;
    ASSERT_EQ(room.calls[1].size(), 1u);
    EXPECT_EQ(room.calls[1][0].args.size(), c.args);
    CarTuning* copy = room.TuningOf(1, false);
    EXPECT_TRUE(copy->IsActivated());
    EXPECT_EQ(room.ValueOf<engine::Color>(1, copy, "colorBody"), kRioBody);
    const std::string mounted = room.Do(1, [&] {
      TuningPartSlot* slot = nullptr;
      copy->TryGetTuning<TuningPartSlot>(slot,
                                         [](TuningPartSlot& s) { return s.Type() == TuningType::spoiler; });
      TuningPart* part = slot != nullptr ? slot->CurrentPart.Get() : nullptr;
      return part != nullptr ? part->gameObject()->name() : std::string();
    });
    EXPECT_EQ(mounted, c.spoiler != nullptr ? c.spoiler : "");
    EXPECT_TRUE(room.logs[1]->Errors().empty());
  }
}

// The server lets only a view's owner call through it; a copy checks again, and a
// second call from the owner still applies.
TEST(TuningSyncTest, ACopyTakesACallOnlyFromTheCarsOwner) {
  Pair p(SaveRimsAndSuspension, {"Ann", "Bo", "Cy"});
  TuningRoom& room = p.room;
  ASSERT_TRUE(room.Join(2));
  CarTuning* copy = room.TuningOf(1, false);
  for (const int stranger : {room.Actor(1), room.Actor(2), 0}) {
    SCOPED_TRACE(stranger);
    room.logs[1]->Clear();
    HandOver(room, 1, stranger, {PropertyValueData("wheelTuningSelected", std::int32_t{1})});
    EXPECT_EQ(room.ValueOf<std::int32_t>(1, copy, "wheelTuningSelected"), 3);
    EXPECT_TRUE(room.Logged(1, "who does not own it"));
  }
  HandOver(room, 1, room.Actor(0), {PropertyValueData("wheelTuningSelected", std::int32_t{2})});
  EXPECT_EQ(room.ValueOf<std::int32_t>(1, copy, "wheelTuningSelected"), 2);
}

// A camber of 45 saved by the owner reaches the copy as the limit, 10.
TEST(TuningSyncTest, AReceivedCamberIsHeldToTheStanceLimits) {
  Pair p([] { CarTuningsHelper::SaveCarProperty("Rio", "camberFront", 45.0f); });
  TuningRoom& room = p.room;
  EXPECT_EQ(room.ValueOf<float>(0, room.TuningOf(0, true), "camberFront"), 45.0f) << "the owner's own car";
  EXPECT_EQ(room.ValueOf<float>(1, room.TuningOf(1, false), "camberFront"), 10.0f);
  // The copy's wheel colliders: 10 on the front axle, the rear untouched.
  std::vector<float> cambers = room.Do(1, [&] {
    std::vector<float> found;
    for (const Kestro_WheelCollider* wheel :
         room.TuningOf(1, false)->gameObject()->GetComponentsInChildren<Kestro_WheelCollider>(true))
      found.push_back(wheel->camber);
    return found;
  });
  std::sort(cambers.begin(), cambers.end());
  EXPECT_EQ(cambers, (std::vector<float>{0.0f, 0.0f, 10.0f, 10.0f}));
}

// What no car can show is dropped, entry by entry, and logged; what goes beyond the
// stance limits is held to them; the rest applies.
TEST(TuningSyncTest, ACopyDropsWhatNoCarCanShowAndClampsTheStanceValues) {
  Pair p(nullptr);
  TuningRoom& room = p.room;
  CarTuning* copy = room.TuningOf(1, false);
  const float metallic = room.ValueOf<float>(1, copy, "metallicBody");
  room.logs[1]->Clear();
  HandOver(room, 1, room.Actor(0),
           {
               PropertyValueData("camberRear", -45.0f),
               PropertyValueData("wheelExitFront", 0.5f),
               PropertyValueData("wheelExitRear", -0.5f),
               PropertyValueData("widthFront", 3.0f),
               PropertyValueData("widthRear", 0.1f),
               PropertyValueData("metallicBody", kNaN),
               PropertyValueData("colorBody", engine::Color(0.2f, kInf, 0.2f, 1.0f)),
               PropertyValueData("suspensionRear", 0.15f),
           },
           {mp::Value(std::int32_t{7}), mp::Value("wheelTuningSelected")});
  struct Expect {
    const char* id;
    float value;
  };
  for (const Expect& e :
       {Expect{"camberRear", -10.0f}, Expect{"wheelExitFront", 0.1f}, Expect{"wheelExitRear", -0.1f},
        Expect{"widthFront", 1.3f}, Expect{"widthRear", 0.8f}, Expect{"suspensionRear", 0.15f}}) {
    SCOPED_TRACE(e.id);
    EXPECT_FLOAT_EQ(room.ValueOf<float>(1, copy, e.id), e.value);
  }
  EXPECT_EQ(room.ValueOf<float>(1, copy, "metallicBody"), metallic) << "the NaN is skipped";
  EXPECT_EQ(room.ValueOf<engine::Color>(1, copy, "colorBody"), kRioBody);
  EXPECT_TRUE(room.Logged(1, "metallicBody is not a finite number"));
  EXPECT_TRUE(room.Logged(1, "colorBody is not a finite number"));
  EXPECT_TRUE(room.Logged(1, "argument 8 is not a tuning record (type 68)"));
  EXPECT_TRUE(room.Logged(1, "argument 9 is not a tuning record (type 68)"));
  EXPECT_TRUE(room.logs[1]->Errors().empty());
}

// One value per property of the default bag at most: a call with more reads that many.
TEST(TuningSyncTest, ACopyReadsNoMoreValuesThanACarHasProperties) {
  Pair p(nullptr);
  TuningRoom& room = p.room;
  const std::size_t properties =
      room.Do(1, [] { return CarTuningsHelper::DefaultCarPropertyBag()->AvailableDefinitions().size(); });
  ASSERT_EQ(properties, 54u);
  std::vector<PropertyValueData> records(properties, PropertyValueData("camberFront", 1.0f));
  records.emplace_back("camberFront", 2.0f);  // the one too many
  room.logs[1]->Clear();
  HandOver(room, 1, room.Actor(0), records);
  EXPECT_EQ(room.ValueOf<float>(1, room.TuningOf(1, false), "camberFront"), 1.0f);
  EXPECT_TRUE(room.Logged(1, "carries 55 values, more than the 54 properties a car has"));
}

}  // namespace
}  // namespace tarn
