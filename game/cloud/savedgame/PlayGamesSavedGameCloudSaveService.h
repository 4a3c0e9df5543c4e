#pragma once

// The cloud snapshot kept in one Google Play Games saved game. One run at a time: open
// the saved game (conflicts resolved with the snapshot merger, at most ten per run),
// read and decode the snapshot, let the request's planner decide what to write, then
// commit the next snapshot or close the game unchanged. Every platform callback first
// checks that its run is still the current one: a re-initialisation or Dispose raises
// the initialisation version and so cancels the run in flight, and each step has a
// watchdog that fails the run when no answer comes in time.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "game/cloud/savedgame/CloudSyncTypes.h"
#include "game/cloud/savedgame/ICloudSaveService.h"
#include "game/cloud/snapshot/SavedGameSnapshot.h"

namespace tarn::platform {
class ISavedGameClient;
class ISavedGameMetadata;
class IConflictResolver;
class SavedGameMetadataUpdate;
enum class SavedGameRequestStatus : std::int32_t;
}  // namespace tarn::platform

namespace tarn::authcloudsave {

class PlayGamesSavedGameCloudSaveService : public ICloudSaveService {
 public:
  static constexpr std::size_t MaxSnapshotBytes = 3'145'728;  // 3 MiB, the saved-game limit
  static constexpr int MaxConflictResolutions = 10;
  static constexpr std::string_view LogTag = "[CloudSave]";

  enum class OperationKind : std::int32_t { Sync = 0, Delete = 1, Describe = 2 };
  // (success, message) of a developer operation.
  using ToolCallback = std::function<void(bool, std::string)>;

  // One run.
  class Operation {
   public:
    OperationKind Kind = OperationKind::Sync;
    std::int32_t InitializationVersion = 0;
    std::shared_ptr<const CloudSyncRequest> Request;
    ICloudSaveService::SyncCompleted SyncCompleted;
    ToolCallback ToolCompleted;
    std::int32_t Step = 0;
    std::string StepName = "start";
    std::int32_t Conflicts = 0;
    bool Finished = false;

   private:
    friend class PlayGamesSavedGameCloudSaveService;
    CloudSyncResponse response_;
    std::shared_ptr<platform::ISavedGameMetadata> opened_;
    std::stop_source watchdog_;
  };

  PlayGamesSavedGameCloudSaveService();
  ~PlayGamesSavedGameCloudSaveService() override;
  PlayGamesSavedGameCloudSaveService(const PlayGamesSavedGameCloudSaveService&) = delete;
  PlayGamesSavedGameCloudSaveService& operator=(const PlayGamesSavedGameCloudSaveService&) = delete;

  engine::Event<const CloudSaveInitializeResult&>& InitializeSucceeded() override {
    return initializeSucceeded_;
  }
  engine::Event<const CloudSaveError&>& InitializeFailed() override { return initializeFailed_; }
  bool IsInitialized() const override { return isInitialized_; }
  std::optional<std::string> UserId() const override { return userId_; }
  std::int32_t ReadCount() const override { return readCount_; }
  std::int32_t WriteCount() const override { return writeCount_; }
  void Initialize(const CloudSaveServiceOptions* options) override;
  void RunSync(std::shared_ptr<const CloudSyncRequest> request, SyncCompleted completed) override;
  // Not initialised any more; the run in flight fails at its next callback.
  virtual void Dispose();

  // Size of the last snapshot read or committed; 0 after a delete.
  std::int32_t LastSnapshotBytes() const { return lastSnapshotBytes_; }
  // The run in flight, if any (finished runs are kept until the next starts).
  const Operation* ActiveOperation() const { return active_.get(); }

  // Developer operations; nothing in normal play calls them.
  void DeleteSnapshot(ToolCallback completed);
  void DescribeSnapshot(ToolCallback completed);
  void ShowSavedGamesUI(ToolCallback completed);

  // Builds the view of `current` (none: no snapshot), asks the request's planner and,
  // when the plan writes, prepares `next`: the next revision with the plan's chunks,
  // always a "main" chunk, and the operation logged with its additive parents. The
  // response carries the view, the plan and the revisions; Committed stays false.
  // Exceptions of the planner or of a chunk that does not decode pass through.
  static CloudSyncResponse Plan(const CloudSyncRequest& request, const SavedGameSnapshot* current,
                                std::optional<SavedGameSnapshot>& next);

  // The developer text of a snapshot of `bytes` bytes (none: "empty, N bytes").
  static std::string Describe(const SavedGameSnapshot* snapshot, std::size_t bytes);

 private:
  using OperationPtr = std::shared_ptr<Operation>;
  using Bytes = std::vector<std::uint8_t>;
  using Metadata = std::shared_ptr<platform::ISavedGameMetadata>;

  void StartTool(OperationKind kind, ToolCallback completed);
  bool IsCurrent(const OperationPtr& operation);
  platform::ISavedGameClient* Client(const OperationPtr& operation);
  void BeginStep(const OperationPtr& operation, std::string_view name);
  void Open(const OperationPtr& operation);
  void OnConflict(const OperationPtr& operation, const std::shared_ptr<platform::IConflictResolver>& resolver,
                  const Metadata& server, const Bytes& serverData, const Metadata& device,
                  const Bytes& deviceData);
  void ResolveConflict(const OperationPtr& operation,
                       const std::shared_ptr<platform::IConflictResolver>& resolver, const Metadata& server,
                       const Metadata& device, const SavedGameSnapshot* serverSnapshot,
                       const SavedGameSnapshot* deviceSnapshot);
  void OnOpened(const OperationPtr& operation, platform::SavedGameRequestStatus status,
                const Metadata& metadata);
  void OnRead(const OperationPtr& operation, platform::SavedGameRequestStatus status, const Bytes& data);
  void Commit(const OperationPtr& operation, const Bytes& bytes);
  void OnCommitted(const OperationPtr& operation, platform::SavedGameRequestStatus status, std::size_t bytes);
  void CloseUnchanged(const OperationPtr& operation, const Bytes& data, std::function<void()> then);
  platform::SavedGameMetadataUpdate MetadataUpdate() const;
  std::optional<CloudSaveError> TooLarge(std::size_t bytes) const;
  void Finish(const OperationPtr& operation);
  void Succeed(const OperationPtr& operation, const std::string& message);
  void Fail(const OperationPtr& operation, const CloudSaveError& error);
  float StepTimeoutSeconds() const;
  void InitializeFailure(CloudSaveErrorCode code, std::string_view message);
  // Fails the run when it is still at `step` once `seconds` have passed.
  static engine::Task<> WatchStep(std::weak_ptr<PlayGamesSavedGameCloudSaveService*> alive,
                                  std::weak_ptr<Operation> operation, std::int32_t step, float seconds,
                                  std::stop_token token);

  engine::Event<const CloudSaveInitializeResult&> initializeSucceeded_;
  engine::Event<const CloudSaveError&> initializeFailed_;
  bool isInitialized_ = false;
  std::optional<std::string> userId_;
  std::int32_t lastSnapshotBytes_ = 0;
  std::optional<CloudSaveServiceOptions> options_;
  std::int32_t initializationVersion_ = 0;
  std::int32_t readCount_ = 0;
  std::int32_t writeCount_ = 0;
  OperationPtr active_;
  std::shared_ptr<PlayGamesSavedGameCloudSaveService*> alive_;
};

std::string_view ToString(PlayGamesSavedGameCloudSaveService::OperationKind kind);

}  // namespace tarn::authcloudsave
