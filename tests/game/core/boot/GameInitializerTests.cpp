/*
 * Checks how the boot object drives its services from start-up to shutdown. Doubles derived from
 * the real service classes take their places in GameServiceTable and write the calls they get to
 * one journal in the fixture, so order is tested by comparing lists of strings with kGameOrder.
 * Doubles have to be in the table before Boot builds the initializer, and the journal is cleared
 * between phases so that a comparison sees the calls of one phase. A second fixture starts the
 * installed game from its own boot scene, without doubles.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/GameInstall.h"
#include "game/base/GameplaySettings.h"
#include "game/base/IRemoteCompleteListener.h"
#include "game/cloud/ProgressCloudSyncService.h"
#include "game/cloud/StellanAchievementsService.h"
#include "game/cloud/StellanCloudSaveService.h"
#include "game/core/boot/GameInitializer.h"
#include "game/core/boot/LocalizationInitializeService.h"
#include "game/core/boot/MainSceneService.h"
#include "game/core/boot/PreloadingService.h"
#include "game/core/connectivity/ConnectioFailService.h"
#include "game/core/connectivity/InternetConnectionCheckerService.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/AdsManagerService.h"
#include "game/core/services/FirstSessionService.h"
#include "game/core/services/GadsmeService.h"
#include "game/core/services/RateUsViewService.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/ServiceResources.h"
#include "game/core/services/SevenDayPopUpService.h"
#include "game/core/services/StellanStatsService.h"
#include "game/core/services/TracesManagerService.h"
#include "game/events/TleService.h"
#include "game/modes/CareerManagerService.h"
#include "game/player/cars/CarSelectedHandlerService.h"
#include "game/player/energy/EnergyService.h"
#include "game/player/rewards/CurrencyService.h"
#include "game/remote/RemoteConfigService.h"
#include "game/remote/analytics/AdPresentation.h"
#include "game/remote/analytics/GoogleAdsAnalyticService.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using Journal = std::vector<std::string>;

// The expected order for Prepare and Initialize, read backwards for Dispose; its size is also the
// expected registry count. The strings must equal each class's TypeName, because that is what the
// doubles write. A new service needs an entry here and a line in RecordAll.
const std::vector<std::string> kGameOrder = {
    "PreloadingService",
    "InternetConnectionCheckerService",
    "ProgressCloudSyncService",
    "StellanStatsService",
    "StellanAchievementsService",
    "AdditionalParamsService",
    "GoogleAdsAnalyticService",
    "AdsManagerService",
    "RemoteConfigService",
    "StellanCloudSaveService",
    "EnergyService",
    "LocalizationInitializeService",
    "CarSelectedHandlerService",
    "FirstSessionService",
    "CurrencyService",
    "MainSceneService",
    "CareerManagerService",
    "ConnectioFailService",
    "SevenDayPopUpService",
    "TracesManagerService",
    "RateUsViewService",
    "GadsmeService",
    "TleService",
};

// The real service with every call it gets written to a shared journal.
template <class Real>
class Recorded : public Real {
 public:
  // Keeps a reference, not a copy, so the journal has to outlive the service.
  explicit Recorded(Journal& journal) : journal_(journal) {}
  void Prepare() override {
    // Noted before the real call, so the entry is there even when the real step throws.
    Note("prepare");
    Real::Prepare();
  }
  void Initialize() override {
    Note("initialize");
    Real::Initialize();
  }
  void Dispose() override {
    Note("dispose");
    Real::Dispose();
  }

 protected:
  // Writes the kind, a space and the service's own name, as in "prepare EnergyService". Entries
  // relies on that space to split them again. The name comes from Real, so doubles derived further
  // still report the class of their slot.
  void Note(std::string_view what) {
    journal_.push_back(std::string(what) + " " + std::string(Real::TypeName));
  }
  Journal& journal_;
};

// RequestSync is replaced rather than passed on, so no sync runs. An interval of zero, a request
// to sync at once, is noted as "flush" and a positive one as "sync".
class RecordedCloudSync : public Recorded<ProgressCloudSyncService> {
 public:
  using Recorded::Recorded;

 protected:
  // Shutdown and focus loss both ask for a sync at once.
  void RequestSync(float minIntervalSeconds) override { Note(minIntervalSeconds > 0 ? "sync" : "flush"); }
};

// For services that are told of pause and resume. Unlike the steps in Recorded, these two calls
// stop here and do not go on to the real service.
template <class Real>
class RecordedPausable : public Recorded<Real> {
 public:
  using Recorded<Real>::Recorded;
  // Note lives in a base that depends on the template parameter, so the name is not found without
  // this->.
  void OnApplicationPaused() override { this->Note("pause"); }
  void OnApplicationResumed() override { this->Note("resume"); }
};

// The energy service learns of focus through one call with a flag, so the flag picks the entry.
// The real handler does not run.
class RecordedEnergy : public Recorded<EnergyService> {
 public:
  using Recorded::Recorded;
  void OnApplicationFocusChanged(bool hasFocus) override { Note(hasFocus ? "focus-gained" : "focus-lost"); }
};

enum class Step { Prepare, Initialize, Dispose };

// Wraps a recording double and throws in the one chosen step. The base runs first, so the entry is
// written and the real work done before the throw; that is why tests with a failing service can
// still expect the full kGameOrder. The text "boom" comes back at the end of the logged error.
template <class Base>
class Failing : public Base {
 public:
  Failing(Journal& journal, Step step) : Base(journal), step_(step) {}
  void Prepare() override {
    Base::Prepare();
    if (step_ == Step::Prepare) throw std::runtime_error("boom");
  }
  void Initialize() override {
    Base::Initialize();
    if (step_ == Step::Initialize) throw std::runtime_error("boom");
  }
  void Dispose() override {
    Base::Dispose();
    if (step_ == Step::Dispose) throw std::runtime_error("boom");
  }

 private:
  Step step_;
};

class RemoteListener : public engine::Component, public IRemoteCompleteListener {
 public:
  void RemoteComplete() override { ++calls; }
  int calls = 0;
};

class GameInitializerTest : public test::AppFixture {
 public:
  // Swaps the factory in the slot of T. The slot goes by T and not by the class of the double, so
  // the service keeps its place in the order and its key in the registry.
  template <class T, class Recorder = Recorded<T>>
  void Record() {
    GameServiceTable::Replace<T>([this] { return std::make_unique<Recorder>(journal); });
  }
  // Call it after RecordAll, as both write the same slot and the later one wins. A service with a
  // special recorder needs that recorder named here again, or its extra entries are lost.
  template <class T, class Recorder = Recorded<T>>
  void Fail(Step step) {
    GameServiceTable::Replace<T>([this, step] { return std::make_unique<Failing<Recorder>>(journal, step); });
  }

  // Every slot of the start-up list built as a recording double of its class.
  void RecordAll() {
    Record<PreloadingService>();
    Record<InternetConnectionCheckerService>();
    // Services that also hear of syncs, pauses or focus get their own recorder. With the default
    // one the real handler would run and leave no entry.
    Record<ProgressCloudSyncService, RecordedCloudSync>();
    Record<StellanStatsService, RecordedPausable<StellanStatsService>>();
    Record<StellanAchievementsService, RecordedPausable<StellanAchievementsService>>();
    Record<AdditionalParamsService>();
    Record<GoogleAdsAnalyticService>();
    Record<AdsManagerService>();
    Record<RemoteConfigService>();
    Record<StellanCloudSaveService>();
    Record<EnergyService, RecordedEnergy>();
    Record<LocalizationInitializeService>();
    Record<CarSelectedHandlerService>();
    Record<FirstSessionService>();
    Record<CurrencyService>();
    Record<MainSceneService>();
    Record<CareerManagerService>();
    Record<ConnectioFailService>();
    Record<SevenDayPopUpService>();
    Record<TracesManagerService>();
    Record<RateUsViewService>();
    Record<GadsmeService>();
    Record<TleService>();
  }

  // The boot scene's two objects, built in one batch as a scene load does.
  GameInitializer* Boot(const std::vector<engine::GameObject*>& listeners = {}) {
    auto& world = app().world();
    world.BeginConstruction();
    auto* resources = engine::GameObject::Create("ServiceResources")->AddComponent<ServiceResources>();
    resources->LoadingMenuData = std::make_shared<LoadingMenuData>();
    resources->LoadingMenuData->_videoSceneIndex = 1;
    resources->LoadingMenuData->_defaultMainMenuIndex = 2;
    initializerObject = engine::GameObject::Create("GameInitializer");
    auto* initializer = initializerObject->AddComponent<GameInitializer>();
    for (auto* listener : listeners) initializer->remoteListenerObjects.emplace_back(listener);
    // Start-up runs within this call, without a Tick, so the menu indices and the listener list
    // have to be filled in before it. That is why the whole setup sits between Begin and End.
    world.EndConstruction();
    return initializer;
  }

  // Destroys at once, so the disposal is complete when the next line of a test reads the journal.
  void DestroyInitializer() { engine::DestroyImmediate(initializerObject); }

  // The journal's entries of one kind, with the kind stripped.
  std::vector<std::string> Entries(std::string_view kind) const {
    // Keeps the journal's order. Entries("dispose") turns "dispose TleService" into "TleService"
    // and skips entries of other kinds.
    std::vector<std::string> out;
    const std::string prefix = std::string(kind) + " ";
    for (const auto& e : journal)
      if (e.rfind(prefix, 0) == 0) out.push_back(e.substr(prefix.size()));
    return out;
  }

  Journal journal;
  engine::GameObject* initializerObject = nullptr;
};

TEST_F(GameInitializerTest, BuildsPreparesAndInitialisesEveryServiceInTheGameOrder) {
  RecordAll();
  // Set to true first, so that finding it false later shows that start-up turned it off.
  app().runInBackground = true;
  GameInitializer* initializer = Boot();

  EXPECT_EQ(Entries("prepare"), kGameOrder);
  EXPECT_EQ(Entries("initialize"), kGameOrder);
  // Every Prepare runs before the first Initialize.
  EXPECT_EQ(journal[kGameOrder.size() - 1], "prepare TleService");
  EXPECT_EQ(initializer->ActiveServicesDebug(), kGameOrder);
  EXPECT_EQ(ServiceLocator::Count(), kGameOrder.size());
  EXPECT_FALSE(app().runInBackground);
  EXPECT_TRUE(log().Errors().empty()) << log().Errors().front();
  // Each double is registered under the class of its slot.
  EXPECT_NE(ServiceContext::EnergyService(), nullptr);
  EXPECT_NE(ServiceContext::TleService(), nullptr);
  EXPECT_NE(ServiceLocator::Get<PreloadingService>(), nullptr);
}

TEST_F(GameInitializerTest, StartClearsWhateverTheRegistryHeldBefore) {
  // Stands for a service left in the registry by an earlier run. After Boot the slot must hold a
  // new service, and no warning may have been logged about the one that was there.
  EnergyService stray;
  ServiceLocator::Register<EnergyService>(&stray);
  Boot();
  EXPECT_NE(ServiceContext::EnergyService(), &stray);
  EXPECT_NE(ServiceContext::EnergyService(), nullptr);
  EXPECT_TRUE(log().Warnings().empty());
}

TEST_F(GameInitializerTest, AFailingStepIsLoggedAndEveryOtherServiceStillRunsIt) {
  struct Case {
    std::string name;
    std::function<void()> fail;
    std::string error;
  };
  // The first, a middle and the last service fail in Initialize, which covers both ends of the
  // loop. The fourth fails in Prepare and must still get its Initialize, since the test expects
  // the full order for both steps.
  const std::vector<Case> cases = {
      {"first", [this] { Fail<PreloadingService>(Step::Initialize); },
       "[GameInitializer] Error initializing service PreloadingService: boom"},
      {"middle", [this] { Fail<AdsManagerService>(Step::Initialize); },
       "[GameInitializer] Error initializing service AdsManagerService: boom"},
      {"last", [this] { Fail<TleService>(Step::Initialize); },
       "[GameInitializer] Error initializing service TleService: boom"},
      {"prepare", [this] { Fail<CurrencyService>(Step::Prepare); },
       "[GameInitializer] Error preparing service CurrencyService: boom"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Restart comes before the clear, so that anything the previous case's services write while
    // going down is dropped as well.
    Restart();
    journal.clear();
    RecordAll();
    // Has to follow RecordAll, which would otherwise put the plain recorder back in the failing
    // slot.
    c.fail();
    Boot();

    EXPECT_EQ(log().Errors(), std::vector<std::string>{c.error});
    EXPECT_EQ(Entries("prepare"), kGameOrder);
    EXPECT_EQ(Entries("initialize"), kGameOrder);
    EXPECT_EQ(ServiceLocator::Count(), kGameOrder.size());
  }
}

// The flush comes first: disposed in reverse, the cloud save it goes through would be gone
// before the progress sync's own turn.
TEST_F(GameInitializerTest, ShutdownFlushesTheCloudThenDisposesInReverse) {
  RecordAll();
  Boot();
  journal.clear();
  DestroyInitializer();

  // The whole journal is compared, so besides the order it fixes the number of calls: one flush
  // and 23 disposals, with nothing between them.
  Journal expected = {"flush ProgressCloudSyncService"};
  for (auto it = kGameOrder.rbegin(); it != kGameOrder.rend(); ++it) expected.push_back("dispose " + *it);
  EXPECT_EQ(journal, expected);
  EXPECT_EQ(ServiceLocator::Count(), 0u);
  EXPECT_EQ(ProgressCloudSyncService::Instance(), nullptr);
  EXPECT_TRUE(log().Errors().empty());
}

TEST_F(GameInitializerTest, AThrowingDisposeDoesNotStopTheWalkAndTheRegistryEndsEmpty) {
  RecordAll();
  Fail<CurrencyService>(Step::Dispose);
  // RecordedCloudSync is named again so that the flush is still noted when this service is the
  // failing one.
  Fail<ProgressCloudSyncService, RecordedCloudSync>(Step::Dispose);
  Boot();
  journal.clear();
  DestroyInitializer();

  std::vector<std::string> reversed(kGameOrder.rbegin(), kGameOrder.rend());
  EXPECT_EQ(Entries("dispose"), reversed);
  EXPECT_EQ(Entries("flush"), std::vector<std::string>{"ProgressCloudSyncService"});
  // Errors come in the order of disposal. CurrencyService stands later in the start-up list than
  // ProgressCloudSyncService, so it is disposed, and fails, first.
  EXPECT_EQ(log().Errors(), (std::vector<std::string>{
                                "[GameInitializer] Error disposing service CurrencyService: boom",
                                "[GameInitializer] Error disposing service ProgressCloudSyncService: boom",
                            }));
  EXPECT_EQ(ServiceLocator::Count(), 0u);
}

TEST_F(GameInitializerTest, EngineQuitDisposesTheServicesOnce) {
  RecordAll();
  Boot();
  journal.clear();
  app().Shutdown();
  // A second round of disposals, one for the quit and one for the destroyed object, would give 46
  // entries instead of 23.
  EXPECT_EQ(Entries("dispose").size(), kGameOrder.size());
  EXPECT_EQ(ServiceLocator::Count(), 0u);
}

TEST_F(GameInitializerTest, FocusChangesReachTheServicesUnlessAnAdTookTheFocus) {
  struct Case {
    std::string name;
    std::function<void()> before;
    Journal onLoss;
    Journal onGain;
  };
  // Without an ad, losing focus flushes the cloud, then pauses two services, then tells the energy
  // service. With an ad on screen only the energy service hears of it, in both directions.
  const Journal fullLoss = {"flush ProgressCloudSyncService", "pause StellanStatsService",
                            "pause StellanAchievementsService", "focus-lost EnergyService"};
  const Journal fullGain = {"resume StellanStatsService", "resume StellanAchievementsService",
                            "focus-gained EnergyService"};
  const std::vector<Case> cases = {
      {"no ad", [] {}, fullLoss, fullGain},
      {"ad on screen",
       [] { AdPresentation::Begin(); },
       {"focus-lost EnergyService"},
       {"focus-gained EnergyService"}},
      {"ad ended",
       [] {
         AdPresentation::Begin();
         AdPresentation::End();
       },
       fullLoss, fullGain},
      {"ad flag expired",
       [this] {
         // End is never called here. After 181 seconds the flag must have lapsed, so an ad that
         // fails to report its end cannot hold back pauses and flushes for good.
         AdPresentation::Begin();
         Tick(181.0f);
       },
       fullLoss, fullGain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    RecordAll();
    Boot();
    c.before();
    // Cleared after the case's own setup, so entries from Boot or from the long Tick don't count.
    journal.clear();
    app().RaiseFocus(false);
    EXPECT_EQ(journal, c.onLoss);
    journal.clear();
    app().RaiseFocus(true);
    EXPECT_EQ(journal, c.onGain);
  }
}

TEST_F(GameInitializerTest, FocusLostToAnAdIsRememberedUntilTheNextLoss) {
  RecordAll();
  Boot();
  AdPresentation::Begin();
  app().RaiseFocus(false);
  // The ad ends before focus returns. The gain must still be treated as a return from the ad, so
  // what counts is the state at the moment of the loss.
  AdPresentation::End();
  app().RaiseFocus(true);
  journal.clear();
  // A second gain without a loss in between still counts as returning from the ad.
  app().RaiseFocus(true);
  EXPECT_EQ(journal, Journal{"focus-gained EnergyService"});

  journal.clear();
  // A new loss with no ad on screen replaces the remembered state, and the cloud is flushed again.
  app().RaiseFocus(false);
  EXPECT_EQ(Entries("flush"), std::vector<std::string>{"ProgressCloudSyncService"});
}

TEST_F(GameInitializerTest, RemoteListenersRunOnCompletionUntilShutdown) {
  auto* listenerObject = engine::GameObject::Create("Listener");
  auto* listener = listenerObject->AddComponent<RemoteListener>();
  auto* plain = engine::GameObject::Create("Plain Object");

  auto& world = app().world();
  world.BeginConstruction();
  auto* resources = engine::GameObject::Create("ServiceResources")->AddComponent<ServiceResources>();
  resources->LoadingMenuData = std::make_shared<LoadingMenuData>();
  initializerObject = engine::GameObject::Create("GameInitializer");
  auto* initializer = initializerObject->AddComponent<GameInitializer>();
  // Three kinds of entry: an object without the interface, an empty reference and a real listener.
  // The first is logged by name, the empty one is passed over without an error, and neither keeps
  // the third from being subscribed.
  initializer->remoteListenerObjects = {engine::Ref<engine::GameObject>(plain),
                                        engine::Ref<engine::GameObject>(),
                                        engine::Ref<engine::GameObject>(listenerObject)};
  world.EndConstruction();

  EXPECT_EQ(log().Errors(), std::vector<std::string>{"Plain Object not have IRmoteComplete interface"});
  RemoteConfigService::OnComplete().Invoke();
  EXPECT_EQ(listener->calls, 1);

  DestroyInitializer();
  // Raised again with the initializer gone. The count stays at 1, and the event must have no
  // subscriber left from the initializer or from its services.
  RemoteConfigService::OnComplete().Invoke();
  EXPECT_EQ(listener->calls, 1);
  EXPECT_FALSE(RemoteConfigService::OnComplete().HasSubscribers());
}

TEST_F(GameInitializerTest, ADestroyedListenerIsNotCalled) {
  auto* listenerObject = engine::GameObject::Create("Listener");
  listenerObject->AddComponent<RemoteListener>();
  Boot({listenerObject});
  // Destroyed after start-up has taken it in, so the completion event meets a listener that no
  // longer exists.
  engine::DestroyImmediate(listenerObject);
  RemoteConfigService::OnComplete().Invoke();  // must not reach the destroyed component
  // The real services may report what this bare boot lacks (sections, templates);
  // nothing else may fail.
  for (const std::string& error : log().Errors()) {
    const bool serviceReport = error.rfind("[Service: ", 0) == 0 || error.rfind("Remote config ", 0) == 0;
    EXPECT_TRUE(serviceReport) << error;
  }
}

// ---- the real boot scene ----

class BootSceneTest : public test::AppFixture {
 protected:
  // Saved preferences, the assets path and extra scenes have to be in place before this call,
  // since start-up reads them while it runs.
  void StartGame() {
    InstallGame(app());
    app().Start(0);
  }
};

TEST_F(BootSceneTest, StartsEveryServiceCleanlyAndKeepsThemAcrossSceneLoads) {
  // This scene holds no initializer and no resources object, so the ones found after the load must
  // have come along from the boot scene.
  engine::SceneManager::RegisterScene(7, "Elsewhere", [] { engine::GameObject::Create("Scenery"); });
  StartGame();

  EXPECT_EQ(ServiceLocator::Count(), kGameOrder.size());
  EXPECT_TRUE(log().Errors().empty()) << log().Errors().front();
  EXPECT_TRUE(log().Warnings().empty()) << log().Warnings().front();
  ASSERT_NE(ServiceContext::MainSceneService(), nullptr);
  EXPECT_EQ(ServiceContext::MainSceneService()->VideoSceneIndex(), 1);
  EXPECT_EQ(ServiceContext::MainSceneService()->MainMenuSceneIndex(), 2);
  ASSERT_NE(CommonGameplaySettings::CameraSettings(), nullptr);
  EXPECT_EQ(engine::Screen::sleepTimeout(), engine::Screen::NeverSleep);

  engine::SceneManager::LoadScene(7);
  // The load takes effect with the next frame; the active scene is checked only after it.
  Tick();
  EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex(), 7);
  EXPECT_NE(engine::FindObjectOfType<GameInitializer>(), nullptr);
  EXPECT_NE(ServiceResources::Instance(), nullptr);
  EXPECT_EQ(ServiceLocator::Count(), kGameOrder.size());

  app().Shutdown();
  EXPECT_EQ(ServiceLocator::Count(), 0u);
}

TEST_F(BootSceneTest, MenuFrameRateFollowsTheSavedChoice) {
  struct Case {
    std::optional<int> saved;
    int fps;
  };
  // Only a saved 0 gives 30 frames a second. A missing key counts the same as 1 or 2 and gives 60.
  for (const Case& c : std::vector<Case>{{std::nullopt, 60}, {0, 30}, {1, 60}, {2, 60}}) {
    SCOPED_TRACE(c.saved ? std::to_string(*c.saved) : "absent");
    Restart();
    // Clears what earlier runs saved, so that the case without a value really finds none.
    engine::PlayerPrefs::DeleteAll();
    if (c.saved) engine::PlayerPrefs::SetInt("FpsStatus", *c.saved);
    StartGame();
    EXPECT_EQ(app().targetFrameRate, c.fps);
  }
}

TEST_F(BootSceneTest, MissingGameplaySettingsFailOnlyThePreloadingStep) {
  test::TempDir emptyAssets;
  auto options = DefaultOptions();
  // With an empty assets folder there are no gameplay settings to load, which makes the preloading
  // step throw.
  options.assetsPath = emptyAssets.path();
  Recreate(options);
  StartGame();

  const auto errors = log().Errors();
  const std::string prefix = "[GameInitializer] Error initializing service PreloadingService: ";
  // Counts only the lines of this one failure, exactly one, and leaves the text after the prefix
  // open. Other errors caused by the missing assets don't upset the count.
  EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                          [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }),
            1);
  EXPECT_EQ(CommonGameplaySettings::CameraSettings(), nullptr);
  // The failed service stays registered like the rest, so the count is still the full 23.
  EXPECT_EQ(ServiceLocator::Count(), kGameOrder.size());
}

}  // namespace
}  // namespace tarn
