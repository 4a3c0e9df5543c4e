/*
 * Exercises the garage's car carousel in a running app: which cars it lists, how the arrows move,
 * and which model ends up on the stand. The fixture wires a catalogue, an ownership list, a
 * selection service and a spawner to one controller, then logs the controller's three events as
 * short strings, so a test can check their order as well as their number. Models load over several
 * frames, so helpers step the app after an action, while tests that care about the moment in
 * between call the controller directly. A last test without the fixture covers removal from the
 * plain car list.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "game/core/boot/MenuScene.h"
#include "game/core/services/ServiceLocator.h"
#include "game/player/cars/CarDataChecker.h"
#include "game/player/cars/CarSelectedHandlerService.h"
#include "game/player/cars/CarsOpenController.h"
#include "game/player/cars/PreloadCar.h"
#include "game/tuning/garage/GarageCarData.h"
#include "game/tuning/garage/GarageMenuController.h"
#include "game/tuning/garage/GarageStand.h"
#include "game/vehicle/CarRoot.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The cars the garage browses with the authored catalogue once blocked cars are gone:
// every car but the play-reward BMWM4Premium, which needs to be owned.
const std::vector<std::string> kVisible = {"Rio",
                                           "Kitten",
                                           "Bison",
                                           "BMWM3",
                                           "TaxiPremium",
                                           "BMWM1",
                                           "PoliceCarPremium",
                                           "E36Premium",
                                           "McLaren720Premium",
                                           "AudiR8Premium"};

// Light stand-ins for the menu models of every catalogue car but `withoutModel`: an
// object named "<key>Menu" with a CarRoot.
void RegisterMenuModels(const std::string& withoutModel = "") {
  // Goes through the loaded catalogue rather than the checker's run-time copy, so cars that were
  // filtered out get a model too. A model missing from the scene is then down to the carousel and
  // not to a missing template.
  for (const auto& entry : CarData::Load()->AllCars()) {
    const std::string key = entry->Info().CarRootKey();
    if (key == withoutModel) continue;
    // The factory runs later, when a model is loaded, so it captures the key by value; a reference
    // would outlive the loop variable.
    engine::Resources::RegisterTemplate(entry->Info().pathForMenu, [key] {
      engine::GameObject* go = engine::GameObject::Create(key + "Menu");
      go->AddComponent<CarRoot>();
      return go;
    });
  }
}

// Keeps the list's order, so comparisons with kVisible check the browsing order as well as the
// membership.
std::vector<std::string> Keys(const GarageMenuController::CarList& cars) {
  std::vector<std::string> keys;
  for (const auto& car : cars) keys.push_back(car->Info().CarRootKey());
  return keys;
}

// The run-time catalogue without blocked cars, the owned list (Rio), the selection
// service and a stand with its spawner and carousel; the carousel's events are logged.
class GarageTest : public test::AppFixture {
 protected:
  // Blocked cars are removed before any activation, because the carousel takes its list from the
  // catalogue when it is activated. The spawner is assigned by hand here, and the garage is left
  // inactive so that a test can first set the selection, the ownership or the catalogue.
  GarageTest() {
    ServiceLocator::Register<CarSelectedHandlerService>(&selection);
    checker = engine::GameObject::Create("CarDataChecker")->AddComponent<CarDataChecker>();
    checker->RemoveBlockedCars();
    owned = engine::GameObject::Create("CarsOpenController")->AddComponent<CarsOpenController>();
    engine::GameObject* stand = engine::GameObject::Create("GarageStand");
    spawner = stand->AddComponent<PreloadCar>();
    garage = stand->AddComponent<GarageMenuController>();
    garage->_preloadCar = spawner;
    // Subscribed before any activation, so the first "visible" and "current" are logged too. The
    // handles are kept in the fixture to hold the subscriptions for the length of the test.
    subs.push_back(garage->OnVisibleCarsChanged.Subscribe([this] { events.emplace_back("visible"); }));
    subs.push_back(garage->OnCurrentCarChanged.Subscribe([this] { events.emplace_back("current"); }));
    subs.push_back(garage->OnCarSpawned.Subscribe([this] {
      // Asks the controller at the moment of the event, so the log shows what a listener would
      // find there. A spawn that ends without a car is logged as "spawned:none".
      CarRoot* car = garage->CurrentCar();
      events.push_back("spawned:" + (car != nullptr ? car->gameObject()->name() : std::string("none")));
    }));
  }

  void Activate() {
    garage->Activate();
    Frames(4);
  }
  std::string Current() const {
    const CarInfo* info = garage->CurrentCarInfo();
    return info != nullptr ? info->CarRootKey() : std::string("(none)");
  }
  std::string Shown() const {
    CarRoot* car = garage->CurrentCar();
    return car != nullptr ? car->gameObject()->name() : std::string("(none)");
  }
  // Menu models in the scene, destroyed ones gone.
  int Models() const {
    // Looks up one name per catalogue car, so two copies of the same model would count as one. It
    // detects models of different cars left side by side.
    int count = 0;
    for (const auto& entry : CarData::Load()->AllCars())
      if (engine::GameObject::Find(entry->Info().CarRootKey() + "Menu") != nullptr) ++count;
    return count;
  }
  void Next() {
    garage->NextCar();
    Frames(4);
  }
  void Previous() {
    garage->PreviousCar();
    Frames(4);
  }

  CarSelectedHandlerService selection;
  CarDataChecker* checker = nullptr;
  CarsOpenController* owned = nullptr;
  PreloadCar* spawner = nullptr;
  GarageMenuController* garage = nullptr;
  std::vector<engine::Subscription> subs;
  std::vector<std::string> events;
};

// Kitten is second in kVisible, hence index 1, while the first key stays Rio whatever is selected.
// Before activation the index is -1 and the first key is empty.
TEST_F(GarageTest, ActivationShowsTheSelectedCarAmongTheVisibleOnes) {
  RegisterMenuModels();
  selection.SelectCar("Kitten");
  EXPECT_FALSE(garage->IsActivated());
  EXPECT_EQ(garage->CurrentCarIndex(), -1);
  EXPECT_EQ(garage->FirstCarKey(), "");

  garage->Activate();
  EXPECT_THAT(events, ElementsAre("visible", "current")) << "the model loads across frames";
  Frames(4);
  EXPECT_THAT(events, ElementsAre("visible", "current", "spawned:KittenMenu"));
  EXPECT_TRUE(garage->IsActivated());
  EXPECT_THAT(Keys(garage->VisibleCars()), ElementsAreArray(kVisible));
  EXPECT_EQ(Current(), "Kitten");
  EXPECT_EQ(garage->CurrentCarIndex(), 1);
  EXPECT_EQ(garage->FirstCarKey(), "Rio");
  EXPECT_EQ(Shown(), "KittenMenu");
  EXPECT_EQ(selection.SelectedCarKey(), "Kitten") << "the garage selects nothing itself";
}

// With ten visible cars the index runs from 0 to 9: back from 0 gives 9, forward from 9 gives 0.
// "visible" is logged once, since moving through the list does not change it.
TEST_F(GarageTest, NextFromTheLastVisibleCarShowsTheFirstAndPreviousFromTheFirstTheLast) {
  RegisterMenuModels();
  Activate();  // nothing selected yet: the first car
  EXPECT_EQ(Current(), "Rio");
  Previous();
  EXPECT_EQ(Current(), "AudiR8Premium");
  EXPECT_EQ(garage->CurrentCarIndex(), 9);
  EXPECT_EQ(Shown(), "AudiR8PremiumMenu");
  Next();
  EXPECT_EQ(Current(), "Rio");
  EXPECT_EQ(garage->CurrentCarIndex(), 0);
  Next();
  EXPECT_EQ(Current(), "Kitten");
  EXPECT_EQ(Shown(), "KittenMenu");
  EXPECT_EQ(Models(), 1) << "each switch takes the previous model off the stand";
  EXPECT_THAT(events,
              ElementsAre("visible", "current", "spawned:RioMenu", "current", "spawned:AudiR8PremiumMenu",
                          "current", "spawned:RioMenu", "current", "spawned:KittenMenu"));
}

TEST_F(GarageTest, APlayRewardCarJoinsOnceOwnedWithoutARespawn) {
  RegisterMenuModels();
  selection.SelectCar("AudiR8Premium");
  Activate();
  // The pointer is kept because a respawned Audi would carry the same name; comparing addresses is
  // what shows that the model was not replaced.
  CarRoot* shown = garage->CurrentCar();
  ASSERT_NE(shown, nullptr);
  events.clear();

  // Bison is already among the ten visible cars, so owning it leaves the list as it was.
  owned->AddCar("Bison");  // another kind of car: the count holds and nothing is raised
  EXPECT_THAT(events, IsEmpty());

  // The eleventh car goes to the end, at index 10, right after the Audi at 9. That is why one step
  // forward reaches it and the next wraps to Rio.
  owned->AddCar("BMWM4Premium");
  EXPECT_THAT(events, ElementsAre("visible"));
  EXPECT_EQ(garage->VisibleCars().size(), kVisible.size() + 1);
  EXPECT_EQ(garage->VisibleCars().back()->Info().CarRootKey(), "BMWM4Premium");
  Frames(4);
  EXPECT_EQ(garage->CurrentCar(), shown) << "the model on the stand stays";
  EXPECT_EQ(Current(), "AudiR8Premium");
  Next();
  EXPECT_EQ(Current(), "BMWM4Premium") << "the arrows reach the new car";
  Next();
  EXPECT_EQ(Current(), "Rio");

  // Losing it again takes it out, and the position follows the current car.
  garage->ShowCarByKey("AudiR8Premium");
  Frames(4);
  events.clear();
  // The list shrinks from eleven to ten while the Audi at 9 is current. Audi is the last car
  // again, so a step forward must wrap to Rio instead of reaching for index 10.
  owned->RemoveCar("BMWM4Premium");
  EXPECT_THAT(events, ElementsAre("visible"));
  EXPECT_THAT(Keys(garage->VisibleCars()), ElementsAreArray(kVisible));
  Next();
  EXPECT_EQ(Current(), "Rio");
}

// Ownership changes before activation raise nothing, yet they are not lost: activation reads the
// owned list as it stands at that moment.
TEST_F(GarageTest, TheCarouselTakesNoNoticeOfOwnedCarsBeforeActivation) {
  owned->AddCar("BMWM4Premium");
  EXPECT_THAT(events, IsEmpty());
  RegisterMenuModels();
  Activate();
  EXPECT_EQ(Keys(garage->VisibleCars()).back(), "BMWM4Premium") << "owned at activation: visible";
}

TEST_F(GarageTest, ASelectedCarThatIsNotVisibleShowsTheFirst) {
  RegisterMenuModels();
  // Two ways of not being visible: a key the catalogue does not know, and a known car that has to
  // be owned first. Both fall back to index 0.
  for (const char* key : {"NoSuchCar", "BMWM4Premium"}) {
    SCOPED_TRACE(key);
    selection.SelectCar(key);
    // A new controller per key, because the choice of the starting car is made during activation.
    // It borrows the fixture's spawner, so the rounds share that one object.
    GarageMenuController* fresh = engine::GameObject::Create("Stand")->AddComponent<GarageMenuController>();
    fresh->_preloadCar = spawner;
    fresh->Activate();
    Frames(4);
    EXPECT_EQ(fresh->CurrentCarInfo()->CarRootKey(), "Rio");
    // The step is checked before any frame passes: the current car changes at once and the model
    // follows. Landing on Kitten, index 1, shows that the fallback set the position too and not
    // just the car on show.
    fresh->NextCar();
    EXPECT_EQ(fresh->CurrentCarInfo()->CarRootKey(), "Kitten") << "the position starts at 0";
    Frames(4);
    // Destroy takes effect at the end of the frame, so one frame is run to have this controller
    // gone before the next one uses the same spawner.
    engine::Destroy(fresh->gameObject());
    Frames(1);
  }
}

// The shown car and the arrows' position differ here. Bison is at index 2, so a step forward gives
// BMWM3 at 3; counting from the rewarded E36Premium at 7 would give McLaren720Premium at 8.
// Activation also uses up the reward, leaving RewardedCar empty.
TEST_F(GarageTest, AfterARewardedSelectionTheArrowsContinueFromTheEarlierCar) {
  RegisterMenuModels();
  selection.SelectCar("Bison");
  selection.SelectRewardedCar("E36Premium");
  Activate();
  EXPECT_EQ(Current(), "E36Premium") << "the rewarded car is shown";
  EXPECT_EQ(Shown(), "E36PremiumMenu");
  EXPECT_EQ(selection.SelectedCarKey(), "Bison");
  EXPECT_EQ(selection.RewardedCar, "");
  Next();
  EXPECT_EQ(Current(), "BMWM3") << "the car after Bison";
}

TEST_F(GarageTest, ShowCarByKeyMovesTheArrowsAndIgnoresKeysThatAreNotVisible) {
  RegisterMenuModels();
  Activate();
  garage->ShowCarByKey("BMWM1");
  Frames(4);
  EXPECT_EQ(Current(), "BMWM1");
  EXPECT_EQ(Shown(), "BMWM1Menu");
  events.clear();
  // A refused key must leave the car, the model and the position alone and raise no event. The
  // step after the loop proves the position: from BMWM1 at 5 to PoliceCarPremium at 6.
  for (const char* key : {"NoSuchCar", "BMWM4Premium", "CLS63Premium", ""}) {
    SCOPED_TRACE(key);
    garage->ShowCarByKey(key);
    Frames(4);
    EXPECT_EQ(Current(), "BMWM1");
  }
  EXPECT_THAT(events, IsEmpty());
  EXPECT_TRUE(log().Contains("[GarageMenuController] No visible car NoSuchCar to show"));
  Next();
  EXPECT_EQ(Current(), "PoliceCarPremium");
}

TEST_F(GarageTest, WithoutTheCatalogueTheCarouselStaysInactive) {
  // DestroyImmediate, because the checker has to be gone by the time Activate looks for it in the
  // same frame; a deferred destroy would leave it in place.
  engine::DestroyImmediate(checker->gameObject());
  RegisterMenuModels();
  garage->Activate();
  Frames(4);
  EXPECT_EQ(log().Count("CarDataChecker is not initialized. Please ensure it is set up correctly."), 1u);
  EXPECT_FALSE(garage->IsActivated());
  EXPECT_EQ(garage->CurrentCarIndex(), -1);
  EXPECT_EQ(garage->FirstCarKey(), "");
  // After the failed activation the arrows, a refresh and a change of ownership must do nothing.
  // They may not raise events or start a spawn, although templates are registered and could be
  // loaded.
  garage->NextCar();
  garage->PreviousCar();
  garage->UpdateCurrentCar();
  owned->AddCar("BMWM4Premium");
  Frames(4);
  EXPECT_THAT(events, IsEmpty());
  EXPECT_EQ(Models(), 0);
}

// An empty catalogue is not a missing one: activation succeeds and announces the list and the
// current car, but there is nothing to spawn, so "spawned" is not raised. The arrows have to cope
// with a count of zero.
TEST_F(GarageTest, AnEmptyCatalogueLeavesTheStandEmpty) {
  // Replaced before activation, which reads RuntimeData. The menu templates come from the loaded
  // catalogue and stay available.
  checker->RuntimeData = std::make_shared<CarData>();
  RegisterMenuModels();
  Activate();
  EXPECT_TRUE(garage->IsActivated());
  EXPECT_EQ(garage->FirstCarKey(), "");
  EXPECT_EQ(garage->CurrentCarInfo(), nullptr);
  EXPECT_EQ(garage->CurrentCarIndex(), -1);
  garage->NextCar();
  garage->PreviousCar();
  Frames(4);
  EXPECT_THAT(events, ElementsAre("visible", "current"));
  EXPECT_EQ(Models(), 0);
}

// A failed load still moves the carousel on: the previous model is removed, listeners are told,
// and the spawner is free again for Bison.
TEST_F(GarageTest, ASpawnWithoutAModelStillReportsItself) {
  RegisterMenuModels("Kitten");
  Activate();
  Next();
  EXPECT_EQ(Current(), "Kitten");
  EXPECT_EQ(garage->CurrentCar(), nullptr);
  EXPECT_EQ(events.back(), "spawned:none");
  EXPECT_EQ(Models(), 0) << "Rio's model left the stand";
  Next();
  EXPECT_EQ(Shown(), "BisonMenu");
}

TEST_F(GarageTest, ASwitchDuringALoadNeverLeavesTheEarlierModelOnTheStand) {
  RegisterMenuModels();
  Activate();
  events.clear();
  // No frame runs between the two steps, so the second request meets a spawner still busy with
  // Kitten. Its "spawned:none" comes inside the call, ahead of the "current" for Bison, which
  // explains the order checked below.
  garage->NextCar();  // Kitten starts loading
  garage->NextCar();  // Bison: the spawner is busy and answers at once with no car
  EXPECT_THAT(events, ElementsAre("current", "spawned:none", "current"));
  Frames(4);
  EXPECT_EQ(Current(), "Bison");
  EXPECT_EQ(garage->CurrentCar(), nullptr);
  EXPECT_EQ(Models(), 0) << "Kitten's late model is not the current car";
  EXPECT_EQ(events.size(), 3u) << "the late answer raises nothing";

  // Nothing is retried by itself after the busy answer. Asking again for the current car, now that
  // the spawner is idle, brings Bison onto the stand.
  garage->UpdateCurrentCar();
  Frames(4);
  EXPECT_EQ(Shown(), "BisonMenu");
  EXPECT_EQ(events.back(), "spawned:BisonMenu");
}

TEST_F(GarageTest, AControllerGoneBeforeItsModelArrivesLeavesNoModel) {
  RegisterMenuModels();
  garage->Activate();
  engine::GameObject* other = engine::GameObject::Create("Other");
  // The fixture's first spawner sits on the stand and would be destroyed with the controller,
  // ending the load with it. One on another object finishes loading Kitten after the controller
  // has gone, which is the case under test.
  spawner = other->AddComponent<PreloadCar>();  // outlives the carousel
  garage->_preloadCar = spawner;
  // Lets Rio's load, begun on the first spawner, finish before the switch to Kitten starts on the
  // new one.
  Frames(4);
  garage->NextCar();
  engine::Destroy(garage->gameObject());
  Frames(6);
  EXPECT_EQ(engine::GameObject::Find("KittenMenu"), nullptr);
}

// The main menu places the stand, and its initializer starts the carousel once.
TEST_F(GarageTest, TheMainMenuPlacesTheStandAndStartsTheCarousel) {
  RegisterMenuModels();
  // Bison rather than the first car, so that the model found later shows the selection was read
  // and not the fallback to Rio.
  selection.SelectCar("Bison");
  engine::DontDestroyOnLoad(checker->gameObject());  // the boot scene's, kept across loads
  MenuScene::Register();
  GarageStand::InstallMenuObject();
  engine::SceneManager::LoadScene(MenuScene::BuildIndex);
  Frames(6);
  engine::GameObject* stand = engine::GameObject::Find(std::string(GarageStand::ObjectName));
  ASSERT_NE(stand, nullptr);
  auto* menuGarage = stand->GetComponent<GarageMenuController>();
  ASSERT_NE(menuGarage, nullptr);
  EXPECT_TRUE(menuGarage->IsActivated());
  ASSERT_NE(menuGarage->CurrentCar(), nullptr);
  EXPECT_EQ(menuGarage->CurrentCar()->gameObject()->name(), "BisonMenu");
  const engine::Transform* point = stand->GetComponent<PreloadCar>()->spawnPosition.Get();
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->gameObject()->name(), GarageStand::SpawnPointName);
  EXPECT_EQ(point->parent(), stand->transform());
  // Gives a second start time to show itself. It would put another BisonMenu in the scene, and the
  // lookup by name must still give the object the controller holds.
  Frames(10);
  EXPECT_EQ(engine::GameObject::Find("BisonMenu"), menuGarage->CurrentCar()->gameObject()) << "started once";
}

// ---- the serialisable car list ----

TEST(GarageCarDataTest, RemoveCarInfoSoRemovesEveryMatchAdjacentOnesIncluded) {
  // Removal compares identity assets by address, so the helper makes a new asset per call and the
  // cases share a, b and c.
  auto id = [](const char* key) {
    auto made = std::make_shared<ScriptableID>();
    made->_id = key;
    return ScriptableIDPtr(made);
  };
  const ScriptableIDPtr a = id("A"), b = id("B"), c = id("C");
  auto car = [](const ScriptableIDPtr& identity) {
    auto made = std::make_shared<CarInfoSO>();
    made->_info._id = identity;
    return made;
  };
  struct Case {
    const char* name;
    std::vector<ScriptableIDPtr> before;
    std::vector<std::string> after;
  };
  // Neighbouring matches are the hard case. In {a, b, b, c}, erasing index 1 moves the second b
  // into its place; a loop that then went on to index 2 would skip it.
  const Case cases[] = {
      {"two in a row", {a, b, b, c}, {"A", "C"}},
      {"three in a row at the end", {a, b, b, b}, {"A"}},
      {"apart", {b, a, b, c, b}, {"A", "C"}},
      {"nothing else", {b, b}, {}},
      {"none", {a, c}, {"A", "C"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    GarageCarData data;
    for (const auto& identity : test.before) data._availableVariations.push_back(car(identity));
    data.RemoveCarInfoSo(b);
    std::vector<std::string> keys;
    // The key is read back from the identity's text, so the expected lists can be written as plain
    // letters.
    for (const auto& entry : data.AvailableCars()) keys.push_back(entry->Info().CarRootKey());
    EXPECT_EQ(keys, test.after);
  }

  // Another identity asset with the same text is another car; no identity removes nothing.
  GarageCarData data;
  data._availableVariations = {car(b), car(a)};
  data.RemoveCarInfoSo(id("B"));
  data.RemoveCarInfoSo(nullptr);
  EXPECT_EQ(data.AvailableCars().size(), 2u);
}

}  // namespace
}  // namespace tarn
