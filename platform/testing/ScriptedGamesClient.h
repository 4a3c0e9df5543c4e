#pragma once

// A games-services client for tests, scripted step by step: sign-in outcomes, the
// player read back, conflicts raised a given number of times, and for each step of a
// saved game (open, read, commit, close) a chosen status, an exception, an answer
// delayed by frames or withheld until released, and a commit that reaches the cloud
// but whose answer is lost. The cloud is in memory and may be shared by several
// clients. Answers are posted to the main thread, so they arrive in a later frame.
// Player events are synchronous: builds refused by name, recording or uploading that
// throws (after a given number of good calls), and the batches and uploads kept.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/MainThreadQueue.h"
#include "platform/gameservices/PlayGamesPlatform.h"
#include "platform/testing/ScriptedAchievements.h"

namespace tarn::platform {

struct ScriptedSlot {
  std::int64_t version = 0;  // 0: never written
  SavedGameBytes data;
  std::string description;
  engine::TimeSpan playedTime;
};

struct ScriptedCloud {
  std::map<std::string, ScriptedSlot, std::less<>> slots;
  int writes = 0;
};

class ScriptedGamesClient : public IPlayGamesClient, public ISavedGameClient {
 public:
  // A commit with the opened bytes and no metadata change is a Close.
  enum class Step { SignIn, Open, Read, Commit, Close };

  struct Resolution {
    bool resolved = false;     // ResolveConflict; false: ChooseMetadata
    bool choseServer = false;  // the metadata handed back was the server version's
    SavedGameBytes data;       // what was stored (the chosen version's data for a choice)
    std::optional<std::string> description;
  };

  explicit ScriptedGamesClient(std::shared_ptr<engine::MainThreadQueue> mainThread,
                               std::shared_ptr<ScriptedCloud> cloud = std::make_shared<ScriptedCloud>());
  ~ScriptedGamesClient() override;

  // ---- the script ----
  // How every later sign-in completes, and the player it then reports.
  void SetSignIn(SignInStatus status, std::string userId = "player-1",
                 std::string displayName = "Player One");
  void ThrowOnActivate(std::optional<std::string> message) { throwOnActivate_ = std::move(message); }
  void ThrowOnSignIn(std::optional<std::string> message) { throwOnSignIn_ = std::move(message); }
  void ThrowOnPlayer(std::optional<std::string> message) { throwOnPlayer_ = std::move(message); }
  void SetAuthenticated(bool authenticated) { authenticated_ = authenticated; }
  void SetOffersSavedGames(bool offers) { offersSavedGames_ = offers; }
  // The next open raises `times` conflicts, each between the cloud's version (the
  // server's) and `device` (the device's).
  void ConflictTimes(int times, SavedGameBytes device);
  // The next `times` answers of `step` carry `status` (nothing is written by them).
  void Answer(Step step, SavedGameRequestStatus status, int times = 1);
  void Throw(Step step, std::optional<std::string> message);
  // Every later answer of `step` waits in the list of withheld answers.
  void Withhold(Step step, bool withhold = true);
  void Delay(Step step, int frames);
  // The next commit reaches the cloud; its answer never comes.
  void LoseNextCommitAnswer() { loseCommitAnswer_ = true; }
  // Posts the withheld answers (they arrive in the next frame).
  void ReleaseWithheld();
  std::size_t Withheld() const { return withheld_.size(); }

  // ---- what happened ----
  ScriptedCloud& cloud() { return *cloud_; }
  int Activations() const { return activations_; }
  bool LastActivationDebugLog() const { return lastDebugLog_; }
  int Authentications() const { return authentications_; }
  int ManualAuthentications() const { return manualAuthentications_; }
  // "open <file> source=<n> prefetch=<0|1>", "read", "commit <bytes> description=<d>",
  // "close", "delete <file>", "select <title> <max> <create> <delete>".
  const std::vector<std::string>& Calls() const { return calls_; }
  const std::vector<Resolution>& Resolutions() const { return resolutions_; }

  // ---- the client ----
  void Activate(bool debugLogEnabled) override;
  void Authenticate(SignInCallback completed) override;
  void ManuallyAuthenticate(SignInCallback completed) override;
  bool IsAuthenticated() const override { return authenticated_; }
  std::string GetUserId() const override;
  std::string GetUserDisplayName() const override;
  ISavedGameClient* SavedGame() override { return offersSavedGames_ ? this : nullptr; }

