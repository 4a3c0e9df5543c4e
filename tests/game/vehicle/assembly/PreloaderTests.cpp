/*
 * Checks that a car template requested ahead of time reaches the network client's default pool
 * cache with no repeated load, and that a networked scene change starts this load by itself. The
 * tests read the engine's running count of async loads before and after a request, then call Tick
 * so that the load can finish and its template show up in the cache. Between request and finish,
 * LoadingPath names the path in flight. The second fixture joins an offline room and selects a
 * car, so that the loading screen's own call can be observed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "game/core/boot/Loading.h"
#include "game/core/services/ServiceLocator.h"
#include "game/network/NetworkSetup.h"
#include "game/player/cars/CarDataChecker.h"
#include "game/player/cars/CarSelectedHandlerService.h"
#include "game/vehicle/assembly/RaceCarTemplatePreloader.h"
#include "platform/multiplayer/Network.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

namespace mp = platform::mp;

constexpr const char* kRio = "Cars/Rio/[Rio]";  // the catalogue's first car
constexpr const char* kKitten = "Cars/Kitten/[Kitten]";
// Also the last index the fixture registers, so the loop in SetUp follows this value.
constexpr int kMapScene = 3;

// Runs a callback in every Update, so a test can act in the middle of a frame.
class EveryUpdate : public engine::Component {
 public:
  std::function<void()> call;
  void Update() override {
    // Calling an empty std::function throws, so frames without a callback are skipped.
    if (call) call();
  }
};

// The room client with its default pool, the catalogue checker, the selected car and
// two car templates.
class PreloaderTest : public test::AppFixture {
 protected:
  void SetUp() override {
    for (int i = 0; i <= kMapScene; ++i)
      engine::SceneManager::RegisterScene(i, "S" + std::to_string(i), [] {});
    engine::SceneManager::LoadScene(0);
    // The path is captured by value, so the factory can still use it after the loop variable is
    // gone.
    for (const char* path : {kRio, kKitten})
      engine::Resources::RegisterTemplate(path, [path] { return engine::GameObject::Create(path); });
    engine::GameObject* kept = engine::GameObject::Create("CarDataChecker");
    kept->AddComponent<CarDataChecker>();
    // The networked tests go on to load another scene, and the checker has to survive that.
    engine::DontDestroyOnLoad(kept);
    ServiceLocator::Register<CarSelectedHandlerService>(&selection);
    NetworkSetup::Apply();
  }

  // Dereferences without a check, so it may be used only while the default pool is active;
  // DefaultPoolCache returns null once an instantiate hook is set.
  static auto& Cache() { return *NetworkSetup::DefaultPoolCache(); }
  static bool Cached(const std::string& path) { return Cache().count(path) > 0; }
  static std::int64_t Loads() { return engine::Resources::AsyncLoadsStarted(); }

  CarSelectedHandlerService selection;
};

// The load does not finish inside Preload, so the second call meets the first one still running
// and must not start another: the count rises by 1, not 2.
TEST_F(PreloaderTest, TwoPreloadsOfOnePathStartOneLoadThatFillsTheDefaultPool) {
  const std::int64_t before = Loads();
  RaceCarTemplatePreloader::Preload(kKitten);
  RaceCarTemplatePreloader::Preload(kKitten);
  EXPECT_EQ(Loads(), before + 1);
  EXPECT_EQ(RaceCarTemplatePreloader::LoadingPath(), kKitten);
  EXPECT_FALSE(Cached(kKitten));

  Tick();
  ASSERT_TRUE(Cached(kKitten));
  // The pool must hold the very template that Resources hands out, since pointers are compared
  // here.
  EXPECT_EQ(Cache().at(kKitten), engine::Resources::LoadTemplate(kKitten));
  EXPECT_EQ(RaceCarTemplatePreloader::LoadingPath(), "");
  RaceCarTemplatePreloader::Preload(kKitten);
  EXPECT_EQ(Loads(), before + 1) << "a cached path is not loaded again";
}

// A finishing load may clear the running mark only if the mark still names its own path. Here
// Kitten completes after Rio has taken the mark, so the mark has to stay on Rio for one more
// frame.
TEST_F(PreloaderTest, ASecondPathWhileTheFirstRunsStartsASecondLoadAndOnlyItIsMarkedRunning) {
  const std::int64_t before = Loads();
  RaceCarTemplatePreloader::Preload(kKitten);
  // The second preload is asked for in the frame the first completes in.
  auto* hook = engine::GameObject::Create("Hook")->AddComponent<EveryUpdate>();
  hook->call = [&] {
    hook->call = nullptr;
    RaceCarTemplatePreloader::Preload(kRio);
  };
  Tick();
  EXPECT_EQ(Loads(), before + 2);
  EXPECT_TRUE(Cached(kKitten));
  EXPECT_FALSE(Cached(kRio));
  EXPECT_EQ(RaceCarTemplatePreloader::LoadingPath(), kRio) << "the first load's end leaves the second marked";
  Tick();
  EXPECT_TRUE(Cached(kRio));
  EXPECT_EQ(RaceCarTemplatePreloader::LoadingPath(), "");
}

TEST_F(PreloaderTest, AFailedLoadOrAnotherPoolLeavesTheCacheAsItWas) {
  const std::size_t cached = Cache().size();
  const std::int64_t before = Loads();
  RaceCarTemplatePreloader::Preload("Cars/Nowhere/[Nowhere]");
  Tick();
  EXPECT_EQ(Cache().size(), cached);
  EXPECT_EQ(RaceCarTemplatePreloader::LoadingPath(), "");

  mp::Network::client().SetInstantiateHook([](const mp::InstantiateData&) { return nullptr; });
  EXPECT_EQ(NetworkSetup::DefaultPoolCache(), nullptr);
  RaceCarTemplatePreloader::Preload(kKitten);
  // The failed load above still counted as started, so before + 1 means that this call added none.
  EXPECT_EQ(Loads(), before + 1) << "only the client's default pool is warmed";
  EXPECT_EQ(RaceCarTemplatePreloader::LoadingPath(), "");
}

TEST_F(PreloaderTest, TheSelectedCarIsPreloadedAndAnUnknownKeyPreloadsTheCataloguesFirstCar) {
  struct Case {
    const char* name;
    std::optional<std::string> selected;  // nullopt: nothing selected yet
    const char* expected;                 // null: no load
  };
  // The order matters: the selection carries over from case to case, so the case with nothing
  // selected has to run first.
  const Case cases[] = {
      {"nothing selected", std::nullopt, nullptr},
      {"empty key", std::string(), nullptr},
      {"a catalogue car", std::string("Kitten"), kKitten},
      {"an unknown key", std::string("Nope"), kRio},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A path already cached would start no load, so each case begins with an empty pool.
    Cache().clear();
    if (c.selected) selection.SelectRewardedCar(*c.selected);  // a selection without a stored key
    const std::int64_t before = Loads();
    RaceCarTemplatePreloader::PreloadSelectedCar();
    EXPECT_EQ(Loads(), before + (c.expected != nullptr ? 1 : 0));
    EXPECT_EQ(RaceCarTemplatePreloader::LoadingPath(), c.expected != nullptr ? c.expected : "");
    Tick();
    if (c.expected != nullptr) {
      EXPECT_TRUE(Cached(c.expected));
    }
  }
}

class NetworkedPreloadTest : public PreloaderTest {
 protected:
  void SetUp() override {
    PreloaderTest::SetUp();
    mp::Network::SetOfflineMode(true);
    mp::Network::JoinRandomRoom();
    Tick();
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can rely on being in
    // the room.
    ASSERT_TRUE(mp::Network::InRoom());
    selection.SelectCar("Kitten");
  }
};

TEST_F(NetworkedPreloadTest, TheSceneLoadWithThePanelPreloadsTheSelectedCarWhileTheSceneLoads) {
  const std::int64_t before = Loads();
  Loading::PhotonLoadLevelWhitLoadingScreen(kMapScene, 2.0F);
  EXPECT_EQ(Loads(), before + 1);
  EXPECT_EQ(RaceCarTemplatePreloader::LoadingPath(), kKitten);
  ASSERT_TRUE(Loading::IsSceneLoading());
  Tick();
  EXPECT_TRUE(Cached(kKitten)) << "ready before the new scene spawns the car";
  EXPECT_TRUE(Loading::IsSceneLoading());
}

TEST_F(NetworkedPreloadTest, ThePreloadStartsBeforeTheLevelLoad) {
  const std::int64_t before = Loads();
  // Stays empty if the loader is never called, which a plain count could not tell from zero loads.
  std::optional<std::int64_t> loadsAtLevelLoad;
  std::string markedAtLevelLoad;
  mp::Network::client().SetSceneLoader([&](int) {
    loadsAtLevelLoad = Loads();
    markedAtLevelLoad = RaceCarTemplatePreloader::LoadingPath();
  });
  Loading::PhotonLoadLevelWhitLoadingScreen(kMapScene, 2.0F);
  ASSERT_TRUE(loadsAtLevelLoad.has_value());
  EXPECT_EQ(*loadsAtLevelLoad, before + 1);
  EXPECT_EQ(markedAtLevelLoad, kKitten);
  EXPECT_EQ(Loads(), before + 1) << "one load in all";
}

}  // namespace
}  // namespace tarn
