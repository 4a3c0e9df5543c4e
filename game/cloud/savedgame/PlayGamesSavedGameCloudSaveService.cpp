/*
 * Keeps the player's progress in one Google Play Games saved game and runs one sync, delete or
 * describe at a time. A run goes from Open through any conflicts to OnOpened and OnRead; a sync
 * then plans and either commits new bytes or closes the save unchanged. A shared Operation carries
 * the request, step and response between platform callbacks, and its Finished flag ensures a
 * single answer. Initialize must succeed first, and calling it again cancels the running operation
 * at its next check. A watchdog limits the time of each step.
 */
#include "game/cloud/savedgame/PlayGamesSavedGameCloudSaveService.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/device/Clock.h"
#include "engine/device/Device.h"
#include "engine/device/Guid.h"
#include "engine/text/EnumNames.h"
#include "engine/text/Format.h"
#include "game/cloud/snapshot/CloudSaveFormatException.h"
#include "game/cloud/snapshot/SavedGameSnapshotMerger.h"
#include "game/cloud/sync/CloudUserId.h"
#include "platform/gameservices/PlayGamesPlatform.h"

namespace tarn::authcloudsave {

using platform::SavedGameRequestStatus;
using Service = PlayGamesSavedGameCloudSaveService;

namespace {

// A chunk the caller holds at the same revision and did not ask for again.
bool CallerHasChunk(const CloudSyncRequest& request, const std::string& id, std::int64_t revision) {
  // With KnownRevision 7 and chunk "a" known at 5, a cloud "a" at 5 is left out of the view, while
  // one at 6 is delivered. A caller that has never synchronised holds nothing, whatever its map
  // says.
  if (request.KnownRevision <= 0 || request.RequiredChunks.contains(id)) return false;
  const auto known = request.KnownChunkRevisions.find(id);
  return known != request.KnownChunkRevisions.end() && known->second == revision;
}

// Missing, empty and whitespace-only text are all blank, since all_of is true for an empty range.
// The cast is needed because isspace is undefined for negative char values.
bool IsBlank(const std::optional<std::string>& text) {
  return !text || std::all_of(text->begin(), text->end(),
                              [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

// Statuses without a case keep the code Unknown. The status name goes into both the message and
// the raw message, so the exact platform answer survives the coarser code.
CloudSaveError StatusError(std::string_view text, SavedGameRequestStatus status) {
  CloudSaveErrorCode code = CloudSaveErrorCode::Unknown;
  switch (status) {
    case SavedGameRequestStatus::BadInputError:
      code = CloudSaveErrorCode::InvalidData;
      break;
    case SavedGameRequestStatus::AuthenticationError:
      code = CloudSaveErrorCode::UserNotSignedIn;
      break;
    case SavedGameRequestStatus::TimeoutError:
      code = CloudSaveErrorCode::OperationCanceled;
      break;
    default:
      break;
  }
  const std::string name(platform::ToString(status));
  return CloudSaveError(code, engine::FormatString("{0} Status: {1}.", text, name), std::nullopt, name);
}

// A nested exception that wraps exactly one other stands for that other.
CloudSaveError ExceptionError(std::string_view text, std::exception_ptr error) {
  // Rethrowing is the way to inspect an exception_ptr. An exception that wraps nothing lands in
  // the catch-all and stays as it was; otherwise one level is unwrapped, and no more.
  try {
    std::rethrow_exception(error);
  } catch (const std::nested_exception& nested) {
    if (nested.nested_ptr()) error = nested.nested_ptr();
  } catch (...) {
  }
  CloudSaveErrorCode code = CloudSaveErrorCode::Unknown;
  std::string raw = "unknown error";
  try {
    // The cancel type is caught ahead of std::exception so that a cancellation gets its own code.
    // Something that is not a std::exception keeps the text "unknown error".
    std::rethrow_exception(error);
  } catch (const engine::OperationCanceledException& e) {
    code = CloudSaveErrorCode::OperationCanceled;
    raw = e.what();
  } catch (const std::exception& e) {
    raw = e.what();
  } catch (...) {
  }
  return CloudSaveError(code, text, std::nullopt, raw, error);
}

// Operation and merge ids are compared across runs and devices: the operating
// system's random source, never the seeded GUIDs that repeat at every start.
std::string FreshId() { return engine::Guid::NewUniqueGuid(); }

std::int64_t NowMs() { return engine::Clock::UtcNow().ToUnixTimeMilliseconds(); }

}  // namespace

std::string_view ToString(Service::OperationKind kind) {
  static constexpr engine::EnumName<Service::OperationKind> kNames[] = {
      {Service::OperationKind::Sync, "Sync"},
      {Service::OperationKind::Delete, "Delete"},
      {Service::OperationKind::Describe, "Describe"},
  };
  return engine::EnumNameOr(kind, kNames, "Sync");
}

// Callbacks keep weak copies of this pointer and lock them before use, so an answer that arrives
// after the service is destroyed does nothing. The member must stay the only lasting strong
// reference.
Service::PlayGamesSavedGameCloudSaveService() : alive_(std::make_shared<Service*>(this)) {}

Service::~PlayGamesSavedGameCloudSaveService() {
  // Ends the pending timer, which would otherwise wait out its full time for nothing.
  if (active_) active_->watchdog_.request_stop();
}

void Service::Initialize(const CloudSaveServiceOptions* options) {
  userId_.reset();
  isInitialized_ = false;
  // A running operation remembers the version it started with. One begun at version 3 is failed as
  // canceled when its next answer finds version 4, not here, and until then it still blocks new
  // runs.
  ++initializationVersion_;
  options_ = options != nullptr ? *options : CloudSaveServiceOptions{};
  // Works on the service's own copy, so the caller's options are left as they were.
  options_->ApplyConfig();
  if (IsBlank(options_->SavedGameFileName)) {
    InitializeFailure(CloudSaveErrorCode::InvalidData, "Saved game file name cannot be empty.");
    return;
  }
  if (options_->RequireSignedInUser && !options_->IsSignedIn()) {
    InitializeFailure(CloudSaveErrorCode::UserNotSignedIn, "Cloud save requires a signed-in user.");
    return;
  }
  // A user id is required even when RequireSignedInUser is off.
  userId_ = options_->ResolveUserId();
  if (IsBlank(userId_)) {
    InitializeFailure(CloudSaveErrorCode::UserIdMissing, "Cloud save requires a non-empty user id.");
    return;
  }
  // Set before the event so that a handler can start a sync straight away.
  isInitialized_ = true;
  initializeSucceeded_.Invoke(
      CloudSaveInitializeResult::Initialized(userId_, "Saved Games cloud save initialized."));
}

void Service::InitializeFailure(CloudSaveErrorCode code, std::string_view message) {
  isInitialized_ = false;
  initializeFailed_.Invoke(CloudSaveError(code, message));
}

void Service::Dispose() {
  isInitialized_ = false;
  // Makes a run still in flight fail at its next check, as a re-initialisation does.
  ++initializationVersion_;
}

void Service::RunSync(std::shared_ptr<const CloudSyncRequest> request, SyncCompleted completed) {
  // A refusal answers inside the RunSync call, before any Operation exists, so it leaves active_
  // untouched.
  const auto refuse = [&](CloudSaveErrorCode code, const std::string& message) {
    if (completed) completed(CloudSyncResponse::Failed(CloudSaveError(code, message)));
  };
  // Must come first: options_ is an optional that is filled by Initialize and dereferenced in the
  // next check.
  if (!isInitialized_)
    return refuse(CloudSaveErrorCode::NotInitialized, "Cloud save service is not initialized.");
  if (options_->RequireSignedInUser && !options_->IsSignedIn())
    return refuse(CloudSaveErrorCode::UserNotSignedIn, "Cloud save operation requires a signed-in user.");
  if (!request || !request->Planner)
    return refuse(CloudSaveErrorCode::InvalidData, "Cloud save sync requires a planner.");
  if (engine::Network::internetReachability() == engine::NetworkReachability::NotReachable)
    return refuse(CloudSaveErrorCode::OperationCanceled, "No network, Saved Games sync skipped.");
  // A finished operation stays in active_ until the next one replaces it, so test the flag and not
  // just the pointer.
  if (active_ && !active_->Finished)
    return refuse(CloudSaveErrorCode::OperationCanceled,
                  engine::FormatString("Saved Games {0} is still running.", ToString(active_->Kind)));
  auto operation = std::make_shared<Operation>();
  operation->Kind = OperationKind::Sync;
  operation->InitializationVersion = initializationVersion_;
  operation->Request = std::move(request);
  operation->SyncCompleted = std::move(completed);
  // Set before Open, which can fail at once and call the caller back. If that callback starts
  // another run, assigning afterwards would overwrite the newer operation.
  active_ = operation;
  Open(operation);
}

void Service::DeleteSnapshot(ToolCallback completed) {
  StartTool(OperationKind::Delete, std::move(completed));
}
void Service::DescribeSnapshot(ToolCallback completed) {
  StartTool(OperationKind::Describe, std::move(completed));
}

// Shares the one-at-a-time rule with RunSync but does not check options_ for sign-in or test the
// network. The platform sign-in is still checked when Open asks for the client.
void Service::StartTool(OperationKind kind, ToolCallback completed) {
  if (!isInitialized_) {
    if (completed) completed(false, "Cloud save service is not initialized.");
    return;
  }
  if (active_ && !active_->Finished) {
    if (completed)
      completed(false, engine::FormatString("Saved Games {0} is still running.", ToString(active_->Kind)));
    return;
  }
  auto operation = std::make_shared<Operation>();
  operation->Kind = kind;
  operation->InitializationVersion = initializationVersion_;
  operation->ToolCompleted = std::move(completed);
  active_ = operation;
  Open(operation);
}

void Service::ShowSavedGamesUI(ToolCallback completed) {
  // Captures the completion by value and not this service, so the platform can call it after the
  // service is gone.
  const auto report = [completed = std::move(completed)](bool success, const std::string& message) {
    if (success) engine::Debug::Log(std::string(LogTag) + " " + message);
    if (completed) completed(success, message);
  };
  try {
    platform::IPlayGamesClient* platform = platform::PlayGamesPlatform::Instance();
    if (platform == nullptr || !platform->IsAuthenticated() || platform->SavedGame() == nullptr)
      return report(false, "Player is not signed in to Google Play Games.");
    // Runs outside the Operation machinery: it does not occupy active_ and has no watchdog, so the
    // window can stay open as long as the player likes.
    platform->SavedGame()->ShowSelectSavedGameUI(
        "Saved games", 5, false, true,
        [report](platform::SelectUIStatus status,
                 const std::shared_ptr<platform::ISavedGameMetadata>& chosen) {
          const bool picked = status == platform::SelectUIStatus::SavedGameSelected;
          // Closing the window without a choice is a normal end and reports success.
          const bool success = picked || status == platform::SelectUIStatus::UserClosedUI;
          const std::string selected = picked && chosen ? ", selected " + chosen->Filename() : std::string();
          report(success,
                 engine::FormatString("Saved games UI: {0}{1}", platform::ToString(status), selected));
        });
  } catch (const std::exception& e) {
    report(false, std::string("Saved games UI failed: ") + e.what());
  }
}

// ---- one run ----

bool Service::IsCurrent(const OperationPtr& operation) {
  // Guards the platform answers and has a side effect: an outdated operation is failed here, so
  // callers only return. Answers that come after a timeout, or twice after the end, stop at this
  // line.
  if (operation->Finished) return false;
  if (operation->InitializationVersion != initializationVersion_) {
    Fail(operation,
         CloudSaveError(CloudSaveErrorCode::OperationCanceled, "Cloud save was re-initialized during sync."));
    return false;
  }
  return true;
}

// Looked up again for each step because the player may sign out between two of them. When it
// returns null the operation has already been failed and answered, so the caller must just return.
platform::ISavedGameClient* Service::Client(const OperationPtr& operation) {
  try {
    platform::IPlayGamesClient* platform = platform::PlayGamesPlatform::Instance();
    if (platform != nullptr && platform->IsAuthenticated() && platform->SavedGame() != nullptr)
      return platform->SavedGame();
    Fail(operation, CloudSaveError(CloudSaveErrorCode::UserNotSignedIn,
                                   "Player is not signed in to Google Play Games."));
  } catch (const std::exception& e) {
    Fail(operation, CloudSaveError(CloudSaveErrorCode::UserNotSignedIn, "Google Play Games is unavailable.",
                                   std::nullopt, e.what(), std::current_exception()));
  }
  return nullptr;
}

// At least one second: 0.2 gives 1, 45 stays 45 and NaN gives 1. Without options the limit is 20.
float Service::StepTimeoutSeconds() const {
  const float seconds = options_ ? options_->SavedGameOperationTimeoutSeconds : 20.0f;
  return std::isnan(seconds) ? 1.0f : std::max(seconds, 1.0f);
}

// Call it right before handing work to the platform. It names the step for the failure log,
// cancels the previous step's timer and starts a fresh one, so each step gets the whole timeout
// instead of sharing one.
void Service::BeginStep(const OperationPtr& operation, std::string_view name) {
  ++operation->Step;
  operation->StepName = std::string(name);
  operation->watchdog_.request_stop();
  // A stop source cannot be reset once stop was requested; reusing it would cancel the new timer
  // immediately.
  operation->watchdog_ = std::stop_source();
  if (engine::Application::Current() == nullptr) return;  // no frames to time it by
  WatchStep(alive_, operation, operation->Step, StepTimeoutSeconds(), operation->watchdog_.get_token())
      .Forget();
}

// Holds both objects weakly so that a waiting timer does not keep a finished operation or the
// service alive. The parameters are taken by value because the coroutine outlives the call that
// started it.
engine::Task<> Service::WatchStep(std::weak_ptr<Service*> alive, std::weak_ptr<Operation> watched,
                                  std::int32_t step, float seconds, std::stop_token token) {
  try {
    co_await engine::WaitForSecondsRealtime(seconds, token);
  } catch (const engine::OperationCanceledException&) {
    co_return;
  }
  const auto self = alive.lock();
  const auto operation = watched.lock();
  // The step number catches a timer that wakes just as its step ends: the timer of step 2 does
  // nothing once step 3 has begun.
  if (!self || !operation || operation->Finished || operation->Step != step) co_return;
  (*self)->Fail(operation,
                CloudSaveError(CloudSaveErrorCode::OperationCanceled,
                               engine::FormatString("Saved Games {0} timed out after {1:0} s.",
                                                    operation->StepName, static_cast<double>(seconds))));
}

void Service::Open(const OperationPtr& operation) {
  platform::ISavedGameClient* client = Client(operation);
  if (client == nullptr) return;
  BeginStep(operation, "open");
  // The lambdas hold the service weakly but the operation strongly, which keeps the request and
  // response alive while the platform works.
  const std::weak_ptr<Service*> alive = alive_;
  try {
    client->OpenWithManualConflictResolution(
        options_->SavedGameFileName, platform::DataSource::ReadNetworkOnly, true,
        [alive, operation](const std::shared_ptr<platform::IConflictResolver>& resolver,
                           const Metadata& server, const Bytes& serverData, const Metadata& device,
                           const Bytes& deviceData) {
          if (const auto self = alive.lock())
            (*self)->OnConflict(operation, resolver, server, serverData, device, deviceData);
        },
        [alive, operation](SavedGameRequestStatus status, const Metadata& metadata) {
          if (const auto self = alive.lock()) (*self)->OnOpened(operation, status, metadata);
        });
  } catch (...) {
    // Harmless if a callback has already ended the run, because Fail ignores a finished operation.
    Fail(operation, ExceptionError("Saved Games open failed.", std::current_exception()));
  }
}

void Service::OnConflict(const OperationPtr& operation,
                         const std::shared_ptr<platform::IConflictResolver>& resolver, const Metadata& server,
                         const Bytes& serverData, const Metadata& device, const Bytes& deviceData) {
  if (!IsCurrent(operation)) return;
  // Resolving one conflict can bring up another in the same open. The count rises before the test,
  // so exactly MaxConflictResolutions of them are handled and the next one fails the run.
  if (++operation->Conflicts > MaxConflictResolutions) {
    Fail(operation, CloudSaveError(CloudSaveErrorCode::Unknown,
                                   "Saved Games conflicts did not converge, will retry later."));
    return;
  }
  // The content is about to go, so either version will do and nothing is decoded. This lets a save
  // be deleted even when its data is unreadable.
  if (operation->Kind == OperationKind::Delete) {
    BeginStep(operation, "conflict resolution");
    try {
      resolver->ChooseMetadata(server);
    } catch (...) {
      Fail(operation, ExceptionError("Saved Games conflict resolution failed.", std::current_exception()));
    }
    return;
  }

  std::optional<SavedGameSnapshot> serverSnapshot, deviceSnapshot;
  try {
    // The unsupported-schema catch must stay ahead of the general one. In the other order a newer
    // server version would pass as merely unreadable and lose to the local one.
    serverSnapshot = SavedGameSnapshot::Decode(serverData);
  } catch (const CloudSaveUnsupportedSchemaException& e) {
    // A newer game wrote it: never overwritten by this one.
    Fail(operation, CloudSaveError(CloudSaveErrorCode::InvalidData, e.what(), std::nullopt, e.what()));
    return;
  } catch (const std::exception& e) {
    engine::Debug::LogWarning(std::string(LogTag) +
                              " Unreadable server version in conflict, keeping the local one: " + e.what());
  }
  try {
    deviceSnapshot = SavedGameSnapshot::Decode(deviceData);
  } catch (const std::exception& e) {
    engine::Debug::LogWarning(std::string(LogTag) +
                              " Unreadable local version in conflict, keeping the server one: " + e.what());
  }
  const auto revision = [](const std::optional<SavedGameSnapshot>& s) {
    return s ? std::to_string(s->Revision) : std::string();
  };
  const auto writer = [](const std::optional<SavedGameSnapshot>& s) { return s ? s->Writer : std::string(); };
  engine::Debug::Log(engine::FormatString("{0} Saved Games conflict #{1}: server rev {2} ", LogTag,
                                          operation->Conflicts, revision(serverSnapshot)) +
                     engine::FormatString("writer {0}, local rev {1} writer {2}.", writer(serverSnapshot),
                                          revision(deviceSnapshot), writer(deviceSnapshot)));

  // Returns before the resolver is used, so looking at a conflict does not decide it.
  if (operation->Kind == OperationKind::Describe) {
    Succeed(operation,
            "Conflict pending (resolved by the next sync).\nserver: " +
                Describe(serverSnapshot ? &*serverSnapshot : nullptr, serverData.size()) +
                "\nlocal: " + Describe(deviceSnapshot ? &*deviceSnapshot : nullptr, deviceData.size()));
    return;
  }
  // One readable version is enough to go on; the other is passed as null.
  if (!serverSnapshot && !deviceSnapshot) {
    Fail(operation, CloudSaveError(CloudSaveErrorCode::SerializationFailed,
                                   "Both versions of the conflicting saved game are unreadable."));
    return;
  }
  BeginStep(operation, "conflict resolution");
  ResolveConflict(operation, resolver, server, device, serverSnapshot ? &*serverSnapshot : nullptr,
                  deviceSnapshot ? &*deviceSnapshot : nullptr);
}

// Does not end the run on success: the platform goes on with the open and calls OnConflict or
// OnOpened next. The snapshot pointers refer to the caller's locals and are valid only during this
// call.
void Service::ResolveConflict(const OperationPtr& operation,
                              const std::shared_ptr<platform::IConflictResolver>& resolver,
                              const Metadata& server, const Metadata& device,
                              const SavedGameSnapshot* serverSnapshot,
                              const SavedGameSnapshot* deviceSnapshot) {
  try {
    std::optional<SavedGameSnapshot> merged;
    // The id and time are for a merged snapshot, which is filled in only when the choice is
    // Merged; the other choices return before it is dereferenced.
    const auto choice = SavedGameSnapshotMerger::Resolve(
        serverSnapshot, deviceSnapshot, operation->Request.get(), "m" + FreshId(), NowMs(), merged);
    switch (choice) {
      case SavedGameSnapshotMerger::Choice::Original:
        resolver->ChooseMetadata(server);
        return;
      case SavedGameSnapshotMerger::Choice::Unmerged:
        resolver->ChooseMetadata(device);
        return;
      case SavedGameSnapshotMerger::Choice::Merged:
        break;
    }
    const Bytes bytes = merged->Encode();
    // Checked before anything is sent, so an oversized merge fails the run and leaves the conflict
    // undecided.
    if (const auto error = TooLarge(bytes.size())) {
      Fail(operation, *error);
      return;
    }
    engine::Debug::Log(engine::FormatString("{0} Saved Games conflict merged into rev {1}, {2} bytes.",
                                            LogTag, merged->Revision, bytes.size()));
    resolver->ResolveConflict(server, MetadataUpdate(), bytes);
  } catch (...) {
    Fail(operation, ExceptionError("Saved Games conflict resolution failed.", std::current_exception()));
  }
}

void Service::OnOpened(const OperationPtr& operation, SavedGameRequestStatus status,
                       const Metadata& metadata) {
  if (!IsCurrent(operation)) return;
  // Success without metadata is refused too, since the later steps dereference it. That case gets
  // the code Unknown.
  if (status != SavedGameRequestStatus::Success || !metadata) {
    Fail(operation, StatusError("Saved Games open failed.", status));
    return;
  }
  platform::ISavedGameClient* client = Client(operation);
  if (client == nullptr) return;
  // Commit and CloseUnchanged both need this handle to the opened save.
  operation->opened_ = metadata;
  if (operation->Kind == OperationKind::Delete) {
    try {
      // The call reports no result, so the run ends here and its message says only that the delete
      // was requested.
      client->Delete(metadata);
      lastSnapshotBytes_ = 0;
      Succeed(operation, "Saved game '" + options_->SavedGameFileName + "' delete requested.");
    } catch (...) {
      Fail(operation, ExceptionError("Saved Games delete failed.", std::current_exception()));
    }
    return;
  }
  BeginStep(operation, "read");
  const std::weak_ptr<Service*> alive = alive_;
  try {
    client->ReadBinaryData(metadata, [alive, operation](SavedGameRequestStatus read, const Bytes& data) {
      if (const auto self = alive.lock()) (*self)->OnRead(operation, read, data);
    });
  } catch (...) {
    Fail(operation, ExceptionError("Saved Games read failed.", std::current_exception()));
  }
}

void Service::OnRead(const OperationPtr& operation, SavedGameRequestStatus status, const Bytes& data) {
  if (!IsCurrent(operation)) return;
  if (status != SavedGameRequestStatus::Success) {
    Fail(operation, StatusError("Saved Games read failed.", status));
    return;
  }
  // Counts as soon as the platform delivers bytes, so a save that then fails to decode is still a
  // read and still sets the last size.
  ++readCount_;
  lastSnapshotBytes_ = static_cast<std::int32_t>(data.size());
  std::optional<SavedGameSnapshot> current;
  try {
    // A decoding failure ends the run before planning, which keeps a save this game cannot read
    // from being overwritten. A newer schema reports InvalidData, damaged data
    // SerializationFailed.
    current = SavedGameSnapshot::Decode(data);
  } catch (const CloudSaveUnsupportedSchemaException& e) {
    Fail(operation, CloudSaveError(CloudSaveErrorCode::InvalidData, e.what(), std::nullopt, e.what()));
    return;
  } catch (const std::exception& e) {
    Fail(operation, CloudSaveError(CloudSaveErrorCode::SerializationFailed, "Saved game is unreadable.",
                                   std::nullopt, e.what()));
    return;
  }

  if (operation->Kind == OperationKind::Describe) {
    const Metadata& metadata = operation->opened_;
    const std::string text =
        options_->SavedGameFileName + ": " + Describe(current ? &*current : nullptr, data.size()) + "\n" +
        engine::FormatString("modified {0:yyyy-MM-dd HH:mm:ss}, ", metadata->LastModifiedTimestamp()) +
        engine::FormatString("played {0}, '{1}'", metadata->TotalTimePlayed(), metadata->Description());
    // Capturing this is valid because CloseUnchanged runs the function only after locking alive_.
    CloseUnchanged(operation, data, [this, operation, text] { Succeed(operation, text); });
    return;
  }

  std::optional<SavedGameSnapshot> next;
  try {
    // The planner is the caller's code and runs inside this call; whatever it throws becomes the
    // run's error.
    operation->response_ = Plan(*operation->Request, current ? &*current : nullptr, next);
  } catch (...) {
    Fail(operation, ExceptionError("Cloud save sync failed.", std::current_exception()));
    return;
  }
  // Nothing to write. The response from Plan is still delivered, with its view and with Committed
  // false.
  if (!next) {
    CloseUnchanged(operation, data, [this, operation] { Finish(operation); });
    return;
  }
  Bytes bytes;
  try {
    bytes = next->Encode();
  } catch (const std::exception& e) {
    Fail(operation,
         CloudSaveError(CloudSaveErrorCode::SerializationFailed, "Saved game could not be encoded.",
                        std::nullopt, e.what(), std::current_exception()));
    return;
  }
  if (const auto error = TooLarge(bytes.size())) {
    Fail(operation, *error);
    return;
  }
  // The response already holds the planned revision and writer sequence while Committed is still
  // false. The caller can note them before the outcome is known.
  if (operation->Request->BeforeCommit) {
    try {
      operation->Request->BeforeCommit(operation->response_);
    } catch (...) {
      Fail(operation, ExceptionError("Cloud save sync failed.", std::current_exception()));
      return;
    }
  }
  Commit(operation, bytes);
}

void Service::Commit(const OperationPtr& operation, const Bytes& bytes) {
  platform::ISavedGameClient* client = Client(operation);
  if (client == nullptr) return;
  BeginStep(operation, "commit");
  const std::weak_ptr<Service*> alive = alive_;
  // Copied out so that the callback can record the size without keeping the whole buffer.
  const std::size_t size = bytes.size();
  try {
    client->CommitUpdate(operation->opened_, MetadataUpdate(), bytes,
                         [alive, operation, size](SavedGameRequestStatus status, const Metadata&) {
                           if (const auto self = alive.lock()) (*self)->OnCommitted(operation, status, size);
                         });
  } catch (...) {
    Fail(operation, ExceptionError("Saved Games commit failed.", std::current_exception()));
  }
}

void Service::OnCommitted(const OperationPtr& operation, SavedGameRequestStatus status, std::size_t bytes) {
  // A commit answered after its timeout is dropped here: the caller was told of a failure although
  // the cloud may hold the write. A later request settles it by naming that write in
  // PendingOperationId.
  if (!IsCurrent(operation)) return;
  if (status != SavedGameRequestStatus::Success) {
    Fail(operation, StatusError("Saved Games commit failed.", status));
    return;
  }
  lastSnapshotBytes_ = static_cast<std::int32_t>(bytes);
  ++writeCount_;
  operation->response_.Committed = true;
  Finish(operation);
}

// Closes the opened save by committing the bytes just read with an empty metadata update, so
// description and played time are not sent. It bypasses OnCommitted: writeCount_ does not rise and
// Committed stays false.
void Service::CloseUnchanged(const OperationPtr& operation, const Bytes& data, std::function<void()> then) {
  platform::ISavedGameClient* client = Client(operation);
  if (client == nullptr) return;
  BeginStep(operation, "close");
  const std::weak_ptr<Service*> alive = alive_;
  try {
    client->CommitUpdate(
        operation->opened_, platform::SavedGameMetadataUpdate(), data,
        [alive, operation, then = std::move(then)](SavedGameRequestStatus status, const Metadata&) {
          const auto self = alive.lock();
          // The continuation runs only while the service exists and the operation is current;
          // IsCurrent has already failed an outdated one.
          if (!self || !(*self)->IsCurrent(operation)) return;
          if (status == SavedGameRequestStatus::Success) {
            then();
          } else {
            (*self)->Fail(operation, StatusError("Saved Games close failed.", status));
          }
        });
  } catch (...) {
    Fail(operation, ExceptionError("Saved Games close failed.", std::current_exception()));
  }
}

// Description and played time are optional extras: an empty description is left out, and a
// provider that throws a std::exception costs only the played time and a warning, not the commit.
platform::SavedGameMetadataUpdate Service::MetadataUpdate() const {
  platform::SavedGameMetadataUpdate::Builder builder;
  if (!options_->SavedGameDescription.empty()) builder.WithUpdatedDescription(options_->SavedGameDescription);
  if (options_->PlayedTimeProvider) {
    try {
      // No value, zero and negative times are all left out of the update.
      if (const auto played = options_->PlayedTimeProvider(); played && played->Ticks() > 0)
        builder.WithUpdatedPlayedTime(*played);
    } catch (const std::exception& e) {
      engine::Debug::LogWarning(std::string(LogTag) + " Played time provider failed: " + e.what());
    }
  }
  return builder.Build();
}

std::optional<CloudSaveError> Service::TooLarge(std::size_t bytes) const {
  // The limit itself still fits; one byte more does not.
  if (bytes <= MaxSnapshotBytes) return std::nullopt;
  return CloudSaveError(CloudSaveErrorCode::InvalidData,
                        engine::FormatString("Cloud save is too large for Saved Games: {0} bytes, limit {1}.",
                                             bytes, MaxSnapshotBytes));
}

// A run that reaches its end after a re-initialisation reports that instead.
void Service::Finish(const OperationPtr& operation) {
  if (!IsCurrent(operation)) return;
  // Marked finished before the callback so that the callback can start the next run at once.
  operation->Finished = true;
  operation->watchdog_.request_stop();
  if (operation->SyncCompleted) operation->SyncCompleted(operation->response_);
}

// Ends the delete and describe runs; a sync ends in Finish, which passes on a response instead of
// a text.
void Service::Succeed(const OperationPtr& operation, const std::string& message) {
  if (!IsCurrent(operation)) return;
  operation->Finished = true;
  operation->watchdog_.request_stop();
  engine::Debug::Log(std::string(LogTag) + " " + message);
  if (operation->ToolCompleted) operation->ToolCompleted(true, message);
}

void Service::Fail(const OperationPtr& operation, const CloudSaveError& error) {
  // Tests Finished directly because IsCurrent itself calls Fail. The first outcome wins, and later
  // failures are ignored without a log line.
  if (operation->Finished) return;
  operation->Finished = true;
  operation->watchdog_.request_stop();
  engine::Debug::LogWarning(engine::FormatString("{0} Saved Games {1} failed at {2}: ", LogTag,
                                                 ToString(operation->Kind), operation->StepName) +
                            engine::FormatString("{0} {1} {2}", ToString(error.Code()), error.Message(),
                                                 error.RawMessage().value_or("")));
  if (operation->Kind == OperationKind::Sync) {
    if (operation->SyncCompleted) operation->SyncCompleted(CloudSyncResponse::Failed(error));
  } else if (operation->ToolCompleted) {
    operation->ToolCompleted(false, error.Message());
  }
}

std::string Service::Describe(const SavedGameSnapshot* snapshot, std::size_t bytes) {
  // Null also stands for a version that could not be decoded during a conflict, so the byte count
  // may be above zero.
  if (snapshot == nullptr) return engine::FormatString("empty, {0} bytes", bytes);
  return engine::FormatString("rev {0}, {1} bytes, {2} chunks, ", snapshot->Revision, bytes,
                              snapshot->Chunks.size()) +
         engine::FormatString("{0} keys, {1} ops, writer {2}, ", snapshot->CountRecords(),
                              snapshot->Operations.size(), snapshot->Writer) +
         engine::FormatString("saved {0:yyyy-MM-dd HH:mm:ss} UTC",
                              engine::DateTime::FromUnixTimeMilliseconds(snapshot->UpdatedAtUtcMs));
}

// ---- planning ----

CloudSyncResponse Service::Plan(const CloudSyncRequest& request, const SavedGameSnapshot* current,
                                std::optional<SavedGameSnapshot>& next) {
  // An empty next tells OnRead that there is nothing to commit. A null current means no snapshot
  // yet, and the planner then sees a view with Exists false and revision 0.
  next.reset();
  const std::string main(SavedGameSnapshot::MainChunk);
  CloudSyncView view;
  if (current != nullptr) {
    view.Exists = true;
    view.Revision = current->Revision;
    for (const auto& [id, chunk] : current->Chunks)
      if (id != main && chunk) view.ChunkRevisions.emplace(id, chunk->Revision);
    // With the writer's mark at 7, a pending operation of sequence 6 or 7 counts as committed.
    // Sequence 8 does so only if the log holds its id.
    view.WriterSequence = request.WriterId.empty() ? 0 : current->MarkOf(request.WriterId).Sequence;
    // The writer's mark decides exactly; the log, which keeps only the newest ten,
    // still answers for a pending file written before marks existed.
    view.PendingOperationCommitted =
        request.PendingOperationId.has_value() &&
        ((request.PendingOperationSequence > 0 && view.WriterSequence >= request.PendingOperationSequence) ||
         current->HasOperation(*request.PendingOperationId));
    // Delivered regardless of what the caller already knows; ReadMainOnly holds back just the
    // other chunks.
    view.Chunks.emplace(main, current->GetRecords(main));
    if (!request.ReadMainOnly) {
      for (const auto& [id, chunk] : current->Chunks) {
        if (id == main || !chunk || CallerHasChunk(request, id, chunk->Revision)) continue;
        view.Chunks.emplace(id, chunk->Records());
      }
    }
  }

  // No answer from the planner is treated as an empty plan, which writes nothing.
  std::optional<CloudSyncPlan> planned = request.Planner ? request.Planner(view) : std::nullopt;
  CloudSyncResponse response;
  response.Plan = planned ? std::move(*planned) : CloudSyncPlan{};
  // The revision and chunk map are copied out of the view first, because the view is moved into
  // the response two lines on.
  response.Revision = view.Revision;
  response.ChunkRevisions = view.ChunkRevisions;
  response.View = std::move(view);
  const CloudSyncPlan& plan = *response.Plan;
  if (!plan.HasWrites()) return response;

  SavedGameSnapshot snapshot;
  snapshot.Revision = current != nullptr ? current->Revision + 1 : 1;
  snapshot.Writer = request.WriterId;
  snapshot.UpdatedAtUtcMs = engine::Clock::UtcNow().ToUnixTimeMilliseconds();
  if (current != nullptr) {
    // Starts from everything in the cloud so that chunks the plan does not name, the log and other
    // writers' marks carry over.
    snapshot.Chunks = current->Chunks;
    snapshot.Operations = current->Operations;
    snapshot.WriterMarks = current->WriterMarks;
  }
  for (const auto& [id, records] : plan.ChunksToWrite) {
    // Written chunks take the new snapshot revision and the rest keep theirs. From revision 12
    // with a at 9 and b at 11, writing only a gives revision 13 with a at 13 and b still at 11.
    snapshot.SetChunk(id, records, snapshot.Revision);
    if (id != main) response.ChunkRevisions.insert_or_assign(id, snapshot.Revision);
  }
  // Keeps the rule that a stored snapshot has a main chunk, even if the first write names only
  // others.
  if (!snapshot.Chunks.contains(main)) snapshot.SetChunk(main, {}, snapshot.Revision);

  auto operation = std::make_shared<SavedGameOperation>();
  operation->Id = request.OperationId.empty() ? FreshId() : request.OperationId;
  // Runs before the new operation joins the snapshot's log, so the snapshot passed in does not yet
  // list it.
  SavedGameSnapshotMerger::AddParents(*operation, current, snapshot, request.IsAdditiveKey);
  if (!request.WriterId.empty()) {
    const std::int64_t before = response.View->WriterSequence;
    // One above the mark just read, so 7 becomes 8. At the largest value it stays put, because
    // adding one would overflow a signed integer.
    response.WriterSequence = before < std::numeric_limits<std::int64_t>::max() ? before + 1 : before;
    // Must precede AddOperation, which takes over the pointer the id is read from. A request
    // without a writer id leaves the marks unchanged and reports sequence 0.
    snapshot.WriterMarks.insert_or_assign(request.WriterId,
                                          SavedGameWriterMark{response.WriterSequence, operation->Id});
  }
  snapshot.AddOperation(std::move(operation));
  // Read before the snapshot is moved into next. This is the planned revision; the response marks
  // it as stored only once OnCommitted sets Committed.
  response.Revision = snapshot.Revision;
  next = std::move(snapshot);
  return response;
}

}  // namespace tarn::authcloudsave
