#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "game/cloud/achievements/AchievementsRecords.h"

namespace tarn::authcloudsave {

// The achievements of the game services by the game's keys. Every outcome is a result
// record, raised on the service's event and then given to the call's callback (which
// may be empty); nothing is thrown to the caller.
class IAchievementsService {
 public:
  using CheckCallback = std::function<void(const AchievementCheckResult&)>;
  using OperationCallback = std::function<void(const AchievementOperationResult&)>;
  // None: the load failed.
  using KeysCallback = std::function<void(const std::optional<std::vector<std::string>>&)>;

  virtual ~IAchievementsService() = default;

  virtual engine::Event<const AchievementsInitializeResult&>& InitializeSucceeded() = 0;
  virtual engine::Event<const AchievementsError&>& InitializeFailed() = 0;
  virtual engine::Event<const AchievementCheckResult&>& CheckSucceeded() = 0;
  virtual engine::Event<const AchievementsError&>& CheckFailed() = 0;
  virtual engine::Event<const AchievementOperationResult&>& UnlockSucceeded() = 0;
  virtual engine::Event<const AchievementsError&>& UnlockFailed() = 0;
  virtual engine::Event<const AchievementOperationResult&>& ProgressSucceeded() = 0;
  virtual engine::Event<const AchievementsError&>& ProgressFailed() = 0;

  virtual bool IsInitialized() const = 0;
  // The options' configuration; null before Initialize.
  virtual const AchievementsConfig* Config() const = 0;
  virtual bool IsSignedIn() const = 0;

  virtual void Initialize(const AchievementsServiceOptions* options) = 0;
  virtual void CheckCompleted(std::string_view key, CheckCallback callback) = 0;
  virtual void Unlock(std::string_view key, OperationCallback callback) = 0;
  virtual void ReportProgress(std::string_view key, std::int32_t steps, OperationCallback callback) = 0;
  // The keys of every completed achievement the configuration knows, or none on failure.
  virtual void LoadCompletedKeys(KeysCallback callback) = 0;
};

}  // namespace tarn::authcloudsave
