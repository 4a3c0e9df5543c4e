#include <gtest/gtest.h>

#include <string>

#include "engine/device/Device.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/remote/RemoteConfigService.h"
#include "game/remote/analytics/OrganicAdGrace.h"
#include "game/remote/analytics/TenjinProvider.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

constexpr float kGraceSeconds = 900.0f;

class OrganicAdGraceTest : public test::AppFixture {
 protected:
  static bool CanShow() {
    std::string reason;
    return OrganicAdGrace::CanShowInterstitial(reason);
  }
  static std::string Reason() {
    std::string reason;
    OrganicAdGrace::CanShowInterstitial(reason);
    return reason;
  }
  // What a killed game would find on disk.
  float SavedPlayTime() const {
    engine::PreferenceStore onDisk(dataPath());
    return onDisk.GetFloat(OrganicAdGrace::PrefPlayTime, -1.0f);
  }
  static void UpdatedInstall() {
    engine::PackageInfo::Data().firstInstallTime = 1'700'000'000'000;
    engine::PackageInfo::Data().lastUpdateTime = 1'710'000'000'000;
  }
};

TEST_F(OrganicAdGraceTest, AFreshInstallSeesNoInterstitialDuringItsGraceThenOrganicPacing) {
  OrganicAdGrace::Init();
  EXPECT_TRUE(log().Contains("[OrganicAdGrace] Active, play time 0s, organic True"));
  ASSERT_NE(OrganicAdGrace::Instance(), nullptr);
  EXPECT_EQ(OrganicAdGrace::Instance()->gameObject()->name(), "OrganicAdGrace");
  EXPECT_EQ(OrganicAdGrace::GraceSeconds(), kGraceSeconds);

  // A frame longer than half a second counts as half a second.
  Frames(1799, 2.0f);
  EXPECT_TRUE(OrganicAdGrace::IsGraceActive());
  EXPECT_FALSE(CanShow());
  EXPECT_EQ(Reason(), "organic grace");
  Tick(0.5f);
  EXPECT_FALSE(OrganicAdGrace::IsGraceActive());
  EXPECT_TRUE(log().Contains("[OrganicAdGrace] Finished: grace time passed, play time 900s"));
  EXPECT_EQ(OrganicAdGrace::Instance(), nullptr);
  EXPECT_EQ(engine::PlayerPrefs::GetInt(OrganicAdGrace::PrefState), OrganicAdGrace::StateDone);

  EXPECT_TRUE(CanShow());
  OrganicAdGrace::NotifyInterstitialShown();
  Seconds(119.0f, 0.5f);
  EXPECT_FALSE(CanShow());
  EXPECT_EQ(Reason(), "organic interval 120s");
  Tick(1.0f);
  EXPECT_TRUE(CanShow());
}

TEST_F(OrganicAdGraceTest, AnUpdatedInstallGetsNoGraceButOrganicPacing) {
  UpdatedInstall();
  OrganicAdGrace::Init();
  EXPECT_EQ(OrganicAdGrace::State(), OrganicAdGrace::StateDone);
  EXPECT_EQ(OrganicAdGrace::Instance(), nullptr);
  EXPECT_TRUE(log().Contains("[OrganicAdGrace] Not active, play time 0s, organic True"));
  EXPECT_TRUE(CanShow());
  OrganicAdGrace::NotifyInterstitialShown();
  EXPECT_FALSE(CanShow());
}

TEST_F(OrganicAdGraceTest, AFailedInstallTimeQueryCountsAsFresh) {
  engine::PackageInfo::Data().failQuery = true;
  OrganicAdGrace::Init();
  EXPECT_TRUE(OrganicAdGrace::IsGraceActive());
  EXPECT_EQ(log().Warnings(),
            std::vector<std::string>{
                "[OrganicAdGrace] Install time check failed: package information is unavailable"});
}

