#pragma once

// The traffic pool of a driving scene: a "TrafficContainer" holding a fixed list of
// parked cars made from the traffic templates. Every client builds the same list in the
// same order, since a car's place in it is its identity on the network: its name
// ("Traffic_01" for the first) and its scene view id both follow from that place. The
// traffic speeds and pool size of each map are authored in
// assets/Traffic/TrafficSettings.json.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Fields.h"
#include "game/base/AnalyticsEnums.h"
#include "platform/multiplayer/Client.h"

namespace tarn::engine {
class GameObject;
}

namespace tarn {

class TrafficContainer;

// The traffic of one map.
struct TrafficMapSettings {
  tarn::TraceName TraceName = tarn::TraceName::Free;
  float minSpeed = 14.0f;  // m/s, the slowest traffic (below the near-miss speed of 80 km/h)
  float maxSpeed = 21.0f;  // m/s, the fastest
  int poolSize = 20;       // cars in the scene's pool
  TARN_FIELDS(TraceName, minSpeed, maxSpeed, poolSize)

  // Empty when the values can be used, else what is wrong with them.
  std::string Problem() const;
};

struct TrafficSettingsData {
  static constexpr std::string_view AssetPath = "Traffic/TrafficSettings";

  std::vector<TrafficMapSettings> Maps;
  TARN_FIELDS(Maps)

  // The map's authored record; nullopt when the asset has none for it. A record that
  // cannot be used is logged and replaced by the defaults for that map.
  static std::optional<TrafficMapSettings> Find(TraceName map);
};

class TrafficPoolBuilder {
 public:
  static constexpr const char* ContainerName = "TrafficContainer";
  // The first car's scene view; the run controller's is 1, and scene views end at 999.
  static constexpr int FirstSceneViewId = 101;
  static constexpr int MaxCars = platform::mp::kViewIdsPerActor - FirstSceneViewId;

  // "Traffic_01" for index 0 of a pool of `poolSize`: two digits, more only for a pool
  // of a hundred cars or more, so every name of a pool has the same length and none is
  // a part of another (the near-miss check compares names by substring).
  static std::string CarName(int index, int poolSize);
  static int SceneViewId(int index) { return FirstSceneViewId + index; }

  // A child "TrafficContainer" of `parent` holding `count` cars made from the traffic
  // templates in their authored order, again and again, each parked inactive at the
  // traffic's parking position. The templates are registered first when they are not
  // yet. A count above MaxCars is logged and cut. Null only without a parent.
  static TrafficContainer* Build(engine::GameObject* parent, int count);

  TrafficPoolBuilder() = delete;
};

}  // namespace tarn
