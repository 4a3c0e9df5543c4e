/*
 * Plays a games service with sign-in and saved games against an in-memory cloud. A saved-game call
 * is recorded, may throw, takes its scripted status if one is left, and then hands a closure to
 * Deliver, which withholds it or posts it after a number of frames. An open may first pass through
 * a chain of conflicts, each answered through a Resolver that writes to the cloud and starts the
 * next conflict or completes the open. Closures that can outlive the client check a weak pointer
 * to alive_ before touching its members.
 */
#include "platform/testing/ScriptedGamesClient.h"

#include <stdexcept>
#include <utility>

#include "engine/device/Clock.h"

namespace tarn::platform {

namespace {

// A handle with its own copy of the slot, taken when it is made. Later writes to the cloud do not
// show in it, which is why reads return the bytes as opened and CommitUpdate can tell a close from
// a change.
class ScriptedMetadata : public ISavedGameMetadata {
 public:
  ScriptedMetadata(std::string filename, ScriptedSlot slot, bool open)
      : filename_(std::move(filename)), slot_(std::move(slot)), open_(open) {}
  const std::string& Filename() const override { return filename_; }
  engine::DateTime LastModifiedTimestamp() const override {
    return engine::DateTime::FromUnixTimeMilliseconds(0);
  }
  engine::TimeSpan TotalTimePlayed() const override { return slot_.playedTime; }
  const std::string& Description() const override { return slot_.description; }
  bool IsOpen() const override { return open_; }
  const ScriptedSlot& slot() const { return slot_; }
  void Close() { open_ = false; }

 private:
  std::string filename_;
  ScriptedSlot slot_;
  bool open_;
};

}  // namespace

// Carries one conflict and the callbacks of its open. It accepts a single answer, then passes the
// callbacks on to the next conflict or to the completion.
class ScriptedGamesClient::Resolver : public IConflictResolver {
 public:
  Resolver(ScriptedGamesClient& client, std::string filename, SavedGameMetadataPtr server,
           ConflictCallback conflict, OpenCallback completed)
      : client_(client),
        alive_(client.alive_),
        filename_(std::move(filename)),
        server_(std::move(server)),
        conflict_(std::move(conflict)),
        completed_(std::move(completed)) {}

  void ChooseMetadata(SavedGameMetadataPtr chosen) override {
    if (!Take()) return;
    Resolution resolution;
    // Compares pointers, so only the very handle passed as the server's counts, not another one
    // with equal data.
    resolution.choseServer = chosen == server_;
    if (const auto* meta = dynamic_cast<const ScriptedMetadata*>(chosen.get()))
      resolution.data = meta->slot().data;
    // The server's version is already in the cloud, so choosing it writes nothing; choosing the
    // device's raises the slot's version and the write count.
    if (!resolution.choseServer) client_.Store(filename_, resolution.data, SavedGameMetadataUpdate());
    client_.resolutions_.push_back(std::move(resolution));
    Next();
  }

  void ResolveConflict(SavedGameMetadataPtr chosen, const SavedGameMetadataUpdate& update,
                       const SavedGameBytes& data) override {
    if (!Take()) return;
    Resolution resolution;
    resolution.resolved = true;
    resolution.choseServer = chosen == server_;
    resolution.data = data;
    resolution.description = update.UpdatedDescription();
    // Merged data is written even when the server's metadata was chosen, unlike in ChooseMetadata.
    client_.Store(filename_, data, update);
    client_.resolutions_.push_back(std::move(resolution));
    Next();
  }

 private:
  bool Take() {
    // Must run before client_ is touched: the reference dangles once the client is gone, and
    // alive_ tells. A second answer is ignored, so it cannot write twice or move the callbacks
    // again.
    if (answered_ || alive_.expired()) return false;
    answered_ = true;
    return true;
  }
  void Next() {
    // After ConflictTimes(2, ...), the open raises the first conflict and leaves 1, its answer
    // raises the second and leaves 0, and that one's answer completes the open. The second
    // conflict shows as the server's version whatever the first answer stored.
    if (client_.conflictsLeft_ > 0) {
      client_.RaiseConflict(filename_, std::move(conflict_), std::move(completed_));
    } else {
      client_.CompleteOpen(filename_, std::move(completed_));
    }
  }

