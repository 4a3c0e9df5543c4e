/*
 * Checks the authored map list and how TracesManagerService lays remote map settings over it. The
 * first test loads the list directly in an application of its own; the others call Start, which
 * stores the remote JSON as a preference, registers the config service and prepares the map
 * service. Nothing is applied until OnComplete is invoked; then entries are matched to maps by ID
 * and change the list in place.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/input/DeviceProfile.h"
#include "engine/json/JsonUtility.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/base/TraceData.h"
#include "game/core/services/ServiceLocator.h"
#include "game/core/services/ServiceResources.h"
#include "game/core/services/TracesManagerService.h"
#include "game/remote/RemoteConfigService.h"
#include "game/remote/RemoteItem.h"
#include "platform/testing/FakeRemoteConfigClient.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

TEST(TraceDataAsset, EveryAuthoredMapHasItsOwnSceneAndAKnownName) {
  // Locals are destroyed in reverse order, so the directory outlives the application that reads
  // from it.
  test::TempDir data;
  engine::ApplicationOptions options;
  options.dataPath = data.path();
  engine::Application app(options);
  engine::Application::Scope scope(app);
  auto traces = engine::Resources::Load<TraceData>(TraceData::AssetPath);
  ASSERT_NE(traces, nullptr);
  ASSERT_GE(traces->Traces.size(), 5U);
  std::set<int> scenes;
  for (const TraceSettings& trace : traces->Traces) {
    EXPECT_NE(trace.TraceName, TraceName::None);
    EXPECT_GE(trace.SceneIndex, 3) << "0 to 2 are the boot, intro and menu scenes";
    // insert reports false in second when the index is already there, so of two maps sharing a
    // scene the later one fails and is named.
    EXPECT_TRUE(scenes.insert(trace.SceneIndex).second) << ToString(trace.TraceName);
    // Two fields state one fact: a map is for sale exactly when its cost is not 0. Remote prices
    // have to keep them in step.
    EXPECT_EQ(trace.BuyScene, trace.cost != 0) << ToString(trace.TraceName);
  }
  // Addresses are compared: the lookup returns the list's own element, not a copy.
  EXPECT_EQ(traces->FindByScene(traces->Traces[1].SceneIndex), &traces->Traces[1]);
  EXPECT_EQ(traces->Find(TraceName::None), nullptr);
}

class TracesManagerTest : public test::AppFixture {
 protected:
  std::shared_ptr<platform::FakeRemoteConfigClient> client =
      std::make_shared<platform::FakeRemoteConfigClient>();
  RemoteConfigService remote;
  TracesManagerService service;
  ServiceResources* resources = nullptr;

  // The JSON must be in the store before OnComplete is raised. An empty string writes no
  // preference at all.
  void Start(const std::string& mapsJson) {
    engine::DeviceProfile::Set(engine::DeviceProfileData::Phone());
    platform::RemoteConfigClient::SetDefaultInstance(client);
    resources = engine::GameObject::Create("ServiceResources")->AddComponent<ServiceResources>();
    resources->ConfigData = RemoteConfigData::Load();
    if (!mapsJson.empty()) engine::PlayerPrefs::SetString("MapsSettings", mapsJson);
    // The locator is given the address of a fixture member, so it has to be cleared before the
    // fixture goes; TearDown does that.
    ServiceLocator::Register<RemoteConfigService>(&remote);
    service.Prepare();
  }
  void TearDown() override {
    service.Dispose();
    remote.Dispose();
    ServiceLocator::Clear();
    AppFixture::TearDown();
  }
  // Returns the live element, so a reference taken before OnComplete shows the new values after
  // it. The name must be in the list, because Find gives null otherwise.
  TraceSettings& Map(TraceName name) { return *service.TraceData()->Find(name); }
};

TEST_F(TracesManagerTest, RemoteMapSettingsApplyToTheMatchingMapsOnly) {
  // ID 2 is Sunset and ID 1 is Night, which comes twice, at 700 and then 900. Snow, ID 3, has no
  // entry and serves as the control.
  Start(R"({"mapConfig_cfg":[{"ID":2,"Enable":false,"Price":0},{"ID":1,"Enable":true,"Price":700},)"
        R"({"ID":7,"Enable":false,"Price":5},{"ID":1,"Enable":true,"Price":900}]})");
  ASSERT_NE(service.TraceData(), nullptr) << "loaded from its asset";
  // Copied by value, because the reference from Map would follow any change and the comparison
  // below would prove nothing.
  const TraceSettings snow = Map(TraceName::Snow);
  // Sunset has to be for sale beforehand, or finding it free afterwards would not show that price
  // 0 did it.
  ASSERT_TRUE(Map(TraceName::Sunset).BuyScene);
  RemoteConfigService::OnComplete().Invoke();

  EXPECT_FALSE(Map(TraceName::Sunset).CanUseMap);
  EXPECT_FALSE(Map(TraceName::Sunset).BuyScene) << "price 0 makes the map free";
  EXPECT_EQ(Map(TraceName::Sunset).cost, 0);
  EXPECT_TRUE(Map(TraceName::Night).BuyScene);
  EXPECT_EQ(Map(TraceName::Night).cost, 900) << "a later entry overrides an earlier one";
  EXPECT_EQ(Map(TraceName::Snow).cost, snow.cost) << "no entry, no change";
  EXPECT_EQ(Map(TraceName::Snow).CanUseMap, snow.CanUseMap);
  EXPECT_FALSE(log().Contains("[Service: TracesManagerService]: Remote config MapsConfig not valid"));
}

TEST_F(TracesManagerTest, AnUnreadableSectionLeavesTheMapsAsAuthored) {
  Start("");
  // Cleared only after Prepare, so the service still hears OnComplete but finds no configuration
  // when it looks.
  ServiceLocator::Clear();  // no configuration to read
  const int cost = Map(TraceName::Sunset).cost;
  RemoteConfigService::OnComplete().Invoke();
  EXPECT_TRUE(log().Contains("[Service: TracesManagerService]: Remote config MapsConfig not valid"));
  EXPECT_EQ(Map(TraceName::Sunset).cost, cost);
}

// What a remote entry may change: a price that would pay the buyer, or a map enabled
// that has no scene to load, is refused with one warning naming it, and the authored
// value stands.
TEST_F(TracesManagerTest, RemoteMapValuesThatWouldBreakTheGameAreRefused) {
  // The last four fields hold what is expected once the settings have been applied.
  struct Case {
    const char* what;
    const char* section;
    TraceName map;
    bool sceneBuilt;  // a scene is registered under the map's build index
    bool canUse;
    int cost;
    bool buy;
    const char* warning;  // empty: none
  };
  // Each value of an entry is judged on its own: Snow without a scene has its Enable ignored, yet
  // its price of 100 still applies and puts it up for sale.
  const Case cases[] = {
      {"a negative price", R"({"mapConfig_cfg":[{"ID":2,"Enable":true,"Price":-50000}]})", TraceName::Sunset,
       true, true, 30000, true, "MapsSettings mapConfig_cfg ID 2 Price -50000 refused: below 0, 30000 stays"},
      {"a price of 0 is free", R"({"mapConfig_cfg":[{"ID":2,"Enable":true,"Price":0}]})", TraceName::Sunset,
       true, true, 0, false, ""},
      // The authored catalogue opens Snow, so the authored value that stands is open.
      {"a map with no scene", R"({"mapConfig_cfg":[{"ID":3,"Enable":true,"Price":100}]})", TraceName::Snow,
       false, true, 100, true, "MapsSettings mapConfig_cfg ID 3 Enable ignored: the map has no scene"},
      {"the same map once it has one", R"({"mapConfig_cfg":[{"ID":3,"Enable":true,"Price":100}]})",
       TraceName::Snow, true, true, 100, true, ""},
      {"switched off needs no scene", R"({"mapConfig_cfg":[{"ID":3,"Enable":false,"Price":100}]})",
       TraceName::Snow, false, false, 100, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case gets a new application, so a scene registered or a preference stored for one
    // cannot affect the next.
    Recreate(DefaultOptions());
    Start(c.section);
    const TraceSettings& map = Map(c.map);
    // Registered after Start but before OnComplete: the scene is looked for when the settings are
    // applied.
    if (c.sceneBuilt) engine::SceneManager::RegisterScene(map.SceneIndex, ToString(c.map), [] {});
    // Drops whatever start-up logged, so the count below covers only the applying of the settings.
    log().Clear();
    RemoteConfigService::OnComplete().Invoke();
    EXPECT_EQ(map.CanUseMap, c.canUse);
    EXPECT_EQ(map.cost, c.cost);
    EXPECT_EQ(map.BuyScene, c.buy);
    const std::vector<std::string> warnings = log().Warnings();
    if (*c.warning == '\0') {
      // The streamed message is evaluated only on failure, so front() is not called on an empty
      // list.
      EXPECT_TRUE(warnings.empty()) << warnings.front();
    } else {
      ASSERT_EQ(warnings.size(), 1U);
      EXPECT_NE(warnings.front().find(c.warning), std::string::npos) << warnings.front();
    }
    // TearDown runs once per test, not per case, so each pass lets go of its services before the
    // next Recreate.
    service.Dispose();
    remote.Dispose();
    ServiceLocator::Clear();
  }
}

}  // namespace
}  // namespace tarn
