#pragma once

// A cloud save service for tests: the cloud is one saved game's bytes in memory,
// shared by as many devices (applications, each with its own store and data folder)
// as hold a service on it. A run reads and decodes the bytes, runs the request's
// planner through the saved-game service's Plan, commits the encoded next snapshot
// and answers on the next frame of its application, as the real service answers on
// the main thread. A test can hold runs in flight, and lose a commit's completion or
// the commit itself, as a crash or a dropped connection would.

#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Application.h"
#include "engine/text/Format.h"
#include "game/cloud/savedgame/ICloudSaveService.h"
#include "game/cloud/savedgame/PlayGamesSavedGameCloudSaveService.h"
#include "game/cloud/snapshot/CloudSaveFormatException.h"
#include "game/cloud/snapshot/SavedGameSnapshot.h"

namespace tarn::test {

// The server side: the saved game's data (empty: never written).
struct InMemoryCloud {
  std::vector<std::uint8_t> bytes;
  int commits = 0;

  std::optional<authcloudsave::SavedGameSnapshot> Snapshot() const {
    return authcloudsave::SavedGameSnapshot::Decode(bytes);
  }
};

class InMemoryCloudSave : public authcloudsave::ICloudSaveService {
 public:
  // How the next committing run goes wrong.
  enum class Loss {
    None,
    Completion,  // the snapshot reaches the cloud, the device never hears of it
    Commit,      // neither the snapshot nor an answer arrives
  };

  InMemoryCloudSave(InMemoryCloud& cloud, engine::Application& app, std::string userId = "player-1")
      : state_(std::make_shared<State>(cloud, app.mainThread())) {
    state_->userId = std::move(userId);
  }

  engine::Event<const authcloudsave::CloudSaveInitializeResult&>& InitializeSucceeded() override {
    return initializeSucceeded_;
  }
  engine::Event<const authcloudsave::CloudSaveError&>& InitializeFailed() override {
    return initializeFailed_;
  }
  bool IsInitialized() const override { return state_->initialized; }
  std::optional<std::string> UserId() const override { return state_->userId; }
  std::int32_t ReadCount() const override { return state_->reads; }
  std::int32_t WriteCount() const override { return state_->writes; }

  // Options that name a user switch to it; none keeps the one given at construction.
  void Initialize(const authcloudsave::CloudSaveServiceOptions* options) override {
    if (options != nullptr) state_->userId = options->ResolveUserId();
    state_->initialized = state_->userId.has_value() && !state_->userId->empty();
    if (state_->initialized) {
      initializeSucceeded_.Invoke(authcloudsave::CloudSaveInitializeResult::Initialized(
          state_->userId, "Saved Games cloud save initialized."));
    } else {
      initializeFailed_.Invoke(authcloudsave::CloudSaveError(authcloudsave::CloudSaveErrorCode::UserIdMissing,
                                                             "Cloud save requires a non-empty user id."));
    }
  }

  void RunSync(std::shared_ptr<const authcloudsave::CloudSyncRequest> request,
               SyncCompleted completed) override {
    using authcloudsave::CloudSaveError;
    using authcloudsave::CloudSaveErrorCode;
    using authcloudsave::CloudSyncResponse;
    if (!state_->initialized) {
      completed(CloudSyncResponse::Failed(
          CloudSaveError(CloudSaveErrorCode::NotInitialized, "Cloud save service is not initialized.")));
      return;
    }
    if (!request || !request->Planner) {
      completed(CloudSyncResponse::Failed(
          CloudSaveError(CloudSaveErrorCode::InvalidData, "Cloud save sync requires a planner.")));
      return;
    }
    if (state_->active) {
      completed(CloudSyncResponse::Failed(
          CloudSaveError(CloudSaveErrorCode::OperationCanceled, "Saved Games Sync is still running.")));
      return;
    }
    state_->active = true;
    ++state_->runs;
    state_->queue.push_back(Run{std::move(request), std::move(completed)});
    Schedule(state_);
  }

