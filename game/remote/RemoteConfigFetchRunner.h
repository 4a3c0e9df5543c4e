#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/MainThreadQueue.h"
#include "engine/core/Object.h"
#include "engine/device/Clock.h"
#include "game/remote/RemoteConfigFetch.h"
#include "platform/remoteconfig/ClientTask.h"
#include "platform/remoteconfig/RemoteConfigClient.h"

namespace tarn {

// Runs the fetch policy every frame on a persistent scene object: every client call is
// watched by a timer, a hanging fetch is abandoned and replaced, failures are retried
// after 30, 60 and 120 s, a missing network is waited for by polling, a long stay in
// the background restarts a pending attempt, and after 4 failed automatic attempts or
// 2 hangs it gives up for the session. Each attempt ends in one published result.
class RemoteConfigFetchRunner : public engine::Component {
 public:
  static constexpr std::string_view log_prefix = "Ormi RC: ";
  static constexpr double max_frame_seconds = 5.0;
  static constexpr double info_check_seconds = 1.0;
  static constexpr std::string_view ObjectName = "Ormi RemoteConfig";

  using RemoteReady = std::function<void(std::shared_ptr<platform::IRemoteConfigClient>)>;

  // Called by the configuration service when it is made.
  static void Create(const RemoteReady& onRemoteReady, const std::function<void()>& onFirstResult);

  // A manual fetch (see RemoteConfigFetch::RequestFetch).
  bool RequestFetch();

  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

  // How task completions reach the main thread: through the engine's locked main-thread
  // queue, which the engine drains before Update and the runner again at the start of its
  // Update and on resume. Each action runs in its own guard; none runs once the runner
  // is gone.
  class PostQueue {
   public:
    // Made on the main thread of the current application.
    PostQueue();
    // From any thread.
    void Post(std::function<void()> action);
    // Runs what is waiting now.
    void Drain();
    void Close();

   private:
    std::shared_ptr<engine::MainThreadQueue> mainThread;
    std::shared_ptr<bool> open = std::make_shared<bool>(true);  // read and written on the main thread
  };

 private:
  using Task = platform::ClientTask<>;

  struct Attempt {
    int number = 0;
    bool manual = false;
    Task task;
    engine::DateTime startUtc;
    double elapsed = 0;
    double infoCheckTimer = 0;
    bool inBackground = false;
    bool fetchDone = false;
    bool ended = false;
    bool abandoned = false;
  };
  using AttemptPtr = std::shared_ptr<Attempt>;

  struct Step {
    std::string name;
    Task task;
    double timeout = 0;
    double elapsed = 0;
    bool done = false;
    std::function<void(const Task&, bool timedOut)> onDone;
  };
  using StepPtr = std::shared_ptr<Step>;

  static void CreateNow(RemoteReady onRemoteReady, std::function<void()> onFirstResult);
  void Begin();
  void OnDependenciesChecked(bool available);
  void FinishUnavailable(const std::string& error);

  // A client call that may throw or return no task, turned into a task.
  template <class Call>
  Task SafeStart(Call&& call);
  void Post(std::function<void()> action) { queue_->Post(std::move(action)); }
  void DrainQueue() { queue_->Drain(); }

  void RunStep(std::string name, const Task& task, double timeout,
               std::function<void(const Task&, bool)> onDone);
  void CompleteStep(const StepPtr& step, const Task& task);
  void TickSteps(double dt);

  void StartAttempt(bool manual, int restartNumber, bool inBackground);
  void OnFetchTaskCompleted(AttemptPtr attempt, const Task& task);
  void TickAttempt(AttemptPtr attempt, double dt);
  void OnHung(AttemptPtr attempt);
  void ActivateFetched(AttemptPtr attempt, bool late);
  void OnLateSuccess(AttemptPtr attempt);
  void MarkSucceeded();
  void EndAttempt(AttemptPtr attempt, RemoteConfigFetchOutcome outcome, const std::string& error,
                  bool activated);
  void PollNetwork(double dt);
  void NotifyFirstResult();
  void OnResumed(double background);

  std::string ErrorOf(const Task& task) const;
  bool FetchedSince(const engine::DateTime& startUtc) const;
  std::optional<platform::LastFetchStatus> ClientStatus() const;
  std::optional<engine::DateTime> ClientFetchTime() const;
  void Publish(RemoteConfigFetchOutcome outcome, const Attempt& attempt, std::int64_t ms, bool activated,
               bool reachable, const std::string& error, bool willRetry, float delay);
  static std::int64_t Milliseconds(double seconds);

  std::shared_ptr<PostQueue> queue_ = std::make_shared<PostQueue>();
  std::vector<StepPtr> steps;
  std::vector<AttemptPtr> abandoned;
  RemoteReady onRemoteReady;
  std::function<void()> onFirstResult;
  bool firstResultSent = false;
  std::shared_ptr<platform::IRemoteConfigClient> remote;
  bool initialized = false;
  bool unavailable = false;
  bool succeeded = false;
  AttemptPtr current;
  int attemptsStarted = 0;
  int automaticAttempts = 0;
  int hangCount = 0;
  int pendingAbandoned = 0;
  bool retryScheduled = false;
  double retryCountdown = 0;
  double networkPollTimer = 0;
  bool lastReachable = true;
  bool paused = false;
  engine::DateTime pauseStartUtc;
  double pauseStartRealtime = 0;
  double lastRealtime = 0;
};

}  // namespace tarn
