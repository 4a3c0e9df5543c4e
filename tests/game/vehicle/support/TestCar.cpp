/*
 * Makes the cars and the ground that vehicle tests use, handing settings and shape on to the
 * game's template builder.
 */
#include "TestCar.h"

#include <stdexcept>

#include "engine/physics/Collider.h"

namespace tarn::test {

std::shared_ptr<CarSettings::CarSettingsData> LoadCarSettings(const std::string& key) {
  auto data = CarSettings::CarSettingsData::ForCar(key);
  if (!data) throw std::runtime_error("no car settings for " + key);
  return data;
}

TestCar BuildTestCar(std::shared_ptr<CarSettings::CarSettingsData> settings, const TestCarShape& shape) {
  TestCar car = CarTemplateBuilder::Build(std::move(settings), shape);
  // Recorded clips are named after the root, so tests expecting "0_TestCar" depend on this name.
  car.root->SetName("TestCar");
  return car;
}

engine::GameObject* BuildFlatGround(float size) {
  engine::GameObject* ground = engine::GameObject::Create("Ground");
  // The box is 2 high and centred at y = -1, so it reaches from -2 up to 0.
  ground->transform()->SetPosition({0.0f, -1.0f, 0.0f});
  ground->AddComponent<engine::BoxCollider>()->SetSize({size, 2.0f, size});
  return ground;
}

}  // namespace tarn::test
