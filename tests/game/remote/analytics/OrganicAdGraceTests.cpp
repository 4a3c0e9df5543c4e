/*
 * Checks when organic players may be shown interstitials and automatic offers. A grace measured in
 * play time refuses both; after it interstitials are spaced by seconds and offers by minutes, and
 * a paid attribution lifts all three limits. Each test calls Init, then lets frames pass or moves
 * the clock and asks the static CanShow methods, which also give the reason for a refusal. State,
 * play time and last offer time are kept in preferences, so a restart or a second store on the
 * same path shows what survives.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/DateTime.h"
#include "engine/device/Clock.h"
#include "engine/device/Device.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/remote/RemoteConfigService.h"
#include "game/remote/analytics/OrganicAdGrace.h"
#include "game/remote/analytics/TenjinProvider.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

// The default of 15 grace minutes, in seconds.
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
    // A second store on the same path reads what was written out, not what the running game holds
    // in memory. The default of -1 tells a value never saved from a saved 0.
    engine::PreferenceStore onDisk(dataPath());
    return onDisk.GetFloat(OrganicAdGrace::PrefPlayTime, -1.0f);
  }
  // An update time later than the first install time marks a player who had the game before. It
  // has to be set before Init, which takes the decision.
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
  // 1799 frames at half a second each make 899.5 s, so the single half-second frame below is the
  // one that completes the 900.
  EXPECT_TRUE(OrganicAdGrace::IsGraceActive());
  EXPECT_FALSE(CanShow());
  EXPECT_EQ(Reason(), "organic grace");
  Tick(0.5f);
  EXPECT_FALSE(OrganicAdGrace::IsGraceActive());
  EXPECT_TRUE(log().Contains("[OrganicAdGrace] Finished: grace time passed, play time 900s"));
  // The component lives only as long as the grace; the finished state stays behind in the
  // preferences.
  EXPECT_EQ(OrganicAdGrace::Instance(), nullptr);
  EXPECT_EQ(engine::PlayerPrefs::GetInt(OrganicAdGrace::PrefState), OrganicAdGrace::StateDone);

  EXPECT_TRUE(CanShow());
  OrganicAdGrace::NotifyInterstitialShown();
  Seconds(119.0f, 0.5f);
  EXPECT_FALSE(CanShow());
  EXPECT_EQ(Reason(), "organic interval 120s");
  // 119 s and this one frame of 1 s make the full 120, so the pacing counts a long frame whole
  // where the grace would take only half a second of it.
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
  // The first interstitial was free because none had been shown; from the notice on, the interval
  // holds for this player too.
  EXPECT_FALSE(CanShow());
}

TEST_F(OrganicAdGraceTest, AFailedInstallTimeQueryCountsAsFresh) {
  engine::PackageInfo::Data().failQuery = true;
  OrganicAdGrace::Init();
  // With no install times to compare, the player is treated as new and gets the grace, at the cost
  // of one warning in the log.
  EXPECT_TRUE(OrganicAdGrace::IsGraceActive());
  EXPECT_EQ(log().Warnings(),
            std::vector<std::string>{
                "[OrganicAdGrace] Install time check failed: package information is unavailable"});
}

TEST_F(OrganicAdGraceTest, TheDecisionIsTakenOnceAndThePlayTimeCarriesAcrossLaunches) {
  OrganicAdGrace::Init();
  // Half a second is the longest frame that counts in full, so these frames add up to exactly 100
  // s.
  Seconds(100.0f, 0.5f);
  Restart();
  // An update installed since does not take the running grace away.
  UpdatedInstall();
  OrganicAdGrace::Init();
  EXPECT_TRUE(OrganicAdGrace::IsGraceActive());
  // The whole 100 s come back, not just the 60 s of the last full-minute save.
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
  // 60 and 70 make 130 s, but the last full minute was at 120, so the disk is 10 s behind until
  // the pause below.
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
  // The grace looks at the attribution on its next frame, so it is still active until this Tick.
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
  // A negative grace is no usable value, so the default of 15 stays, while the other two fields of
  // the same config are taken over.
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
  // Zero, unlike a negative number, is a value of its own: it ends the running grace on this frame
  // and lets one interstitial follow another at once.
  Tick();
  EXPECT_FALSE(OrganicAdGrace::IsGraceActive());
  OrganicAdGrace::NotifyInterstitialShown();
  EXPECT_TRUE(CanShow());
}

TEST_F(OrganicAdGraceTest, InitListensToRemoteCompletionOnceAndRestartRunsTheGraceAgain) {
  UpdatedInstall();
  OrganicAdGrace::Init();
  OrganicAdGrace::Init();
  // A second subscription would make each remote completion be handled twice.
  EXPECT_EQ(RemoteConfigService::OnComplete().Count(), 1u);

  // Init decided against a grace for this updated install, and RestartGrace overrides that.
  // Calling it again below must reuse the running component and not add another.
  OrganicAdGrace::RestartGrace();
  EXPECT_TRUE(log().Contains("[OrganicAdGrace] Restarted"));
  EXPECT_TRUE(OrganicAdGrace::IsGraceActive());
  ASSERT_NE(OrganicAdGrace::Instance(), nullptr);
  OrganicAdGrace::RestartGrace();
  EXPECT_EQ(engine::FindObjectsOfType<OrganicAdGrace>().size(), 1u);
}

// ---- automatic offers ----

class OrganicAutoOfferTest : public OrganicAdGraceTest {
 protected:
  static std::string OfferReason() {
    std::string reason;
    OrganicAdGrace::CanShowAutoOffer(reason);
    return reason;
  }
  // Past the grace, organic, offers spaced by `minutes`.
  static void AfterGrace(int minutes) {
    UpdatedInstall();
    OrganicAdGrace::Init();
    OrganicAdsConfig remote;
    remote.AutoOfferIntervalMinutes = minutes;
    OrganicAdGrace::ApplyConfig(&remote);
  }
  // Offers are spaced by the UTC clock and not by frames, so tests move the clock instead of
  // ticking.
  static void SetNow(std::int64_t unixMs) {
    engine::Clock::SetNowUtc(engine::DateTime::FromUnixTimeMilliseconds(unixMs));
  }
  static constexpr std::int64_t kNow = 1'750'000'000'000;
  static constexpr std::int64_t kMinute = 60'000;
};

TEST_F(OrganicAutoOfferTest, TheGraceRefusesAnOfferAndKeepsTheLastOfferTime) {
  OrganicAdGrace::Init();
  engine::PlayerPrefs::SetString(OrganicAdGrace::PrefLastAutoOffer, "123");
  std::string reason;
  EXPECT_FALSE(OrganicAdGrace::CanShowAutoOffer(reason));
  EXPECT_EQ(reason, "organic grace");
  EXPECT_EQ(engine::PlayerPrefs::GetString(OrganicAdGrace::PrefLastAutoOffer), "123");
  // A paid answer ends the grace, and paid players' offers are never spaced.
  TenjinProvider::SetOrganicUser(false);
  Tick();
  OrganicAdsConfig remote;
  remote.AutoOfferIntervalMinutes = 60;
  OrganicAdGrace::ApplyConfig(&remote);
  SetNow(kNow);
  OrganicAdGrace::NotifyAutoOfferShown();
  // Asked at the very moment of the last offer, with an interval of 60 minutes: an organic player
  // would be refused here.
  EXPECT_TRUE(OrganicAdGrace::CanShowAutoOffer(reason));
  EXPECT_EQ(reason, "");
}

TEST_F(OrganicAutoOfferTest, TheIntervalSpacesOrganicOffersByTheStoredTime) {
  AfterGrace(60);
  SetNow(kNow);
  std::string reason;
  EXPECT_TRUE(OrganicAdGrace::CanShowAutoOffer(reason)) << "no offer yet";
  OrganicAdGrace::NotifyAutoOfferShown();
  EXPECT_EQ(engine::PlayerPrefs::GetString(OrganicAdGrace::PrefLastAutoOffer), std::to_string(kNow));
  engine::PreferenceStore onDisk(dataPath());
  EXPECT_EQ(onDisk.GetString(OrganicAdGrace::PrefLastAutoOffer), std::to_string(kNow)) << "saved at once";

  struct Case {
    std::int64_t since;
    bool allowed;
  };
  // The limit is inclusive: one millisecond short of 60 minutes is refused, exactly 60 is allowed.
  // The last case is a clock set back by five minutes; spacing from a future time would block
  // offers until the clock caught up, so it is allowed.
  for (const Case c : {Case{30 * kMinute, false}, Case{60 * kMinute - 1, false}, Case{60 * kMinute, true},
                       Case{-5 * kMinute, true}}) {
    SetNow(kNow + c.since);
    EXPECT_EQ(OrganicAdGrace::CanShowAutoOffer(reason), c.allowed) << c.since;
    // The same string serves all the cases, so an allowed call has to clear the text the refusal
    // before it left.
    EXPECT_EQ(reason, c.allowed ? "" : "organic offer interval 60min") << c.since;
  }
  EXPECT_TRUE(log().Contains("[OrganicAdGrace] Last automatic offer lies in the future: not spacing"));

  AfterGrace(0);
  SetNow(kNow + kMinute);
  EXPECT_TRUE(OrganicAdGrace::CanShowAutoOffer(reason)) << "0 spaces nothing";
}

TEST_F(OrganicAutoOfferTest, AStoredTimeThatIsNoNumberIsIgnored) {
  AfterGrace(60);
  SetNow(kNow);
  // Nothing at all, no digits, digits with a tail, and a number beyond the 64-bit range of about
  // 9.2e18. None of them may hold an offer back.
  for (const char* text : {"", "soon", "12x", "99999999999999999999999"}) {
    engine::PlayerPrefs::SetString(OrganicAdGrace::PrefLastAutoOffer, text);
    EXPECT_EQ(OfferReason(), "") << text;
  }
  EXPECT_TRUE(log().Contains("[OrganicAdGrace] Stored last automatic offer 'soon' is not a number: ignored"));
}

TEST_F(OrganicAutoOfferTest, RemoteIntervalsBelowZeroOrAboveAWeekAreMended) {
  OrganicAdGrace::Init();
  OrganicAdsConfig remote;
  struct Case {
    int remote, kept;
  };
  // 10080 minutes are 7 * 24 * 60, one week. Values outside 0 to 10080 move to the nearer end, so
  // -1 gives 0 and 10081 gives 10080, whereas a negative GraceMinutes falls back to its default.
  for (const Case c : {Case{-1, 0}, Case{0, 0}, Case{90, 90}, Case{10080, 10080}, Case{10081, 10080}}) {
    remote.AutoOfferIntervalMinutes = c.remote;
    OrganicAdGrace::ApplyConfig(&remote);
    EXPECT_EQ(OrganicAdGrace::Config().AutoOfferIntervalMinutes, c.kept) << c.remote;
  }
  EXPECT_TRUE(log().Contains("[OrganicAdGrace] Auto offer interval -1min is negative: 0min"));
  EXPECT_TRUE(log().Contains("[OrganicAdGrace] Auto offer interval 10081min is too long: 10080min"));
}

}  // namespace
}  // namespace tarn
