// The brain-driven bot base with a scripted brain: what InitBot takes and adds, the
// physics steps it hands over, the trigger contacts its handler forwards, and its
// body following the world's re-centring while enabled.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../support/TrafficScene.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"
#include "game/traffic/ai/AIBotBase.h"
#include "game/traffic/ai/BotTriggerHandler.h"
#include "game/traffic/police/WheelColliderHandler.h"

namespace tarn {
namespace {

using engine::GameObject;

// A brain that counts what it is handed.
class ScriptedBrain : public IAIBehaviourController {
 public:
  int steps = 0;
  engine::Rigidbody* body = nullptr;
  engine::Transform* target = nullptr;
  const BotMovementSettingsSO* settings = nullptr;
  IBotWheelHandler* wheels = nullptr;
  void PhycisUpdate(engine::Rigidbody& b, engine::Transform& t, const BotMovementSettingsSO* s,
                    IBotWheelHandler* w) override {
    ++steps;
    body = &b;
    target = &t;
    settings = s;
    wheels = w;
  }
};

// One that also follows trigger contacts: caught once the target is inside.
class CatchingBrain : public ScriptedBrain, public IAITriggerHandler {
 public:
  std::vector<char> contacts;  // 'e'nter, 's'tay, e'x'it
  bool caught = false;
  void TriggerEnter(engine::Collider& /*other*/) override {
    contacts.push_back('e');
    caught = true;
  }
  void TriggerStay(engine::Collider& /*other*/) override { contacts.push_back('s'); }
  void TriggerExit(engine::Collider& /*other*/) override { contacts.push_back('x'); }
  bool Cathed() const override { return caught; }
  void ResetCathedState() override { caught = false; }
};

class AIBotBaseTest : public test::TrafficSceneTest {
 protected:
  void SetUp() override {
    TrafficSceneTest::SetUp();
    engine::World& world = app().world();
    world.BeginConstruction();
    car = GameObject::Create("BrainBot");
    car->transform()->SetPosition({1.75f, 0.5f, 20.0f});
    body = car->AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    bot = car->AddComponent<AIBotBase>();
    GameObject* zone = GameObject::Create("CatchZone");
    zone->transform()->SetParent(car->transform(), false);
    trigger = zone->AddComponent<BotTriggerHandler>();
    targetCar = GameObject::Create("Target");
    other = targetCar->AddComponent<engine::BoxCollider>();
    world.EndConstruction();
  }

  GameObject* car = nullptr;
  engine::Rigidbody* body = nullptr;
  AIBotBase* bot = nullptr;
  BotTriggerHandler* trigger = nullptr;
  GameObject* targetCar = nullptr;
  engine::BoxCollider* other = nullptr;
  std::shared_ptr<BotMovementSettingsSO> settings = std::make_shared<BotMovementSettingsSO>();
};

TEST_F(AIBotBaseTest, InitBotTakesTheBodyAddsWheelsWhenMissingAndHandsEveryStepToTheBrain) {
  Step();  // no brain yet: nothing to hand over
  auto brain = std::make_shared<ScriptedBrain>();
  bot->InitBot(targetCar->transform(), brain, settings, nullptr, nullptr);
  EXPECT_EQ(bot->_rb.Get(), body);
  EXPECT_FLOAT_EQ(body->centerOfMass().y, -0.5f);
  auto* added = car->GetComponent<WheelColliderHandler>();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(bot->_wheelHandler, static_cast<IBotWheelHandler*>(added));
  EXPECT_EQ(bot->GetTriggerHandler(), nullptr);

  Step(3);
  EXPECT_EQ(brain->steps, 3);
  EXPECT_EQ(brain->body, body);
  EXPECT_EQ(brain->target, targetCar->transform());
  EXPECT_EQ(brain->settings, settings.get());
  EXPECT_EQ(brain->wheels, static_cast<IBotWheelHandler*>(added));

  // A second InitBot keeps the wheels it has; without a target the brain rests.
  bot->InitBot(nullptr, brain, settings, nullptr, nullptr);
  EXPECT_EQ(car->GetComponents<WheelColliderHandler>().size(), 1u);
  Step(2);
  EXPECT_EQ(brain->steps, 3);
}

TEST_F(AIBotBaseTest, TheTriggerHandlerForwardsContactsToABrainThatFollowsThem) {
  trigger->OnTriggerEnter(*other);  // not started, no brain: dropped
  auto brain = std::make_shared<CatchingBrain>();
  bot->InitBot(targetCar->transform(), brain, settings, nullptr, nullptr);
  ASSERT_EQ(bot->GetTriggerHandler(), std::static_pointer_cast<IAITriggerHandler>(brain));
  trigger->Start();
  trigger->OnTriggerEnter(*other);
  trigger->OnTriggerStay(*other);
  trigger->OnTriggerExit(*other);
  EXPECT_EQ(brain->contacts, (std::vector<char>{'e', 's', 'x'}));
  EXPECT_TRUE(bot->GetTriggerHandler()->Cathed());
  bot->GetTriggerHandler()->ResetCathedState();
  EXPECT_FALSE(brain->Cathed());

  // A brain without the trigger side leaves the handler with nothing to forward to.
  bot->InitBot(targetCar->transform(), std::make_shared<ScriptedBrain>(), settings, nullptr, nullptr);
  trigger->Start();
  EXPECT_EQ(trigger->_triggerHandler, nullptr);
  trigger->OnTriggerEnter(*other);
  EXPECT_EQ(brain->contacts.size(), 3u);
}

TEST_F(AIBotBaseTest, WhileEnabledItsBodyAndObjectMoveWithEachRoadReset) {
  bot->InitBot(targetCar->transform(), std::make_shared<ScriptedBrain>(), settings, nullptr, nullptr);
  Tarn_FixFloatingOrigin::OnResetRoad().Invoke({0.0f, 0.0f, -500.0f});
  EXPECT_EQ(body->position(), glm::vec3(1.75f, 0.5f, -480.0f));
  EXPECT_EQ(car->transform()->position(), body->position());

  bot->SetEnabled(false);
  Tarn_FixFloatingOrigin::OnResetRoad().Invoke({0.0f, 0.0f, -500.0f});
  EXPECT_EQ(body->position(), glm::vec3(1.75f, 0.5f, -480.0f));
  bot->SetEnabled(true);
  Tarn_FixFloatingOrigin::OnResetRoad().Invoke({0.0f, 0.0f, 500.0f});
  EXPECT_EQ(car->transform()->position(), glm::vec3(1.75f, 0.5f, 20.0f));
}

}  // namespace
}  // namespace tarn