TEST_F(OrganicAdGraceTest, TheDecisionIsTakenOnceAndThePlayTimeCarriesAcrossLaunches) {
  OrganicAdGrace::Init();
  Seconds(100.0f, 0.5f);
  Restart();
  // An update installed since does not take the running grace away.
  UpdatedInstall();
  OrganicAdGrace::Init();
  EXPECT_TRUE(OrganicAdGrace::IsGraceActive());
  EXPECT_FLOAT_EQ(OrganicAdGrace::PlayTime(), 100.0f);
  Seconds(kGraceSeconds - 100.0f, 0.5f);
  EXPECT_FALSE(OrganicAdGrace::IsGraceActive());
}

TEST_F(OrganicAdGraceTest, AKilledGameLosesAtMostAMinuteOfPlay) {
  OrganicAdGrace::Init();
  Seconds(59.5f, 0.5f);
  EXPECT_FLOAT_EQ(SavedPlayTime(), 0.0f);
  Tick(0.5f);
  EXPECT_FLOAT_EQ(SavedPlayTime(), 60.0f);
  Seconds(70.0f, 0.5f);
  EXPECT_FLOAT_EQ(SavedPlayTime(), 120.0f);
  // Going to the background saves at once.
  app().RaisePause(true);
  EXPECT_FLOAT_EQ(SavedPlayTime(), 130.0f);
}

TEST_F(OrganicAdGraceTest, APaidAttributionEndsTheGraceAndThePacing) {
  OrganicAdGrace::Init();
  Seconds(10.0f);
  TenjinProvider::SetOrganicUser(false);
  Tick();
  EXPECT_FALSE(OrganicAdGrace::IsGraceActive());
  EXPECT_TRUE(log().Contains("[OrganicAdGrace] Finished: paid user, play time 10s"));
  OrganicAdGrace::NotifyInterstitialShown();
  EXPECT_TRUE(CanShow());
}

TEST_F(OrganicAdGraceTest, RemoteValuesReplaceTheDefaultsFieldByField) {
  OrganicAdGrace::Init();
  OrganicAdsConfig remote;
  remote.version = "2.0";
  remote.GraceMinutes = -3;
  remote.InterstitialIntervalSeconds = 30;
  OrganicAdGrace::ApplyConfig(&remote);
  EXPECT_EQ(OrganicAdGrace::Config().version, "2.0");
  EXPECT_EQ(OrganicAdGrace::Config().GraceMinutes, 15);
  EXPECT_EQ(OrganicAdGrace::Config().InterstitialIntervalSeconds, 30);

  OrganicAdGrace::ApplyConfig(nullptr);
  EXPECT_EQ(OrganicAdGrace::Config().version, "2.0");

  // No grace and no pacing.
  remote.GraceMinutes = 0;
  remote.InterstitialIntervalSeconds = 0;
  OrganicAdGrace::ApplyConfig(&remote);
  Tick();
  EXPECT_FALSE(OrganicAdGrace::IsGraceActive());
  OrganicAdGrace::NotifyInterstitialShown();
  EXPECT_TRUE(CanShow());
}

TEST_F(OrganicAdGraceTest, InitListensToRemoteCompletionOnceAndRestartRunsTheGraceAgain) {
  UpdatedInstall();
  OrganicAdGrace::Init();
  OrganicAdGrace::Init();
  EXPECT_EQ(RemoteConfigService::OnComplete().Count(), 1u);

  OrganicAdGrace::RestartGrace();
  EXPECT_TRUE(log().Contains("[OrganicAdGrace] Restarted"));
  EXPECT_TRUE(OrganicAdGrace::IsGraceActive());
  ASSERT_NE(OrganicAdGrace::Instance(), nullptr);
  OrganicAdGrace::RestartGrace();
  EXPECT_EQ(engine::FindObjectsOfType<OrganicAdGrace>().size(), 1u);
}

}  // namespace
}  // namespace tarn
