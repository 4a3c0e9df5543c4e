#pragma once

// Coalesces preference-store saves: callers only ask, and the store is saved at most
// once every 5 s of real time, plus at once when the application goes to the
// background or quits. It also calls the library services' pause and quit handlers.

#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Object.h"

namespace tarn::authcloudsave {

class CloudSaveLifecycleDispatcher : public engine::Component {
 public:
  // A handler is known by its identity; a null one is skipped.
  using Callback = std::shared_ptr<const std::function<void()>>;

  static constexpr float MinSaveIntervalSeconds = 5;

  // Asks for a save of the store at the next chance (creating the dispatcher).
  static void RequestPreferenceSave();
  // Adds each handler given unless already listed / removes it.
  static void Register(const Callback& onPaused, const Callback& onQuit);
  static void Unregister(const Callback& onPaused, const Callback& onQuit);
  // The live dispatcher, or null.
  static CloudSaveLifecycleDispatcher* Instance();

  bool SaveRequested() const { return saveRequested_; }

  void LateUpdate() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  static CloudSaveLifecycleDispatcher& Ensure();
  void Flush();
  static void CallEach(const std::vector<Callback>& handlers);

  std::vector<Callback> pauseHandlers_;
  std::vector<Callback> quitHandlers_;
  bool saveRequested_ = false;
  double lastSaveTime_ = -std::numeric_limits<double>::infinity();  // real time since start
};

}  // namespace tarn::authcloudsave
