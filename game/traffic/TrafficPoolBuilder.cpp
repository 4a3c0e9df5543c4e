/*
 * Turns a map's authored traffic record into checked settings and fills a scene with parked
 * traffic cars. Find loads the settings asset and passes the matching record through Problem
 * before handing it out. Build does not read those settings itself: its caller gives the count,
 * and Build clones the templates under a new holder object. A car's name and scene view id both
 * come from its place in the container's list, so that list must come out the same on every
 * client.
 */
#include "game/traffic/TrafficPoolBuilder.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/math/Math.h"
#include "game/traffic/LineTrafficManager.h"
#include "game/traffic/Tarn_TrafficCar.h"
#include "game/traffic/TrafficContainer.h"
#include "game/traffic/TrafficTemplateBuilder.h"
#include "platform/multiplayer/NetworkView.h"

namespace tarn {

namespace {

using engine::GameObject;

// The finite test is needed for infinity, which would pass the comparison with zero; NaN fails
// either test.
bool Speed(float value) { return std::isfinite(value) && value > 0.0f; }

}  // namespace

std::string TrafficMapSettings::Problem() const {
  if (!Speed(minSpeed) || !Speed(maxSpeed)) return "a traffic speed that is not above 0";
  if (maxSpeed < minSpeed) return "a top traffic speed below the lowest";
  if (poolSize < 0) return "a pool of fewer than no cars";
  return {};
}

std::optional<TrafficMapSettings> TrafficSettingsData::Find(TraceName map) {
  const auto data = engine::Resources::Load<TrafficSettingsData>(AssetPath);
  if (!data) {
    engine::Debug::LogError("[TrafficPoolBuilder] no traffic settings at " + std::string(AssetPath));
    return std::nullopt;
  }
  // The first record for the map decides: a later duplicate is never reached, even when the first
  // one has a problem.
  for (const TrafficMapSettings& settings : data->Maps) {
    if (settings.TraceName != map) continue;
    if (const std::string problem = settings.Problem(); !problem.empty()) {
      engine::Debug::LogError("[TrafficPoolBuilder] the traffic of " + ToString(map) + " has " + problem +
                              ": the defaults are used");
      TrafficMapSettings defaults;
      defaults.TraceName = map;
      return defaults;
    }
    return settings;
  }
  return std::nullopt;
}

std::string TrafficPoolBuilder::CarName(int index, int poolSize) {
  int digits = 2;
  // Numbers run from 1 to poolSize, so the width follows the largest: a pool of 99 keeps two
  // digits, while a pool of 100 gets three and starts at Traffic_001. Stopping at nine digits
  // keeps limit at 1000000000, which still fits a 32-bit int.
  for (int limit = 100; poolSize >= limit && digits < 9; limit *= 10) ++digits;
  char text[32];
  std::snprintf(text, sizeof text, "Traffic_%0*d", digits, index + 1);
  return text;
}

TrafficContainer* TrafficPoolBuilder::Build(GameObject* parent, int count) {
  if (parent == nullptr) {
    engine::Debug::LogError("[TrafficPoolBuilder] no parent for the traffic pool");
    return nullptr;
  }
  GameObject* holder = GameObject::Create(ContainerName);
  holder->transform()->SetParent(parent->transform(), false);
  auto* container = holder->AddComponent<TrafficContainer>();
  if (count <= 0) return container;
  if (count > MaxCars) {
    engine::Debug::LogError("[TrafficPoolBuilder] a pool of " + std::to_string(count) + " cars is cut to " +
                            std::to_string(MaxCars) + ": the scene views end at 999");
    count = MaxCars;
  }
  if (TrafficTemplateBuilder::TemplatePaths().empty()) TrafficTemplateBuilder::RegisterTemplates();
  const std::vector<std::string>& paths = TrafficTemplateBuilder::TemplatePaths();
  if (paths.empty()) {
    engine::Debug::LogError("[TrafficPoolBuilder] no traffic car templates: the pool stays empty");
    return container;
  }
  container->_availableCars.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // The template follows the loop counter, not the list size, so a failed car uses up its turn:
    // with two templates, i = 2 is back at the first.
    const std::string& path = paths[static_cast<std::size_t>(i) % paths.size()];
    const engine::Template* source = engine::Resources::LoadTemplate(path);
    GameObject* car = source != nullptr ? engine::Instantiate(*source, holder->transform()) : nullptr;
    Tarn_TrafficCar* traffic = car != nullptr ? car->GetComponent<Tarn_TrafficCar>() : nullptr;
    auto* view = car != nullptr ? car->GetComponent<platform::mp::NetworkView>() : nullptr;
    if (traffic == nullptr || view == nullptr) {
      engine::Debug::LogError("[TrafficPoolBuilder] the template at " + path + " made no traffic car");
      if (car != nullptr) engine::Destroy(car);
      continue;
    }
    // Parked before anything of it wakes: the traffic manager wakes it once as it starts
    // and activates it in play.
    car->SetActive(false);
    // Taken from the list size so that failures leave no gap: if i = 1 fails, i = 2 becomes index
    // 1, named Traffic_02 with view id 102. The list then ends up shorter than count.
    const int index = static_cast<int>(container->_availableCars.size());
    car->SetName(CarName(index, count));
    car->transform()->SetPositionAndRotation(LineTrafficManager::ParkingPosition,
                                             engine::QuaternionIdentity());
    view->sceneViewId = SceneViewId(index);
    container->_availableCars.emplace_back(traffic);
  }
  return container;
}

}  // namespace tarn
