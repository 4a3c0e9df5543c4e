/*
 * Checks the input map that the game hands to Play Games on PC, and when it hands it over. The
 * static builders are compared field by field with a written-out table. The other cases boot the
 * game on a chosen device profile and read two traces: the log lines with the mapping's prefix,
 * and what the host or a scripted client recorded. A boot sets the profile and client before the
 * application starts, because registration runs during that start. Frames and scene loads then
 * drive the map request and the context changes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/input/DeviceProfile.h"
#include "game/ui/input/InputInstall.h"
#include "game/ui/input/PlayGamesPcInputMapping.h"
#include "platform/inputmapping/InputMappingClient.h"
#include "platform/testing/ScriptedInputMappingClient.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::DeviceProfileData;
using platform::InputAction;
using platform::InputContext;
using platform::InputMap;
using platform::RemapOption;
using ::testing::ElementsAre;
using Ids = PlayGamesPcInputMapping::Ids;

// These texts are matched whole and in order, so a changed word or an extra line with the same
// prefix in the mapping's log breaks the tests.
constexpr const char* kIsPcTrue = "[PlayGamesPcInputMapping] IsPc = True";
constexpr const char* kIsPcFalse = "[PlayGamesPcInputMapping] IsPc = False";
constexpr const char* kRegistered = "[PlayGamesPcInputMapping] Input SDK provider registered";
constexpr const char* kRequestedReady =
    "[PlayGamesPcInputMapping] Input map requested by Play Games (ready: True)";
constexpr const char* kRequestedEmpty =
    "[PlayGamesPcInputMapping] Input map requested by Play Games (ready: False)";

constexpr int kMenuScene = 0;  // the main menu's index before its scene service says otherwise
constexpr int kRaceScene = 1;

// Joins label and id into one string such as "Menu 201", so a single matcher checks the order, the
// names and the ids of the contexts.
std::vector<std::string> Labels(const std::vector<InputContext>& contexts) {
  std::vector<std::string> out;
  out.reserve(contexts.size());
  for (const InputContext& c : contexts)
    out.push_back(c.contextLabel + " " + std::to_string(c.inputContextId.uniqueId));
  return out;
}

class PlayGamesPcInputMappingTest : public test::AppFixture {
 protected:
  // A fresh game on `profile` up to its first scene; `client` replaces the local host.
  void Boot(DeviceProfileData profile, std::shared_ptr<platform::IInputMappingClient> client = nullptr) {
    // The restart comes first, so one test can boot several times in a row without the scenes and
    // log of the boot before.
    Restart();
    engine::DeviceProfile::Set(std::move(profile));
    // The client has to be in place before Start below: the provider is registered during the
    // start, not on a later frame.
    if (client) platform::PlayGamesInput::SetInputMappingClient(std::move(client));
    engine::SceneManager::RegisterScene(kMenuScene, "Menu", [] {});
    engine::SceneManager::RegisterScene(kRaceScene, "Race", [] {});
    InstallInputHooks(app());
    // Clearing after the hooks are installed leaves in Lines() just what the start and the later
    // frames write.
    log().Clear();
    app().Start(kMenuScene);
  }
  // The mapping's log lines in order, warnings marked.
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (const test::LogLine& line : log().lines()) {
      if (!line.text.starts_with("[PlayGamesPcInputMapping]")) continue;
      // The mark keeps a warning from passing for an ordinary line with the same text.
      out.push_back(line.type == engine::LogType::Warning ? "warning: " + line.text : line.text);
    }
    return out;
  }
  // The cast to a reference throws std::bad_cast if another client is installed, so this is for
  // boots that passed no client of their own.
  static platform::PlayGamesPcHost& Host() {
    return dynamic_cast<platform::PlayGamesPcHost&>(*platform::PlayGamesInput::GetInputMappingClient());
  }
};

TEST_F(PlayGamesPcInputMappingTest, TheMapHoldsBothGroupsInTheOrderOfTheControlsTable) {
  // One expected action. In both tables a row fills either keys or mouse and leaves the other
  // empty, and the empty one is compared too.
  struct Row {
    const char* label;
    Ids id;
    std::vector<int> keys;
    std::vector<int> mouse;
    RemapOption remap;
  };
  const auto E = RemapOption::Enabled;
  const auto D = RemapOption::Disabled;
  // Rows are compared by index, so their order is part of what is checked. The last three stay
  // fixed although the group as a whole may be remapped.
  const std::vector<Row> driving{
      {"Accelerate", Ids::Throttle, {51}, {}, E},
      {"Brake / Reverse", Ids::Brake, {47}, {}, E},
      {"Steer left", Ids::SteerLeft, {29}, {}, E},
      {"Steer right", Ids::SteerRight, {32}, {}, E},
      {"Handbrake", Ids::Handbrake, {62}, {}, E},
      {"Change camera", Ids::Camera, {31}, {}, E},
      {"Look back (hold)", Ids::LookBack, {30}, {}, E},
      {"Rear view mirror", Ids::RearMirror, {41}, {}, E},
      {"Players list (online)", Ids::PlayersList, {44}, {}, E},
      {"Chat (online)", Ids::Chat, {48}, {}, E},
      {"Teleport", Ids::Teleport, {46}, {}, E},
      {"Race menu (drone, teleport, lights)", Ids::RaceMenu, {61}, {}, D},
      {"Rotate camera (drag with the mouse)", Ids::OrbitCamera, {}, {8, 9}, D},
      {"Pause", Ids::Pause, {111}, {}, D},
  };
  // Every row is fixed here, in line with the group's own Disabled option checked below.
  const std::vector<Row> menu{
      {"Move up", Ids::MenuUp, {19}, {}, D},     {"Move down", Ids::MenuDown, {20}, {}, D},
      {"Move left", Ids::MenuLeft, {21}, {}, D}, {"Move right", Ids::MenuRight, {22}, {}, D},
      {"Select", Ids::MenuSubmit, {66}, {}, D},
  };
  auto expectActions = [](const std::vector<InputAction>& actions, const std::vector<Row>& rows) {
    // Guards the indexing in the loop. On a mismatch it leaves just this lambda, so the test goes
    // on to the other group.
    ASSERT_EQ(actions.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(rows[i].label);
      EXPECT_EQ(actions[i].actionLabel, rows[i].label);
      EXPECT_EQ(actions[i].inputActionId.uniqueId, static_cast<std::int64_t>(rows[i].id));
      EXPECT_EQ(actions[i].inputActionId.versionString, "1.6.0");
      EXPECT_EQ(actions[i].inputControls.keycodes, rows[i].keys);
      EXPECT_EQ(actions[i].inputControls.mouseActions, rows[i].mouse);
      EXPECT_EQ(actions[i].inputRemappingOption, rows[i].remap);
    }
  };

  // The map is built without booting the game, so its content depends on no scene or host.
  const InputMap map = PlayGamesPcInputMapping::BuildMap();
  EXPECT_EQ(map.inputMapId.versionString, "1.6.0");
  EXPECT_EQ(map.inputMapId.uniqueId, 1);
  EXPECT_EQ(map.inputRemappingOption, RemapOption::Enabled);
  EXPECT_FALSE(map.mouseSettings.allowMouseSensitivityAdjustment);
  EXPECT_FALSE(map.mouseSettings.invertMouseMovement);
  ASSERT_EQ(map.reservedControls.size(), 2U);
  EXPECT_EQ(map.reservedControls[0].keycodes, std::vector<int>{59});
  EXPECT_EQ(map.reservedControls[1].keycodes, std::vector<int>{60});
  ASSERT_EQ(map.inputGroups.size(), 2U);
  EXPECT_EQ(map.inputGroups[0].groupLabel, "Driving");
  EXPECT_EQ(map.inputGroups[0].inputGroupId.uniqueId, 100);
  EXPECT_EQ(map.inputGroups[0].inputRemappingOption, RemapOption::Enabled);
  expectActions(map.inputGroups[0].inputActions, driving);
  EXPECT_EQ(map.inputGroups[1].groupLabel, "Menu");
  EXPECT_EQ(map.inputGroups[1].inputGroupId.uniqueId, 101);
  EXPECT_EQ(map.inputGroups[1].inputRemappingOption, RemapOption::Disabled);
  expectActions(map.inputGroups[1].inputActions, menu);

  // Each context holds its one group.
  const InputContext race = PlayGamesPcInputMapping::RaceContext();
  const InputContext menuContext = PlayGamesPcInputMapping::MenuContext();
  EXPECT_EQ(race.inputContextId.uniqueId, 200);
  ASSERT_EQ(race.inputGroups.size(), 1U);
  // Whole groups are compared, so the row checks above hold for the contexts as well.
  EXPECT_EQ(race.inputGroups[0], map.inputGroups[0]);
  EXPECT_EQ(menuContext.inputContextId.uniqueId, 201);
  ASSERT_EQ(menuContext.inputGroups.size(), 1U);
  EXPECT_EQ(menuContext.inputGroups[0], map.inputGroups[1]);
}

// Follows one start on a PC: registration at once, the map request a frame later, then one context
// for each scene loaded.
TEST_F(PlayGamesPcInputMappingTest, OnAPcTheHostGetsTheMapAndTheContextFollowsTheScene) {
  Boot(DeviceProfileData::PlayGamesPc());
  // The host asks on the frame after the provider was set.
  EXPECT_THAT(Lines(), ElementsAre(kIsPcTrue, kRegistered));
  EXPECT_EQ(Host().mapRequests(), 0);
  Tick();
  EXPECT_THAT(Lines(), ElementsAre(kIsPcTrue, kRegistered, kRequestedReady));
  ASSERT_TRUE(Host().lastMap().has_value());
  EXPECT_EQ(*Host().lastMap(), PlayGamesPcInputMapping::BuildMap());
  EXPECT_THAT(Labels(Host().contexts()), ElementsAre("Menu 201"));

  engine::SceneManager::LoadScene(kRaceScene);
  Tick();
  engine::SceneManager::LoadScene(kMenuScene);
  Tick();
  // The host keeps a history, not just the current context: start, race and return give three
  // entries, with the menu in it twice.
  EXPECT_THAT(Labels(Host().contexts()), ElementsAre("Menu 201", "Race 200", "Menu 201"));
  // The overlay asks again; nothing is rebuilt.
  Host().OpenOverlay();
  // One request came from the first frame and one from the overlay, which makes two.
  EXPECT_EQ(Host().mapRequests(), 2);
  EXPECT_EQ(*Host().lastMap(), PlayGamesPcInputMapping::BuildMap());
}

// Each profile gets its own boot and a scene change, so a late registration would show up as well.
TEST_F(PlayGamesPcInputMappingTest, OffAPcTheOnlyEffectIsTheIsPcLine) {
  for (const auto& profile :
       {DeviceProfileData::Phone(), DeviceProfileData::AndroidTv(), DeviceProfileData::Chromebook()}) {
    Boot(profile);
    Tick();
    engine::SceneManager::LoadScene(kRaceScene);
    Tick();
    // Two scenes were entered and the line appears once, so the device is checked at the start and
    // not per scene.
    EXPECT_THAT(Lines(), ElementsAre(kIsPcFalse));
    EXPECT_FALSE(Host().hasProvider());
    EXPECT_TRUE(Host().contexts().empty());
  }
}

// Boot() can't be used here: the PC device has to be switched on after the restart and before the
// start. The profile is still a phone's, so the switch alone brings the registration.
TEST_F(PlayGamesPcInputMappingTest, TheUseOfThePcDeviceSwitchesTheRegistrationOn) {
  Restart();
  engine::DeviceProfile::Set(DeviceProfileData::Phone());
  platform::PlayGamesInput::UsePlayGamesPcDevice();
  engine::SceneManager::RegisterScene(kMenuScene, "Menu", [] {});
  InstallInputHooks(app());
  log().Clear();
  app().Start(kMenuScene);
  Tick();
  EXPECT_THAT(Lines(), ElementsAre(kIsPcTrue, kRegistered, kRequestedReady));
}

TEST_F(PlayGamesPcInputMappingTest, RefusedCallsAreWarnedAndLeaveTheStateAsFarAsItGot) {
  {
    SCOPED_TRACE("the provider refused");
    auto client = std::make_shared<platform::ScriptedInputMappingClient>();
    // A set text makes the client refuse the call, and the same text ends the warning.
    client->failProvider = "host not ready";
    Boot(DeviceProfileData::PlayGamesPc(), client);
    EXPECT_THAT(Lines(), ElementsAre(kIsPcTrue, std::string("warning: [PlayGamesPcInputMapping] Input SDK "
                                                            "registration failed: host not ready")));
    // Without a registered provider the scene changes set no context.
    engine::SceneManager::LoadScene(kRaceScene);
    Tick();
    EXPECT_TRUE(client->contexts.empty());
    // Still one call after the scene change: a refused registration isn't tried again.
    EXPECT_EQ(client->providerCalls, 1);
  }
  {
    SCOPED_TRACE("the context refused");
    auto client = std::make_shared<platform::ScriptedInputMappingClient>();
    client->failContext = "no activity";
    Boot(DeviceProfileData::PlayGamesPc(), client);
    const std::string warning = "warning: [PlayGamesPcInputMapping] Input context switch failed: no activity";
    // The warning stands before the registered line, so the first context is set while
    // registering, and its failure doesn't undo the registration.
    EXPECT_THAT(Lines(), ElementsAre(kIsPcTrue, warning, kRegistered));
    // Never retried on its own; the next scene change tries again.
    client->failContext.reset();
    engine::SceneManager::LoadScene(kRaceScene);
    Tick();
    EXPECT_THAT(Labels(client->contexts), ElementsAre("Race 200"));
    // Asks as the host would. The full map comes back, so the provider and its map survived the
    // refused context.
    EXPECT_EQ(client->RequestMap(), PlayGamesPcInputMapping::BuildMap());
  }
}

// The provider is made by hand and asked directly, without the start that would have built its
// map. It answers with an empty map and logs "ready: False".
TEST_F(PlayGamesPcInputMappingTest, AMapAskedForBeforeItWasBuiltIsEmpty) {
  engine::DeviceProfile::Set(DeviceProfileData::Phone());
  PlayGamesPcInputMapping provider;
  EXPECT_TRUE(provider.OnProvideInputMap().empty());
  EXPECT_THAT(Lines(), ElementsAre(kRequestedEmpty));
}

}  // namespace
}  // namespace tarn
