/*
 * Checks how the owned cars and the selected car are kept in memory and in the preferences.
 * CarsOpenController mirrors its list to BuyCarData as JSON and announces changes, while
 * CarSelectedHandlerService keeps the chosen key under SelectedCar and can cover it with a
 * rewarded car that is not stored. PlayerPrefs shows the current values, whereas Saved and
 * SavedHas open a separate store on the data path and so see what has been flushed. Tests use that
 * difference to tell a write from a save.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/boot/MenuScene.h"
#include "game/core/services/ServiceLocator.h"
#include "game/player/PlayerData.h"
#include "game/player/PlayerSceneObjects.h"
#include "game/player/cars/CarSelectedHandlerService.h"
#include "game/player/cars/CarsOpenController.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/remote/analytics/FirebaseGate.h"
#include "platform/testing/FakeAnalyticsClient.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::PlayerPrefs;

class OwnedCarsTest : public test::AppFixture {
 protected:
  // Analytics is started and its gate opened before a test body runs, so events sent by the
  // controllers reach the fake client.
  OwnedCarsTest() {
    analytics = std::make_shared<platform::FakeAnalyticsClient>();
    platform::FakeAnalyticsClient::Install(analytics);
    FirebaseAnalytic::Start();
    FirebaseGate::OnResult(true, "Available");
  }
  CarsOpenController* Make() {
    auto* controller = engine::GameObject::Create("Cars")->AddComponent<CarsOpenController>();
    // Subscribes after the component is created, so a notification sent during its first load is
    // not counted in changes.
    sub = CarsOpenController::OnListCarsChanged().Subscribe([this] { ++changes; });
    return controller;
  }
  // Opens a new store on each call, so the result comes from the saved data and not from values
  // still held by PlayerPrefs.
  std::string Saved(std::string_view key) const { return engine::PreferenceStore(dataPath()).GetString(key); }
  bool SavedHas(std::string_view key) const { return engine::PreferenceStore(dataPath()).HasKey(key); }

  std::shared_ptr<platform::FakeAnalyticsClient> analytics;
  engine::Subscription sub;
  int changes = 0;
};

TEST_F(OwnedCarsTest, AFirstRunOwnsRioAndSelectsNothing) {
  CarSelectedHandlerService selected;
  ServiceLocator::Register<CarSelectedHandlerService>(&selected);
  CarsOpenController* cars = Make();
  EXPECT_EQ(cars->PlayerCars, std::vector<std::string>{"Rio"});
  // The default list is flushed on the first run, but no selection is made or stored along with
  // it.
  EXPECT_EQ(Saved("BuyCarData"), R"({"list":["Rio"]})");
  EXPECT_FALSE(selected.SelectedCarKey().has_value());
  EXPECT_FALSE(SavedHas("SelectedCar"));
  EXPECT_EQ(CarsOpenController::Instance(), cars);
}

TEST_F(OwnedCarsTest, StoredListsAreReadAndUnreadableOnesKeptAside) {
  struct Case {
    const char* stored;
    std::vector<std::string> owned;
    bool unreadable;
  };
  // Readable means an object with a list field. An empty list is valid and leaves the player with
  // no cars; broken text, another field name or a bare array gives Rio, logs an error and puts the
  // stored text under BackupKey.
  const Case cases[] = {
      {R"({"list":["Rio","Bison"]})", {"Rio", "Bison"}, false},
      {R"({"list":[]})", {}, false},
      {"garbage{", {"Rio"}, true},
      {R"({"cars":["Bison"]})", {"Rio"}, true},
      {R"(["Bison"])", {"Rio"}, true},
      {"", {"Rio"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // The rows share one application, so the preferences and the log are emptied first. Otherwise
    // a backup or an error from an earlier row would be counted for this one.
    PlayerPrefs::DeleteAll();
    log().Clear();
    PlayerPrefs::SetString("BuyCarData", c.stored);
    CarsOpenController* cars = Make();
    EXPECT_EQ(cars->PlayerCars, c.owned);
    EXPECT_EQ(PlayerPrefs::GetString("BuyCarData"), c.stored) << "nothing written over it";
    EXPECT_EQ(!log().Errors().empty(), c.unreadable);
    EXPECT_EQ(PlayerPrefs::HasKey(CarsOpenController::BackupKey), c.unreadable);
    if (c.unreadable) {
      EXPECT_EQ(Saved(CarsOpenController::BackupKey), c.stored) << "flushed before any overwrite";
    }
    // Removes this row's controller before the next row creates its own, so two do not exist side
    // by side.
    engine::DestroyImmediate(cars->gameObject());
  }
}

TEST_F(OwnedCarsTest, AddingSavesAlwaysButNotTwice) {
  CarsOpenController* cars = Make();
  cars->AddCar("Bison");
  EXPECT_EQ(Saved("BuyCarData"), R"({"list":["Rio","Bison"]})");
  EXPECT_EQ(changes, 1);
  cars->AddCar("Bison");
  EXPECT_EQ(changes, 1) << "already owned: nothing";
  EXPECT_TRUE(cars->IsCarContains("Bison"));
  EXPECT_FALSE(cars->IsCarContains("bison"));
  EXPECT_FALSE(cars->IsCarContains(""));
  EXPECT_EQ(cars->GetLastCar(), "Bison");

  // Removing a car that is not owned announces nothing. The two real removals below bring the
  // count from 1 to 3.
  cars->RemoveCar("Kitten");
  EXPECT_EQ(changes, 1);
  cars->RemoveCar("Bison");
  cars->RemoveCar("Rio");
  EXPECT_EQ(changes, 3);
  // Removing the last car stores an empty list and does not put Rio back. GetLastCar gives Rio as
  // an answer only, without making it owned.
  EXPECT_EQ(Saved("BuyCarData"), R"({"list":[]})");
  EXPECT_EQ(cars->GetLastCar(), "Rio") << "an empty list falls back to the default car";
}

TEST_F(OwnedCarsTest, ReloadReadsTheListAgain) {
  CarsOpenController* cars = Make();
  // Writing the preference directly goes around the controller, so PlayerCars is out of date until
  // the reload, which counts as one change.
  PlayerPrefs::SetString("BuyCarData", R"({"list":["Kitten"]})");
  cars->ReloadFromPrefs();
  EXPECT_EQ(cars->PlayerCars, std::vector<std::string>{"Kitten"});
  EXPECT_EQ(changes, 1);
}

TEST_F(OwnedCarsTest, ThePoliceCarIsGrantedWithItsEvent) {
  CarsOpenController* cars = Make();
  cars->UnlockAllPoliceCars();
  EXPECT_TRUE(cars->IsCarContains("PoliceCarPremium"));
  const auto names = analytics->eventNames();
  // Exactly one event: a second would mean the grant was reported twice.
  EXPECT_EQ(std::count(names.begin(), names.end(), "OpenContent"), 1);
}

TEST_F(OwnedCarsTest, ANewCarSoundsInTheMainMenuOnly) {
  // The menu scene and a tagged main camera are both set up before the car is added, because the
  // sound is played in that scene and through that camera.
  engine::SceneManager::RegisterScene(0, "Menu", [] {});
  engine::SceneManager::LoadScene(0);
  Tick();
  engine::GameObject* camera = engine::GameObject::Create("Main Camera");
  camera->SetTag(engine::Camera::kMainCameraTag);
  camera->AddComponent<engine::Camera>();
  CarsOpenController* cars = Make();
  cars->openCarSound = engine::AudioClip::Create("open", 44100, 1, 44100);
  cars->AddCar("Bison");
  // The test adds no audio source itself, so finding one on the camera shows that AddCar put it
  // there.
  auto* source = camera->GetComponent<engine::AudioSource>();
  ASSERT_NE(source, nullptr);
  EXPECT_FLOAT_EQ(source->volume(), CarsOpenController::OpenCarVolume);
  EXPECT_EQ(cars->clickSound.Get(), source);
}

TEST_F(OwnedCarsTest, SelectionIsStoredOnlyWhenItChanges) {
  // Sets the value without flushing it. SavedHas therefore stays false until the service saves,
  // which is what exposes a needless save below.
  PlayerPrefs::SetString("SelectedCar", "Bison");
  CarSelectedHandlerService selected;
  ServiceLocator::Register<CarSelectedHandlerService>(&selected);
  EXPECT_EQ(selected.SelectedCarKey(), "Bison");
  EXPECT_TRUE(selected.CheckSelectedCar("Bison"));

  selected.SelectCar("Bison");
  EXPECT_FALSE(SavedHas("SelectedCar")) << "unchanged: not written or flushed";
  // An empty key is ignored and the current selection stays.
  selected.SelectCar("");
  EXPECT_EQ(selected.SelectedCarKey(), "Bison");
  selected.SelectCar("Kitten");
  EXPECT_EQ(Saved("SelectedCar"), "Kitten");

  // The rewarded car covers the selection without replacing it: the stored key is still Kitten,
  // and that is what the reset returns to.
  selected.SelectRewardedCar("PoliceCarPremium");
  EXPECT_TRUE(selected.CheckSelectedCar("PoliceCarPremium"));
  EXPECT_EQ(PlayerPrefs::GetString("SelectedCar"), "Kitten");
  selected.ResetRewardedSelectedCar();
  EXPECT_EQ(selected.SelectedCarKey(), "Kitten");
  EXPECT_EQ(selected.RewardedCar, "");

  PlayerPrefs::SetString("SelectedCar", "Rio");
  selected.ReloadFromPrefs();
  EXPECT_EQ(selected.SelectedCarKey(), "Rio");
}

TEST_F(OwnedCarsTest, SelectLastCarTakesTheNewestOwnedCar) {
  CarSelectedHandlerService selected;
  ServiceLocator::Register<CarSelectedHandlerService>(&selected);
  CarsOpenController* cars = Make();
  cars->AddCar("Bison");
  selected.SelectLastCar();
  EXPECT_EQ(selected.SelectedCarKey(), "Bison");
  // Empties the list in memory, without RemoveCar and its save. With no owned car left, the
  // selection goes to the default one.
  cars->PlayerCars.clear();
  selected.SelectLastCar();
  EXPECT_EQ(selected.SelectedCarKey(), "Rio");
}

TEST_F(OwnedCarsTest, TheMainMenuHoldsTheOwnedListAndTheMoneyCounter) {
  MenuScene::Register();
  // The scene and its objects are registered before the load, so that they are in place when the
  // scene is built.
  PlayerSceneObjects::InstallMenuObjects();
  engine::SceneManager::LoadScene(MenuScene::BuildIndex);
  Tick();
  ASSERT_NE(CarsOpenController::Instance(), nullptr);
  EXPECT_NE(PlayerData::Instance(), nullptr);
  EXPECT_EQ(Saved("BuyCarData"), R"({"list":["Rio"]})");
  EXPECT_FALSE(SavedHas("SelectedCar"));
}

}  // namespace
}  // namespace tarn
