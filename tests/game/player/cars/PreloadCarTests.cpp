/*
 * Checks the spawner that loads a car's menu model over several frames and hands it to a callback.
 * SpawnCar looks the car up in the catalogue by its ID, loads the template registered under its
 * menu path, places the model at the spawn point and then answers. One request runs at a time,
 * guarded by _isSpawning; a request that cannot be served is answered with a null car. The tests
 * step the frames themselves, so they can look at the state between the request and the answer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/math/Math.h"
#include "game/player/cars/CarDataChecker.h"
#include "game/player/cars/PreloadCar.h"
#include "game/vehicle/CarRoot.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

// The catalogue checker, the menu models of Rio and Kitten (Bison's is missing) and a
// spawner whose spawn point is off the origin and turned.
class PreloadCarTest : public test::AppFixture {
 protected:
  void SetUp() override {
    // The checker comes first because Info reads the menu paths from its RuntimeData.
    checker = engine::GameObject::Create("CarDataChecker")->AddComponent<CarDataChecker>();
    for (const char* key : {"Rio", "Kitten"}) {
      const std::string path = Info(key).pathForMenu;
      // The builder runs later, after the loop has ended. It captures key by value, and the
      // pointer stays valid because it refers to a string literal.
      engine::Resources::RegisterTemplate(path, [key] {
        engine::GameObject* go = engine::GameObject::Create(std::string(key) + "Menu");
        go->AddComponent<CarRoot>();
        return go;
      });
    }
    engine::GameObject* point = engine::GameObject::Create("SpawnPoint");
    // A model left at the default position and rotation would fail the placement check.
    point->transform()->SetPositionAndRotation({3.0f, 0.0f, 5.0f}, engine::Euler(0.0f, 150.0f, 0.0f));
    spawner = engine::GameObject::Create("PreloadCar")->AddComponent<PreloadCar>();
    spawner->spawnPosition = point->transform();
  }

  const CarInfo& Info(const char* key) { return checker->RuntimeData->GetInfo(key); }
  ScriptableIDPtr Id(const char* key) { return Info(key).ID(); }

  // Records each answer of one request: nullopt until it is called.
  struct Answer {
    // Two kinds of nothing: no value means the callback has not run, while a held nullptr means it
    // ran and brought no car. Check for a value before dereferencing.
    std::optional<CarRoot*> car;
    int calls = 0;
    // The callback keeps a pointer to this Answer, so the Answer must stay alive and in place
    // until the request is over.
    PreloadCar::SpawnCallback Callback() {
      return [this](CarRoot* root) {
        car = root;
        ++calls;
      };
    }
  };

  CarDataChecker* checker = nullptr;
  PreloadCar* spawner = nullptr;
};

TEST_F(PreloadCarTest, ASecondSpawnInTheSameFrameGetsNoCarAtOnceAndTheFirstGetsItsModel) {
  Answer first, second;
  spawner->SpawnCar(Id("Rio"), first.Callback());
  // The second request is refused, not queued: its callback runs inside this call, and the first
  // request carries on undisturbed.
  spawner->SpawnCar(Id("Kitten"), second.Callback());
  ASSERT_EQ(second.calls, 1);
  EXPECT_EQ(*second.car, nullptr);
  EXPECT_FALSE(first.car.has_value());
  EXPECT_TRUE(spawner->_isSpawning);

  Frames(4);
  ASSERT_EQ(first.calls, 1);
  ASSERT_NE(*first.car, nullptr);
  const engine::Transform* placed = (*first.car)->transform();
  EXPECT_EQ((*first.car)->gameObject()->name(), "RioMenu");
  EXPECT_NEAR(glm::distance(placed->position(), spawner->spawnPosition->position()), 0.0f, 1e-5f);
  // A quaternion and its negative describe the same rotation, hence the absolute value of the dot
  // product.
  EXPECT_NEAR(std::abs(glm::dot(placed->rotation(), spawner->spawnPosition->rotation())), 1.0f, 1e-6f);
  EXPECT_FALSE(spawner->_isSpawning);
  EXPECT_EQ(second.calls, 1);
}

TEST_F(PreloadCarTest, TheCallbackMayStartTheNextSpawnAtOnce) {
  Answer first, next;
  // The spawner must clear _isSpawning before it calls back. If it did so afterwards, this inner
  // request would be refused with a null car.
  spawner->SpawnCar(Id("Rio"), [&](CarRoot* car) {
    first.Callback()(car);
    spawner->SpawnCar(Id("Kitten"), next.Callback());
  });
  // Stops at the first answer, because running on could also finish the second spawn before it is
  // checked. The limit of 10 ends the loop if no answer comes.
  for (int frame = 0; frame < 10 && first.calls == 0; ++frame) Tick();
  ASSERT_EQ(first.calls, 1);
  EXPECT_TRUE(spawner->_isSpawning) << "the next spawn is running";
  EXPECT_FALSE(next.car.has_value());
  Frames(4);
  ASSERT_TRUE(next.car.has_value());
  ASSERT_NE(*next.car, nullptr);
  EXPECT_EQ((*next.car)->gameObject()->name(), "KittenMenu");
}

TEST_F(PreloadCarTest, ACarOutsideTheCatalogueOrWithoutAModelCompletesWithNoCar) {
  auto stranger = std::make_shared<ScriptableID>();
  stranger->_id = "Rio";  // same key, another identity: not a catalogue car
  struct Case {
    const char* name;
    ScriptableIDPtr id;
    bool atOnce;
  };
  // The first two fail in the catalogue lookup, so they are answered inside SpawnCar. Bison is in
  // the catalogue, and its missing model shows up only during the load.
  const Case cases[] = {
      {"no identity", nullptr, true},
      {"an identity the catalogue does not hold", stranger, true},
      {"a car whose menu model is missing", Id("Bison"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Answer answer;
    spawner->SpawnCar(c.id, answer.Callback());
    EXPECT_EQ(answer.calls, c.atOnce ? 1 : 0);
    Frames(4);
    ASSERT_EQ(answer.calls, 1);
    EXPECT_EQ(*answer.car, nullptr);
    EXPECT_FALSE(spawner->_isSpawning);
  }
  // The failed requests must leave the spawner able to serve an ordinary one.
  Answer after;
  spawner->SpawnCar(Id("Kitten"), after.Callback());
  Frames(4);
  ASSERT_TRUE(after.car.has_value());
  EXPECT_NE(*after.car, nullptr);
}

TEST_F(PreloadCarTest, ASpawnStoppedWithItsSpawnerDoesNotBlockTheNextOne) {
  Answer stopped;
  spawner->SpawnCar(Id("Rio"), stopped.Callback());
  // Disabling drops the running request without an answer, so a caller cannot count on the
  // callback in that case. The flag has to be cleared here, or later requests would be refused.
  spawner->SetEnabled(false);
  EXPECT_FALSE(spawner->_isSpawning);
  Frames(4);
  EXPECT_EQ(stopped.calls, 0);
  EXPECT_EQ(engine::GameObject::Find("RioMenu"), nullptr) << "the stopped load places nothing";

  spawner->SetEnabled(true);
  Answer next;
  spawner->SpawnCar(Id("Kitten"), next.Callback());
  Frames(4);
  ASSERT_TRUE(next.car.has_value());
  EXPECT_NE(*next.car, nullptr);

  // An inactive spawner cannot run the routine: the request is answered with no car.
  spawner->gameObject()->SetActive(false);
  Answer inactive;
  spawner->SpawnCar(Id("Rio"), inactive.Callback());
  ASSERT_EQ(inactive.calls, 1);
  EXPECT_EQ(*inactive.car, nullptr);
  EXPECT_FALSE(spawner->_isSpawning);
}

}  // namespace
}  // namespace tarn