  // Held runs wait, in flight, until released; then they run on the next frame.
  void Hold(bool hold) {
    state_->held = hold;
    if (!hold) Schedule(state_);
  }
  // Drops a held run: nothing of it ever happens, as when the device dies first.
  void DropHeld() {
    state_->queue.clear();
    state_->active = false;
  }
  void LoseNext(Loss loss) { state_->loss = loss; }
  void SetUserId(std::optional<std::string> userId) { state_->userId = std::move(userId); }
  int Runs() const { return state_->runs; }
  bool RunInFlight() const { return state_->active; }

 private:
  struct Run {
    std::shared_ptr<const authcloudsave::CloudSyncRequest> request;
    SyncCompleted completed;
  };
  struct State {
    State(InMemoryCloud& c, std::shared_ptr<engine::MainThreadQueue> q)
        : cloud(c), mainThread(std::move(q)) {}
    InMemoryCloud& cloud;
    std::shared_ptr<engine::MainThreadQueue> mainThread;
    std::optional<std::string> userId;
    bool initialized = false;
    bool active = false;
    bool held = false;
    Loss loss = Loss::None;
    int runs = 0;
    int reads = 0;
    int writes = 0;
    std::deque<Run> queue;
  };

  static void Schedule(const std::shared_ptr<State>& state) {
    const std::weak_ptr<State> weak = state;
    state->mainThread->Post([weak] {
      if (const auto live = weak.lock()) Process(*live);
    });
  }

  static void Process(State& state) {
    if (state.held || state.queue.empty()) return;
    Run run = std::move(state.queue.front());
    state.queue.pop_front();
    std::optional<authcloudsave::CloudSyncResponse> response = Execute(state, *run.request);
    state.active = false;
    if (response) run.completed(std::move(*response));
  }

  // The run's response; nothing when the test made it lose its answer.
  static std::optional<authcloudsave::CloudSyncResponse> Execute(
      State& state, const authcloudsave::CloudSyncRequest& request) {
    using namespace authcloudsave;
    std::optional<SavedGameSnapshot> current;
    try {
      current = SavedGameSnapshot::Decode(state.cloud.bytes);
    } catch (const CloudSaveUnsupportedSchemaException& e) {
      return CloudSyncResponse::Failed(
          CloudSaveError(CloudSaveErrorCode::InvalidData, e.what(), {}, e.what()));
    } catch (const CloudSaveFormatException& e) {
      return CloudSyncResponse::Failed(
          CloudSaveError(CloudSaveErrorCode::SerializationFailed, "Saved game is unreadable.", {}, e.what()));
    }
    ++state.reads;
    std::optional<SavedGameSnapshot> next;
    CloudSyncResponse response;
    try {
      response = PlayGamesSavedGameCloudSaveService::Plan(request, current ? &*current : nullptr, next);
    } catch (const std::exception& e) {
      return CloudSyncResponse::Failed(CloudSaveError(CloudSaveErrorCode::Unknown, "Cloud save sync failed.",
                                                      {}, e.what(), std::current_exception()));
    }
    if (!next) return response;
    std::vector<std::uint8_t> bytes = next->Encode();
    if (bytes.size() > PlayGamesSavedGameCloudSaveService::MaxSnapshotBytes) {
      return CloudSyncResponse::Failed(CloudSaveError(
          CloudSaveErrorCode::InvalidData,
          engine::FormatString("Cloud save is too large for Saved Games: {0} bytes, limit {1}.", bytes.size(),
                               PlayGamesSavedGameCloudSaveService::MaxSnapshotBytes)));
    }
    if (request.BeforeCommit) {
      try {
        request.BeforeCommit(response);
      } catch (const std::exception& e) {
        return CloudSyncResponse::Failed(CloudSaveError(
            CloudSaveErrorCode::Unknown, "Cloud save sync failed.", {}, e.what(), std::current_exception()));
      }
    }
    const Loss loss = std::exchange(state.loss, Loss::None);
    if (loss == Loss::Commit) return std::nullopt;
    state.cloud.bytes = std::move(bytes);
    ++state.cloud.commits;
    ++state.writes;
    if (loss == Loss::Completion) return std::nullopt;
    response.Committed = true;
    return response;
  }

  std::shared_ptr<State> state_;
  engine::Event<const authcloudsave::CloudSaveInitializeResult&> initializeSucceeded_;
  engine::Event<const authcloudsave::CloudSaveError&> initializeFailed_;
};

}  // namespace tarn::test
