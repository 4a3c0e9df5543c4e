#pragma once

// A scene-editor aid that checks a road path against a lane layout. Each lane walks
// the centre path in small steps, sets each point sideways onto the lane and projects
// it back onto the path; where the projection lands more than a set distance along the
// path from where it was taken, the lane's offset curve folds over itself there, and
// the spot is a failure, logged and drawn in the editor.
//
// Every lane runs on a thread of its own. They share the run's state: the layout and
// one copy of the vertex path (whose queries are const, so all read it at once), the
// failure list with its mutex, and the number of lanes left; the last lane to finish
// clears the validating flag. Worker threads have no current application, so their
// log lines reach the starting application through its main-thread queue. A stop is
// checked at every sample; destroying the validator stops and joins its lanes.

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/path/VertexPath.h"
#include "game/traffic/tools/LanePointData.h"
#include "game/traffic/tools/RoadLayout.h"

namespace tarn::engine {
class MainThreadQueue;
class Transform;
}  // namespace tarn::engine

namespace tarn {

class ThreadData;

class PathValidator final : public engine::Component {
 public:
  static constexpr int kInitialFailCapacity = 64;

  // The road's sampled path (a RoadPath's, say) and the object whose transform places
  // it in the world, for the drawing. The path is copied when a validation starts.
  void SetPath(const engine::VertexPath* path, engine::Transform* pathObject);
  void SetLayout(std::shared_ptr<const RoadLayout> layout) { m_layout = std::move(layout); }

  float m_stepDistance = 0.1f;      // m between samples
  float m_maxDistanceError = 1.0f;  // m along the path a projection may land away
  int m_resolution = 0;             // the closest-point search's resolution (0: full)

  // Starts a validation unless one runs.
  void StartValidation();
  bool isValidating() const { return m_state->isValidating.load(); }
  // The failures of the last run, copied under the list's lock.
  std::vector<LanePointData> Fails() const;
  // Blocks until every lane of the run has finished (the tests' join).
  void WaitForLanes();

  // The editor's drawing while the validator is selected: each failure a red line from
  // its lane point to where it projects, through the path object's transform.
  void OnDrawGizmosSelected() const;

  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  // What the lanes of one run share with each other and with the validator.
  struct RunState {
    std::mutex failsLock;
    std::vector<LanePointData> m_fails;  // guarded by failsLock
    std::atomic<bool> isValidating{false};
    std::atomic<int> lanesLeft{0};
  };
  static void RunLane(const std::stop_token& stop, std::shared_ptr<RunState> state,
                      std::shared_ptr<const engine::VertexPath> path, std::unique_ptr<ThreadData> lane,
                      float stepDistance, float maxDistanceError,
                      std::shared_ptr<engine::MainThreadQueue> mainThread);
  void StopLanes();

  const engine::VertexPath* m_path = nullptr;
  engine::Ref<engine::Transform> m_pathObject;
  std::shared_ptr<const RoadLayout> m_layout;
  std::shared_ptr<RunState> m_state = std::make_shared<RunState>();
  std::vector<std::jthread> m_lanes;  // last: joined before the state above goes
};

}  // namespace tarn