  // ---- achievements ----
  IPlayGamesAchievements* Achievements() override { return offersAchievements_ ? &achievements_ : nullptr; }
  ScriptedAchievements& achievements() { return achievements_; }
  void SetOffersAchievements(bool offers) { offersAchievements_ = offers; }

  void OpenWithManualConflictResolution(const std::string& filename, DataSource source,
                                        bool prefetchDataOnConflict, ConflictCallback conflict,
                                        OpenCallback completed) override;
  void ReadBinaryData(SavedGameMetadataPtr metadata, ReadCallback completed) override;
  void CommitUpdate(SavedGameMetadataPtr metadata, const SavedGameMetadataUpdate& update,
                    const SavedGameBytes& data, CommitCallback completed) override;
  void Delete(SavedGameMetadataPtr metadata) override;
  void ShowSelectSavedGameUI(const std::string& title, std::uint32_t maxDisplayedSavedGames,
                             bool showCreateSaveUI, bool showDeleteSaveUI, SelectCallback completed) override;
  // The next selection screen answers this.
  void SetSelectAnswer(SelectUIStatus status, std::optional<std::string> chosenFile = std::nullopt);

  // ---- player events ----
  // Builds of events named `name` throw PlayerEventRejected (besides the platform's checks).
  void RefuseEvent(std::string name) { refusedEvents_.push_back(std::move(name)); }
  // After `goodCalls` more calls that work, each later call throws `message` (none: never).
  void ThrowOnRecordEvents(std::optional<std::string> message, int goodCalls = 0);
  void ThrowOnEventsUpload(std::optional<std::string> message);
  // Every batch the client took, and the number of uploads asked for (thrown ones too).
  const std::vector<std::vector<PlayerGameEvent>>& RecordedBatches() const { return recordedBatches_; }
  int EventsUploadRequests() const { return eventsUploadRequests_; }

  PlayerGameEvent BuildPlayerEvent(const PlayerGameEvent::Builder& builder) const override;
  void RecordEvents(const std::vector<PlayerGameEvent>& batch) override;
  void RequestEventsUpload() override;

 private:
  struct StepScript {
    std::optional<SavedGameRequestStatus> status;
    int statusTimes = 0;
    std::optional<std::string> throwMessage;
    bool withhold = false;
    int delayFrames = 0;
  };
  class Resolver;

  StepScript& Script(Step step) { return scripts_[static_cast<int>(step)]; }
  // The scripted status of the step's next answer, when it has one.
  std::optional<SavedGameRequestStatus> TakeStatus(Step step);
  void ThrowIfScripted(Step step);
  void Deliver(Step step, std::function<void()> answer);
  void PostAfter(int frames, std::function<void()> answer);
  void SignIn(SignInCallback completed);
  void RaiseConflict(const std::string& filename, ConflictCallback conflict, OpenCallback completed);
  void CompleteOpen(const std::string& filename, OpenCallback completed);
  void Store(const std::string& filename, SavedGameBytes data, const SavedGameMetadataUpdate& update);

  std::shared_ptr<engine::MainThreadQueue> mainThread_;
  std::shared_ptr<ScriptedCloud> cloud_;
  SignInStatus signInStatus_ = SignInStatus::Success;
  std::string userId_ = "player-1";
  std::string displayName_ = "Player One";
  std::optional<std::string> throwOnActivate_, throwOnSignIn_, throwOnPlayer_;
  bool authenticated_ = false;
  bool offersSavedGames_ = true;
  int conflictsLeft_ = 0;
  SavedGameBytes conflictDevice_;
  std::map<int, StepScript> scripts_;
  bool loseCommitAnswer_ = false;
  std::deque<std::function<void()>> withheld_;
  SelectUIStatus selectStatus_ = SelectUIStatus::UserClosedUI;
  std::optional<std::string> selectFile_;
  int activations_ = 0;
  bool lastDebugLog_ = false;
  int authentications_ = 0;
  int manualAuthentications_ = 0;
  std::vector<std::string> calls_;
  std::vector<Resolution> resolutions_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  ScriptedAchievements achievements_{mainThread_};
  bool offersAchievements_ = true;
  std::vector<std::string> refusedEvents_;
  std::optional<std::string> throwOnRecordEvents_, throwOnEventsUpload_;
  int recordGoodCalls_ = 0;
  std::vector<std::vector<PlayerGameEvent>> recordedBatches_;
  int eventsUploadRequests_ = 0;
};

}  // namespace tarn::platform
