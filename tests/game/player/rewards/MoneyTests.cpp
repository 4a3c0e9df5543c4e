/*
 * Checks money from the currency service through to the stored balance, the sounds and the
 * on-screen text. Start puts a balance into PlayerPrefs, reloads the parameters from it and
 * registers the service, in that order, since the service takes its opening balance from the
 * parameters. Changes then go through PlayerData's functions or straight to the service, and the
 * tests compare the service, the parameters and the store, which have to agree.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Text.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceLocator.h"
#include "game/core/services/ServiceResources.h"
#include "game/player/PlayerData.h"
#include "game/player/rewards/CurrencyService.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::PlayerPrefs;

// The service is a member and is registered by address, so it must not be used through the locator
// after the test ends.
class MoneyTest : public test::AppFixture {
 protected:
  // The player parameters hold `money`, then the service starts from them.
  void Start(int money) {
    PlayerPrefs::SetInt("Money", money);
    AdditionalParamsService::ReloadFromPrefs();
    ServiceLocator::Register<CurrencyService>(&service);
  }
  engine::Camera* MakeCamera() {
    engine::GameObject* go = engine::GameObject::Create("Main Camera");
    // The tag is what makes this the main camera; the sound tests count the audio sources on its
    // object.
    go->SetTag(engine::Camera::kMainCameraTag);
    return go->AddComponent<engine::Camera>();
  }
  void MakeClips() {
    auto* resources = engine::GameObject::Create("ServiceResources")->AddComponent<ServiceResources>();
    resources->AddMoneySound = engine::AudioClip::Create("add", 44100, 1, 44100);  // 1 s
    // 22050 samples at 44100 per second last 0.5 s.
    resources->LessMoneySound = engine::AudioClip::Create("less", 22050, 1, 44100);
  }
  // Counts the audio sources on the camera's object; a sound in progress shows up as one of them.
  static int Sources(engine::Camera* camera) {
    return static_cast<int>(camera->gameObject()->GetComponents<engine::AudioSource>().size());
  }

  CurrencyService service;
};

TEST_F(MoneyTest, AddMoneyAddsAndMirrorsTheBalanceIntoTheStore) {
  Start(1000);
  int changes = 0;
  auto sub = service.CurrencyChanged.Subscribe([&](CurrencyType type) {
    EXPECT_EQ(type, CurrencyType::Money);
    ++changes;
  });
  PlayerData::AddMoney(500);
  EXPECT_EQ(service.GetCurrencyAmount(CurrencyType::Money), 1500);
  EXPECT_EQ(AdditionalParamsService::Money(), 1500);
  EXPECT_EQ(PlayerPrefs::GetInt("Money"), 1500);
  EXPECT_EQ(changes, 1);

  PlayerData::AddMoney(-200);  // a negative amount lowers it
  EXPECT_EQ(PlayerData::Money(), 1300) << "no live component: the parameters' value";
}

TEST_F(MoneyTest, SpendingMoreThanTheBalanceChangesNothing) {
  Start(300);
  int changes = 0;
  auto sub = service.CurrencyChanged.Subscribe([&](CurrencyType) { ++changes; });
  // A removal larger than the balance is refused as a whole; it does not lower 300 to 0. Neither
  // refused call may raise a change event.
  PlayerData::RemoveMoney(301);
  EXPECT_FALSE(PlayerData::TrySpendMoney(301));
  EXPECT_EQ(service.GetCurrencyAmount(CurrencyType::Money), 300);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(PlayerPrefs::GetInt("Money"), 300);

  // Spending exactly the balance is allowed, and removing 0 from an empty balance is harmless.
  EXPECT_TRUE(PlayerData::TrySpendMoney(300));
  EXPECT_EQ(PlayerPrefs::GetInt("Money"), 0);
  PlayerData::RemoveMoney(0);
  EXPECT_EQ(service.GetCurrencyAmount(CurrencyType::Money), 0);
}

TEST_F(MoneyTest, PuzzleIsNeverRegistered) {
  Start(10);
  EXPECT_FALSE(service.IsCurrencyValid(CurrencyType::Puzzle));
  EXPECT_EQ(service.GetCurrencyAmount(CurrencyType::Puzzle), 0);
  service.AddCurrency(CurrencyType::Puzzle, 5);
  // Even a spend of 0 fails for an unregistered type, and the AddCurrency call before it did not
  // register one.
  EXPECT_FALSE(service.TryToSubstractCurrency(CurrencyType::Puzzle, 0));
  EXPECT_EQ(service.GetCurrencyAmount(CurrencyType::Puzzle), 0);

  service.AddCurrencyType(CurrencyType::Puzzle, 7);
  service.AddCurrencyType(CurrencyType::Puzzle, 99);  // the first registration stays
  EXPECT_EQ(service.GetCurrencyAmount(CurrencyType::Puzzle), 7);
  service.RemoveCurrencyType(CurrencyType::Puzzle);
  EXPECT_FALSE(service.IsCurrencyValid(CurrencyType::Puzzle));
}

TEST_F(MoneyTest, ReloadRebuildsMoneyFromTheParameters) {
  Start(10);
  service.AddCurrencyType(CurrencyType::Puzzle, 3);
  // The parameters change before the subscription is made, so the count covers the reload alone.
  AdditionalParamsService::SetMoney(4200, false);
  int changes = 0;
  auto sub = service.CurrencyChanged.Subscribe([&](CurrencyType) { ++changes; });
  // The reload starts the set of currencies over: Money takes 4200 from the parameters and the
  // added Puzzle entry is gone. One event is raised in all.
  service.ReloadFromParams();
  EXPECT_EQ(service.GetCurrencyAmount(CurrencyType::Money), 4200);
  EXPECT_FALSE(service.IsCurrencyValid(CurrencyType::Puzzle));
  EXPECT_EQ(changes, 1);
}

TEST_F(MoneyTest, ASecondAddWhileTheFirstSoundPlaysIsSilent) {
  Start(0);
  MakeClips();
  engine::Camera* camera = MakeCamera();
  PlayerData::AddMoney(10);
  // Both amounts are added, but the second call finds a sound still playing and makes no second
  // source.
  PlayerData::AddMoney(20);
  EXPECT_EQ(PlayerData::Money(), 30);
  ASSERT_EQ(Sources(camera), 1);
  auto* source = camera->gameObject()->GetComponent<engine::AudioSource>();
  EXPECT_FLOAT_EQ(source->volume(), CurrencyService::AddSoundVolume);
  EXPECT_TRUE(source->ignoreListenerPause());

  // 1.5 s outlasts the 1 s clip, so the spend that follows is free to play its own sound at its
  // own volume.
  Seconds(1.5F);  // the clip has played and its source is gone
  EXPECT_EQ(Sources(camera), 0);
  PlayerData::RemoveMoney(5);
  ASSERT_EQ(Sources(camera), 1);
  EXPECT_FLOAT_EQ(camera->gameObject()->GetComponent<engine::AudioSource>()->volume(),
                  CurrencyService::SpendSoundVolume);
}

TEST_F(MoneyTest, NoMainCameraPlaysNothingButStillAdds) {
  Start(0);
  // With the clips present, the missing camera is the one thing that can keep the sound from
  // playing.
  MakeClips();
  PlayerData::AddMoney(10);
  EXPECT_EQ(PlayerData::Money(), 10);
}

// Sums are made wide and held at the int limits: a balance never wraps to the other sign.
TEST_F(MoneyTest, GiftsStopAtTheIntLimitInsteadOfWrapping) {
  constexpr int kMax = std::numeric_limits<int>::max();
  Start(5000);
  auto* data = engine::GameObject::Create("PlayerData")->AddComponent<PlayerData>();
  // Each call without an amount gives 500,000,000, so four of them on top of 5,000 make
  // 2,000,005,000. A fifth would make 2,500,005,000, above the int limit of 2,147,483,647, so the
  // balance is held there, and a sixth changes nothing.
  for (int gift = 1; gift <= 4; ++gift) data->AddMoney();
  EXPECT_EQ(PlayerData::Money(), 2000005000);
  data->AddMoney();
  EXPECT_EQ(PlayerData::Money(), kMax) << "the fifth gift";
  EXPECT_EQ(PlayerPrefs::GetInt("Money"), kMax);
  data->AddMoney();
  EXPECT_EQ(service.GetCurrencyAmount(CurrencyType::Money), kMax);
}

TEST_F(MoneyTest, AddAndSpendHoldTheirResultsAtTheIntLimits) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  struct Case {
    const char* name;
    int balance;
    bool spend;  // TryToSubstractCurrency, else AddCurrency
    int amount;
    bool accepted;
    int after;
  };
  // Negative amounts reverse the direction. Spending the lowest int from 100 means 100 +
  // 2,147,483,648, where even the negated amount does not fit an int, so the sum needs a wider
  // type before it is held at the maximum. A refused spend leaves the balance untouched.
  const Case cases[] = {
      {"add up to the limit", kMax - 10, false, 10, true, kMax},
      {"add past the limit", kMax - 10, false, 11, true, kMax},
      {"negative add past the bottom", kMin + 5, false, -6, true, kMin},
      {"negative add from zero", 0, false, -250, true, -250},
      {"negative spend raises to the limit", kMax - 1, true, -5, true, kMax},
      {"negative spend of the lowest int", 100, true, kMin, true, kMax},
      {"spend of the whole balance", 700, true, 700, true, 0},
      {"spend above the balance", 700, true, 701, false, 700},
      {"spend of the largest int", kMax - 1, true, kMax, false, kMax - 1},
  };
  Start(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The balance is set through the parameters and a reload, not by adding, so the clamping under
    // test plays no part in the setup.
    AdditionalParamsService::SetMoney(c.balance, false);
    service.ReloadFromParams();
    ASSERT_EQ(service.GetCurrencyAmount(CurrencyType::Money), c.balance);
    // AddCurrency gives no result to check, so the add cases keep true and list it as expected.
    bool accepted = true;
    if (c.spend) {
      accepted = service.TryToSubstractCurrency(CurrencyType::Money, c.amount);
    } else {
      service.AddCurrency(CurrencyType::Money, c.amount);
    }
    EXPECT_EQ(accepted, c.accepted);
    EXPECT_EQ(service.GetCurrencyAmount(CurrencyType::Money), c.after);
  }
}

TEST_F(MoneyTest, TheComponentShowsAndFollowsTheBalance) {
  Start(1234567);
  engine::GameObject* go = engine::GameObject::Create("Money");
  auto* first = engine::GameObject::Create("Text")->AddComponent<engine::ui::TextLabel>();
  engine::GameObject* puzzleCounter = engine::GameObject::Create("Puzzle");
  auto* data = go->AddComponent<PlayerData>();
  // The references are set before the first Tick, and the text and the hidden puzzle counter are
  // checked after it.
  data->moneyText = first;
  data->puzzleObject = puzzleCounter;
  Tick();
  EXPECT_EQ(PlayerData::Instance(), data);
  EXPECT_EQ(first->text(), "1,234,567");
  EXPECT_FALSE(puzzleCounter->activeSelf());

  // This goes to the service directly, so the label and the stored value can follow only if the
  // component reacts to the change.
  service.AddCurrency(CurrencyType::Money, 3);
  EXPECT_EQ(first->text(), "1,234,570");
  EXPECT_EQ(PlayerData::Money(), 1234570);
  EXPECT_EQ(PlayerPrefs::GetInt("Money"), 1234570) << "mirrored by the component";

  engine::Destroy(go);
  // The instance is checked after a further Tick, which gives the destruction time to take effect.
  Tick();
  EXPECT_EQ(PlayerData::Instance(), nullptr);
}

}  // namespace
}  // namespace tarn
