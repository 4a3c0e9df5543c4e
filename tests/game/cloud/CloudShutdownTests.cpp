#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/SceneManager.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/GameInstall.h"
#include "game/cloud/ProgressCloudSyncService.h"
#include "game/cloud/StellanCloudSaveService.h"
#include "game/core/boot/GameInitializer.h"
#include "game/core/services/ServiceLocator.h"
#include "support/ScriptedAuthorization.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/InMemoryCloudSave.h"

namespace tarn {
namespace {

// What the shutdown flush found: whether the cloud save's store still existed.
struct FlushProbe {
  int flushes = 0;
  bool storeGone = false;
  bool storeGoneAtFlush = false;
};

class ProbedCloudSync : public ProgressCloudSyncService {
 public:
  explicit ProbedCloudSync(FlushProbe& probe) : probe_(probe) {}
  void RequestSync(float minIntervalSeconds) override {
    if (minIntervalSeconds == 0) {
      ++probe_.flushes;
      probe_.storeGoneAtFlush = probe_.storeGone;
    }
    ProgressCloudSyncService::RequestSync(minIntervalSeconds);
  }

 private:
  FlushProbe& probe_;
};

class ProbedStore : public test::InMemoryCloudSave {
 public:
  ProbedStore(test::InMemoryCloud& cloud, engine::Application& app, FlushProbe& probe)
      : InMemoryCloudSave(cloud, app, ""), probe_(probe) {}
  ~ProbedStore() override { probe_.storeGone = true; }

 private:
  FlushProbe& probe_;
};

class CloudShutdownTest : public test::AppFixture {};

// The flush at shutdown reaches the cloud save's store after that service was
// disposed: the store must still be there, and a run still in flight must end
// harmlessly with the application.
TEST_F(CloudShutdownTest, TheShutdownFlushFindsTheDisposedStoreWithARunInFlight) {
  test::InMemoryCloud cloud;
  FlushProbe probe;
  test::ScriptedAuthorization* auth = nullptr;
  ProbedStore* store = nullptr;
  GameServiceTable::Replace<ProgressCloudSyncService>(
      [&] { return std::make_unique<ProbedCloudSync>(probe); });
  GameServiceTable::Replace<StellanCloudSaveService>([&] {
    auto scripted = std::make_unique<test::ScriptedAuthorization>();
    auto memory = std::make_unique<ProbedStore>(cloud, app(), probe);
    auth = scripted.get();
    store = memory.get();
    return std::make_unique<StellanCloudSaveService>(std::move(scripted), std::move(memory));
  });
  InstallGame(app());
  app().Start(0);
  ASSERT_NE(auth, nullptr);

  ServiceLocator::Get<StellanCloudSaveService>()->StartAfterFirebaseReady();
  auth->AnswerInitialize(true);
  auth->AnswerSignIn("player-1");
  ASSERT_TRUE(store->IsInitialized());
  for (int i = 0; i < 30 && store->RunInFlight(); ++i) Tick();
  ASSERT_FALSE(store->RunInFlight());

  // A write, a sync that does not come back before the game quits.
  engine::PlayerPrefs::SetInt("Money", 6100);
  ProgressCloudSyncService::MarkIntChanged("Money");
  store->Hold(true);
  ProgressCloudSyncService::FlushNow();
  ASSERT_TRUE(store->RunInFlight());
  probe.flushes = 0;

  app().Shutdown();
  EXPECT_EQ(probe.flushes, 1);
  EXPECT_FALSE(probe.storeGoneAtFlush);
  EXPECT_TRUE(probe.storeGone);
  EXPECT_EQ(ServiceLocator::Count(), 0U);
  for (const std::string& error : log().Errors())
    EXPECT_EQ(error.find("[GameInitializer]"), std::string::npos) << error;
}

}  // namespace
}  // namespace tarn