  ScriptedGamesClient& client_;
  std::weak_ptr<bool> alive_;
  std::string filename_;
  SavedGameMetadataPtr server_;
  ConflictCallback conflict_;
  OpenCallback completed_;
  bool answered_ = false;
};

ScriptedGamesClient::ScriptedGamesClient(std::shared_ptr<engine::MainThreadQueue> mainThread,
                                         std::shared_ptr<ScriptedCloud> cloud)
    : mainThread_(std::move(mainThread)), cloud_(std::move(cloud)) {}

ScriptedGamesClient::~ScriptedGamesClient() = default;

void ScriptedGamesClient::SetSignIn(SignInStatus status, std::string userId, std::string displayName) {
  signInStatus_ = status;
  userId_ = std::move(userId);
  displayName_ = std::move(displayName);
}

void ScriptedGamesClient::ConflictTimes(int times, SavedGameBytes device) {
  conflictsLeft_ = times;
  conflictDevice_ = std::move(device);
}

void ScriptedGamesClient::Answer(Step step, SavedGameRequestStatus status, int times) {
  Script(step).status = status;
  Script(step).statusTimes = times;
}
void ScriptedGamesClient::Throw(Step step, std::optional<std::string> message) {
  Script(step).throwMessage = std::move(message);
}
void ScriptedGamesClient::Withhold(Step step, bool withhold) { Script(step).withhold = withhold; }
void ScriptedGamesClient::Delay(Step step, int frames) { Script(step).delayFrames = frames; }
void ScriptedGamesClient::SetSelectAnswer(SelectUIStatus status, std::optional<std::string> chosenFile) {
  selectStatus_ = status;
  selectFile_ = std::move(chosenFile);
}

void ScriptedGamesClient::ReleaseWithheld() {
  // Posts directly, so a delay scripted for the step is not added on release.
  while (!withheld_.empty()) {
    mainThread_->Post(std::move(withheld_.front()));
    withheld_.pop_front();
  }
}

// Uses up one scripted answer. After Answer(step, s, 2) the first call returns s and leaves 1, the
// second returns s and clears the script, and the third returns nothing, which lets the step take
// its normal course.
std::optional<SavedGameRequestStatus> ScriptedGamesClient::TakeStatus(Step step) {
  StepScript& script = Script(step);
  if (!script.status || script.statusTimes <= 0) return std::nullopt;
  if (--script.statusTimes == 0) {
    const auto status = script.status;
    script.status.reset();
    return status;
  }
  return script.status;
}

void ScriptedGamesClient::ThrowIfScripted(Step step) {
  // The message is not used up: the step goes on throwing until Throw is called with no message.
  if (const auto& message = Script(step).throwMessage) throw std::runtime_error(*message);
}

void ScriptedGamesClient::Deliver(Step step, std::function<void()> answer) {
  const StepScript& script = Script(step);
  // Withholding wins over a delay. Both are read when the answer is produced, so changing the
  // script later does not affect one already on its way.
  if (script.withhold) {
    withheld_.push_back(std::move(answer));
    return;
  }
  PostAfter(script.delayFrames, std::move(answer));
}

// Each drain runs only what was posted before it, so a re-post waits one more frame.
void ScriptedGamesClient::PostAfter(int frames, std::function<void()> answer) {
  // With frames = 2 the first drain re-posts with 1, the second with 0, and the third runs the
  // answer, two frames later than without a delay.
  if (frames <= 0) {
    mainThread_->Post(std::move(answer));
    return;
  }
  const std::weak_ptr<bool> alive = alive_;
  // Mutable, so that the captured answer can be moved out. If the client is gone by then, the
  // answer runs at once, since re-posting would need this.
  mainThread_->Post([this, alive, frames, answer = std::move(answer)]() mutable {
    if (alive.expired()) {
      answer();
      return;
    }
    PostAfter(frames - 1, std::move(answer));
  });
}

void ScriptedGamesClient::Activate(bool debugLogEnabled) {
  // A throwing activation is not counted, whereas the sign-in methods count before they can throw.
  if (throwOnActivate_) throw std::runtime_error(*throwOnActivate_);
  ++activations_;
  lastDebugLog_ = debugLogEnabled;
}

void ScriptedGamesClient::Authenticate(SignInCallback completed) {
  ++authentications_;
  SignIn(std::move(completed));
}

void ScriptedGamesClient::ManuallyAuthenticate(SignInCallback completed) {
  ++manualAuthentications_;
  SignIn(std::move(completed));
}

void ScriptedGamesClient::SignIn(SignInCallback completed) {
  if (throwOnSignIn_) throw std::runtime_error(*throwOnSignIn_);
  // Fixed at the call, so a later SetSignIn does not change an answer still waiting. Of the SignIn
  // step's script only withholding and delay apply; the outcome and the exception have their own
  // setters.
  const SignInStatus status = signInStatus_;
  const std::weak_ptr<bool> alive = alive_;
  Deliver(Step::SignIn, [this, alive, status, completed = std::move(completed)] {
    // IsAuthenticated turns true only when the answer runs, just before the callback. A failed
    // sign-in leaves an earlier true in place.
    if (!alive.expired() && status == SignInStatus::Success) authenticated_ = true;
    if (completed) completed(status);
  });
}

std::string ScriptedGamesClient::GetUserId() const {
  if (throwOnPlayer_) throw std::runtime_error(*throwOnPlayer_);
  return userId_;
}

std::string ScriptedGamesClient::GetUserDisplayName() const {
  if (throwOnPlayer_) throw std::runtime_error(*throwOnPlayer_);
  return displayName_;
}

void ScriptedGamesClient::OpenWithManualConflictResolution(const std::string& filename, DataSource source,
                                                           bool prefetchDataOnConflict,
                                                           ConflictCallback conflict,
                                                           OpenCallback completed) {
  calls_.push_back("open " + filename + " source=" + std::to_string(static_cast<int>(source)) +
                   " prefetch=" + (prefetchDataOnConflict ? "1" : "0"));
  ThrowIfScripted(Step::Open);
  // Checked before conflicts, so a scripted status uses up none of them; they wait for the next
  // open.
  if (const auto status = TakeStatus(Step::Open)) {
    Deliver(Step::Open, [completed = std::move(completed), status] {
      if (completed) completed(*status, nullptr);
    });
    return;
  }
  if (conflictsLeft_ > 0) {
    RaiseConflict(filename, std::move(conflict), std::move(completed));
    return;
  }
  CompleteOpen(filename, std::move(completed));
}

void ScriptedGamesClient::RaiseConflict(const std::string& filename, ConflictCallback conflict,
                                        OpenCallback completed) {
  --conflictsLeft_;
  // Indexing creates a missing slot, at version 0. The device's side copies the same slot and
  // differs only in its data.
  auto server = std::make_shared<ScriptedMetadata>(filename, cloud_->slots[filename], false);
  ScriptedSlot device = cloud_->slots[filename];
  device.data = conflictDevice_;
  auto deviceMeta = std::make_shared<ScriptedMetadata>(filename, std::move(device), false);
  // The conflict callback is copied here because the closure below takes the original, and the
  // resolver needs it again if another conflict follows.
  auto resolver = std::make_shared<Resolver>(*this, filename, server, conflict, std::move(completed));
  Deliver(Step::Open, [conflict = std::move(conflict), resolver, server, deviceMeta] {
    if (conflict) conflict(resolver, server, server->slot().data, deviceMeta, deviceMeta->slot().data);
  });
}

void ScriptedGamesClient::CompleteOpen(const std::string& filename, OpenCallback completed) {
  // The snapshot is taken now, not on delivery, so a withheld open does not see writes made while
  // it waits.
  auto opened = std::make_shared<ScriptedMetadata>(filename, cloud_->slots[filename], true);
  Deliver(Step::Open, [completed = std::move(completed), opened] {
    if (completed) completed(SavedGameRequestStatus::Success, opened);
  });
}

void ScriptedGamesClient::Store(const std::string& filename, SavedGameBytes data,
                                const SavedGameMetadataUpdate& update) {
  ScriptedSlot& slot = cloud_->slots[filename];
  ++slot.version;
  slot.data = std::move(data);
  // A field missing from the update keeps its stored value.
  if (update.UpdatedDescription()) slot.description = *update.UpdatedDescription();
  if (update.UpdatedPlayedTime()) slot.playedTime = *update.UpdatedPlayedTime();
  ++cloud_->writes;
}

void ScriptedGamesClient::ReadBinaryData(SavedGameMetadataPtr metadata, ReadCallback completed) {
  calls_.emplace_back("read");
  ThrowIfScripted(Step::Read);
  const auto* opened = dynamic_cast<const ScriptedMetadata*>(metadata.get());
  // A null handle, one of another type or one already closed is bad input. A scripted status
  // replaces this result, and an answer other than Success carries no bytes.
  SavedGameRequestStatus status = opened != nullptr && opened->IsOpen()
                                      ? SavedGameRequestStatus::Success
                                      : SavedGameRequestStatus::BadInputError;
  if (const auto scripted = TakeStatus(Step::Read)) status = *scripted;
  SavedGameBytes data = status == SavedGameRequestStatus::Success ? opened->slot().data : SavedGameBytes{};
  Deliver(Step::Read, [completed = std::move(completed), status, data = std::move(data)] {
    if (completed) completed(status, data);
  });
}

void ScriptedGamesClient::CommitUpdate(SavedGameMetadataPtr metadata, const SavedGameMetadataUpdate& update,
                                       const SavedGameBytes& data, CommitCallback completed) {
  auto* opened = dynamic_cast<ScriptedMetadata*>(metadata.get());
  // Opened with bytes {1, 2}, committing {1, 2} with an empty update is a close: it follows the
  // Close script and writes nothing. Other bytes, or a metadata change, make it a commit.
  const bool close = opened != nullptr && update.IsEmpty() && data == opened->slot().data;
  const Step step = close ? Step::Close : Step::Commit;
  calls_.push_back(close ? std::string("close")
                         : "commit " + std::to_string(data.size()) +
                               " description=" + update.UpdatedDescription().value_or(""));
  ThrowIfScripted(step);
  SavedGameRequestStatus status = opened != nullptr && opened->IsOpen()
                                      ? SavedGameRequestStatus::Success
                                      : SavedGameRequestStatus::BadInputError;
  if (const auto scripted = TakeStatus(step)) status = *scripted;
  // The handle closes whatever the status, so a retry needs a new open. Only a scripted exception,
  // thrown above, leaves it open.
  if (opened != nullptr) opened->Close();
  if (status == SavedGameRequestStatus::Success && !close) Store(opened->Filename(), data, update);
  // Comes after Store, so the cloud has the data although the caller hears nothing. A close or a
  // failed commit does not use up the flag.
  if (step == Step::Commit && status == SavedGameRequestStatus::Success && loseCommitAnswer_) {
    loseCommitAnswer_ = false;
    return;
  }
  SavedGameMetadataPtr result;
  if (opened != nullptr)
    result = std::make_shared<ScriptedMetadata>(opened->Filename(), cloud_->slots[opened->Filename()], false);
  Deliver(step, [completed = std::move(completed), status, result] {
    if (completed) completed(status, result);
  });
}

// Needs no open handle and has no scripted outcome. Handles made earlier keep their copies, and
// opening the name again starts a new slot at version 0.
void ScriptedGamesClient::Delete(SavedGameMetadataPtr metadata) {
  if (metadata == nullptr) return;
  calls_.push_back("delete " + metadata->Filename());
  cloud_->slots.erase(metadata->Filename());
}

void ScriptedGamesClient::ShowSelectSavedGameUI(const std::string& title,
                                                std::uint32_t maxDisplayedSavedGames, bool showCreateSaveUI,
                                                bool showDeleteSaveUI, SelectCallback completed) {
  calls_.push_back("select " + title + " " + std::to_string(maxDisplayedSavedGames) + " " +
                   (showCreateSaveUI ? "1" : "0") + " " + (showDeleteSaveUI ? "1" : "0"));
  SavedGameMetadataPtr chosen;
  if (selectFile_)
    chosen = std::make_shared<ScriptedMetadata>(*selectFile_, cloud_->slots[*selectFile_], false);
  // Posted directly, as selection is not a Step and so cannot be withheld or delayed. The scripted
  // choice stays for later calls; without a file, chosen is null.
  mainThread_->Post([completed = std::move(completed), status = selectStatus_, chosen] {
    if (completed) completed(status, chosen);
  });
}

}  // namespace tarn::platform
