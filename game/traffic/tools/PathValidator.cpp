/*
 * Checks each lane of a layout against a path on a thread of its own and collects the places that
 * fail. StartValidation clears the old results and starts the threads; RunLane does the check,
 * appends its fails under failsLock and counts itself out, the last lane ending the run. Log lines
 * go through the main thread's queue. The gizmo pass draws a copy of the collected fails, so it
 * can run during a validation.
 */
#include "game/traffic/tools/PathValidator.h"

#include <sstream>
#include <string>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Transform.h"
#include "engine/render/EditorDrawing.h"
#include "game/traffic/tools/ThreadData.h"

namespace tarn {

namespace {

// The closure owns the line, since it runs after the caller has returned. Without a queue the line
// is dropped.
void PostLog(const std::shared_ptr<engine::MainThreadQueue>& queue, std::string line) {
  if (queue) queue->Post([line = std::move(line)] { engine::Debug::Log(line); });
}

std::string ThisThreadId() {
  std::ostringstream out;
  out << std::this_thread::get_id();
  return out.str();
}

}  // namespace

void PathValidator::SetPath(const engine::VertexPath* path, engine::Transform* pathObject) {
  m_path = path;
  m_pathObject = pathObject;
}

void PathValidator::StartValidation() {
  if (m_state->isValidating.load()) return;
  if (m_path == nullptr || !m_layout) {
    engine::Debug::LogWarning("PathValidator: no path or layout to validate");
    return;
  }
  // isValidating turns false shortly before the last thread returns, so threads may still need
  // joining here.
  StopLanes();  // the last run's threads are done or about to be
  {
    std::lock_guard lock(m_state->failsLock);
    m_state->m_fails.clear();
    m_state->m_fails.reserve(kInitialFailCapacity);
  }
  const int lanes = m_layout->laneCount();
  // With no lanes no thread would ever clear isValidating, so this returns before it is set.
  if (lanes == 0) {
    engine::Debug::Log("Finished validation.");
    return;
  }
  // Both values are set before the first thread starts, as a quick lane may count itself out while
  // others are still being created.
  m_state->isValidating.store(true);
  m_state->lanesLeft.store(lanes);
  // The threads share this copy, so the caller's path may change or go away during the run.
  auto path = std::make_shared<const engine::VertexPath>(*m_path);
  const glm::mat4 localToWorld = transform()->localToWorldMatrix();
  std::shared_ptr<engine::MainThreadQueue> queue = engine::Application::Require().mainThread();
  m_lanes.reserve(static_cast<std::size_t>(lanes));
  for (const RoadLayout::RoadLane& lane : m_layout->lanes()) {
    // The work item gets a plain pointer to the path; the shared pointer passed to RunLane beside
    // it keeps the path alive.
    auto work = std::make_unique<ThreadData>(path.get(), lane, m_resolution, localToWorld);
    m_lanes.emplace_back(&PathValidator::RunLane, m_state, path, std::move(work), m_stepDistance,
                         m_maxDistanceError, queue);
  }
}

void PathValidator::RunLane(const std::stop_token& stop, std::shared_ptr<RunState> state,
                            std::shared_ptr<const engine::VertexPath> path, std::unique_ptr<ThreadData> lane,
                            float stepDistance, float maxDistanceError,
                            std::shared_ptr<engine::MainThreadQueue> mainThread) {
  lane->CheckLane(stepDistance, maxDistanceError, stop);
  // Read once, so that a stop arriving later cannot split the decision: a lane either reports its
  // fails or stays silent throughout.
  const bool stopped = stop.stop_requested();
  if (!stopped) {
    {
      std::lock_guard lock(state->failsLock);
      state->m_fails.insert(state->m_fails.end(), lane->Fails().begin(), lane->Fails().end());
    }
    PostLog(mainThread, ThisThreadId() + ": Lane #" + std::to_string(lane->Lane.index) +
                            ", Fails: " + std::to_string(lane->FailCount()));
  }
  lane->Finalize();
  // fetch_sub returns the value before the subtraction, so with three lanes they see 3, 2 and 1,
  // and exactly one of them ends the run. Stopped lanes count down too, or isValidating would stay
  // true.
  if (state->lanesLeft.fetch_sub(1) == 1) {
    state->isValidating.store(false);
    if (!stopped) PostLog(mainThread, "Finished validation.");
  }
}

// Returns a copy made under the lock, since lanes may still be appending.
std::vector<LanePointData> PathValidator::Fails() const {
  std::lock_guard lock(m_state->failsLock);
  return m_state->m_fails;
}

void PathValidator::WaitForLanes() {
  for (std::jthread& lane : m_lanes)
    if (lane.joinable()) lane.join();
  m_lanes.clear();
}

void PathValidator::StopLanes() {
  // All lanes are asked to stop before the first join, so they wind down together rather than one
  // after another.
  for (std::jthread& lane : m_lanes) lane.request_stop();
  WaitForLanes();
}

void PathValidator::OnDestroy() { StopLanes(); }

void PathValidator::OnDrawGizmosSelected() const {
  // The fails are kept in the path's space; without a path object they are drawn as they stand.
  const glm::mat4 toWorld = m_pathObject ? m_pathObject->localToWorldMatrix() : glm::mat4(1.0f);
  const engine::Color previous = engine::EditorDrawing::color();
  engine::EditorDrawing::SetColor(engine::Color::red());
  for (const LanePointData& fail : Fails())
    engine::EditorDrawing::DrawLine(glm::vec3(toWorld * glm::vec4(fail.ActualPosition, 1.0f)),
                                    glm::vec3(toWorld * glm::vec4(fail.SampledPosition, 1.0f)));
  engine::EditorDrawing::SetColor(previous);
}

}  // namespace tarn
