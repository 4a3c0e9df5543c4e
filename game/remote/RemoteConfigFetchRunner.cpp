/*
 * Drives the configuration fetch from start to final result: it waits for the dependency check,
 * activates the stored configuration, applies the settings and then makes fetch attempts. Client
 * tasks may end on any thread, so their continuations just post to a queue that Update drains; the
 * runner's state is otherwise changed from its own frame and pause calls. Update also advances the
 * timers that cut off slow steps, abandon hung fetches, start retries and poll the network. Each
 * outcome goes to RemoteConfigFetch, and the first one also completes the waiting service.
 */
#include "game/remote/RemoteConfigFetchRunner.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/text/Format.h"
#include "game/remote/NextFrameCall.h"
#include "game/remote/analytics/FirebaseInitializer.h"
#include "game/remote/analytics/GuardedEvent.h"

namespace tarn {

using Outcome = RemoteConfigFetchOutcome;
using Status = RemoteConfigFetchStatus;

namespace {

std::string Prefixed(std::string_view text) {
  return std::string(RemoteConfigFetchRunner::log_prefix) + std::string(text);
}
void Log(std::string_view text) { engine::Debug::Log(Prefixed(text)); }
void Warn(std::string_view text) { engine::Debug::LogWarning(Prefixed(text)); }

std::string Number(double value) { return engine::FormatString("{0}", value); }
// Whole seconds, halves to even.
std::string WholeSeconds(double seconds) {
  return std::to_string(static_cast<long long>(std::nearbyint(seconds)));
}

double RealtimeNow() { return engine::Time::realtimeSinceStartupAsDouble(); }

// Takes a copy to lower-case in place, so "Timed Out" matches as well. The unsigned char matters:
// tolower is undefined for negative values, which plain char can hold for non-ASCII text.
bool MentionsTimeout(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text.find("timeout") != std::string::npos || text.find("timed out") != std::string::npos ||
         text.find("time out") != std::string::npos;
}

// Drops the result type so that steps and attempts can hold one kind of task. A void task is
// passed through; for others a new task ends the same way as the typed one, losing just the value.
template <class T>
platform::ClientTask<> Erase(const platform::ClientTask<T>& typed) {
  if constexpr (std::is_void_v<T>) {
    return typed;
  } else {
    platform::ClientTaskSource<> erased;
    typed.ContinueWith([erased](const platform::ClientTask<T>& ended) mutable {
      switch (ended.Status()) {
        case platform::ClientTaskStatus::RanToCompletion:
          erased.TrySetResult();
          break;
        case platform::ClientTaskStatus::Faulted:
          erased.TrySetException(ended.Exception());
          break;
        case platform::ClientTaskStatus::Canceled:
        // A continuation is given an ended task, so Running is listed to cover the enum and is
        // treated as a cancel.
        case platform::ClientTaskStatus::Running:
          erased.TrySetCanceled();
          break;
      }
    });
    return erased.Task();
  }
}

bool Failed(const platform::ClientTask<>& task) { return task.IsFaulted() || task.IsCanceled(); }

}  // namespace

// ---- the post queue ----

RemoteConfigFetchRunner::PostQueue::PostQueue() : mainThread(engine::Application::Require().mainThread()) {}

// The flag is read when the action runs, not when it is posted, so Close also silences actions
// that are already queued. The guard keeps one throwing action from stopping the drain.
void RemoteConfigFetchRunner::PostQueue::Post(std::function<void()> action) {
  mainThread->Post([open = open, action = std::move(action)] {
    if (*open) RunGuarded(action);
  });
}

void RemoteConfigFetchRunner::PostQueue::Drain() { mainThread->Drain(); }

void RemoteConfigFetchRunner::PostQueue::Close() { *open = false; }

// Turns a call that throws or returns no task into a failed task. Callers then have a single
// failure path: RunStep and StartAttempt can attach their continuation without looking at how the
// start went.
template <class Call>
RemoteConfigFetchRunner::Task RemoteConfigFetchRunner::SafeStart(Call&& call) {
  try {
    auto typed = call();
    if (!typed.valid())
      return Task::FromError(std::runtime_error("the remote config client returned no task"));
    return Erase(typed);
  } catch (...) {
    return Task::FromException(std::current_exception());
  }
}

// ---- creation and set-up ----

void RemoteConfigFetchRunner::Create(const RemoteReady& onRemoteReady,
                                     const std::function<void()>& onFirstResult) {
  // Marked before the creation is tried, so that EnsureStarted sees a service even if the object
  // is made a frame later.
  RemoteConfigFetch::MarkServiceAttached();
  try {
    // CreateNow takes its arguments by value, so a try that throws leaves both callbacks intact
    // for the second one.
    CreateNow(onRemoteReady, onFirstResult);
  } catch (const std::logic_error&) {
    // The engine makes scene objects only where it can; try again from the main thread.
    NextFrameCall::Add([onRemoteReady, onFirstResult] { CreateNow(onRemoteReady, onFirstResult); });
  }
}

// Begin comes last: the dependency answer can lead on to onRemoteReady, onFirstResult and the
// facade, so the callbacks and the attachment must be in place by then.
void RemoteConfigFetchRunner::CreateNow(RemoteReady onRemoteReady, std::function<void()> onFirstResult) {
  engine::GameObject* object = engine::GameObject::Create(std::string(ObjectName));
  engine::DontDestroyOnLoad(object);
  auto* runner = object->AddComponent<RemoteConfigFetchRunner>();
  runner->onRemoteReady = std::move(onRemoteReady);
  runner->onFirstResult = std::move(onFirstResult);
  RemoteConfigFetch::Attach(runner);
  runner->Begin();
}

void RemoteConfigFetchRunner::Begin() {
  // Starting point for the first Update's time difference; without it that frame would count the
  // time since launch, up to the clamp.
  lastRealtime = RealtimeNow();
  lastReachable = RemoteConfigFetch::IsNetworkReachable();
  // The answer may come after the runner is destroyed, so it goes through a reference that is
  // checked first.
  FirebaseInitializer::WhenChecked([self = engine::Ref<RemoteConfigFetchRunner>(this)](bool available) {
    if (RemoteConfigFetchRunner* runner = self.Get()) runner->OnDependenciesChecked(available);
  });
}

// The client is handed over before the stored configuration is activated, so the service can
// already read from it while it still reports itself as not done.
void RemoteConfigFetchRunner::OnDependenciesChecked(bool available) {
  if (!available) {
    FinishUnavailable("Firebase dependencies are unavailable");
    return;
  }
  try {
    remote = platform::RemoteConfigClient::DefaultInstance();
  } catch (const std::exception& e) {
    engine::Debug::LogException(e);
    FinishUnavailable(std::string("RemoteConfigClient.DefaultInstance failed: ") + e.what());
    return;
  }
  if (onRemoteReady) onRemoteReady(remote);
  Log("start, activating the stored config");

  // Both set-up steps ignore how they ended: RunStep's machinery has logged a failure or timeout,
  // and the sequence goes on. With 10 s allowed for each, the first attempt starts after about 20
  // s of counted time at worst.
  RunStep("activate stored config", SafeStart([this] { return remote->ActivateAsync(); }),
          RemoteConfigFetch::StepWatchdogSeconds, [this](const Task&, bool) {
            platform::ConfigSettings settings;
            settings.FetchTimeoutInMilliseconds = RemoteConfigFetch::FetchTimeoutMs;
            settings.MinimumFetchIntervalInMilliseconds = RemoteConfigFetch::MinimumFetchIntervalMs;
            RunStep("set config settings",
                    SafeStart([this, settings] { return remote->SetConfigSettingsAsync(settings); }),
                    RemoteConfigFetch::StepWatchdogSeconds, [this](const Task&, bool) {
                      // From here on RequestFetch, scheduled retries, the network poll and the
                      // resume handling may start attempts; before this they would overtake the
                      // settings.
                      initialized = true;
                      StartAttempt(false, 0, false);
                    });
          });
}

// Still sends the first result, since the service would otherwise never be done and its callbacks
// would wait forever. The flag turns away later requests.
void RemoteConfigFetchRunner::FinishUnavailable(const std::string& error) {
  unavailable = true;
  Warn("unavailable: " + error);
  RemoteConfigFetch::ReportUnavailable(error);
  NotifyFirstResult();
}

// True means that a fetch follows. During the set-up nothing needs to be recorded for that,
// because the first attempt starts by itself afterwards.
bool RemoteConfigFetchRunner::RequestFetch() {
  if (unavailable) return false;
  if (!initialized) {
    Log("fetch requested, the first attempt starts after the initialization");
    return true;
  }
  if (current) {
    Log("fetch requested, attempt " + std::to_string(current->number) + " is already in progress");
    return false;
  }
  // Counts fetch tasks that are still pending after being abandoned: with MaxHangs at 2, one still
  // allows a manual fetch and two refuse it until one of them ends.
  if (pendingAbandoned < RemoteConfigFetch::MaxHangs) {
    retryScheduled = false;
    StartAttempt(true, 0, false);
    return true;
  }
  Warn("fetch requested, refused: " + std::to_string(pendingAbandoned) + " fetch tasks are still hung");
  return false;
}

// ---- watched steps ----

void RemoteConfigFetchRunner::RunStep(std::string name, const Task& task, double timeout,
                                      std::function<void(const Task&, bool)> onDone) {
  // The step is shared by the list, which TickSteps times, and the continuation, which completes
  // it. Whichever comes first sets done and calls onDone, so onDone runs once.
  auto step = std::make_shared<Step>();
  step->name = std::move(name);
  step->task = task;
  step->timeout = timeout;
  step->onDone = std::move(onDone);
  steps.push_back(step);
  // The continuation may run on any thread: it only posts.
  task.ContinueWith([queue = queue_, step, this](const Task& ended) {
    // The bare this is used when the posted action runs, and the queue skips the action once
    // OnDestroy has closed it.
    queue->Post([this, step, ended] { CompleteStep(step, ended); });
  });
}

void RemoteConfigFetchRunner::CompleteStep(const StepPtr& step, const Task& task) {
  // The watchdog got here first and the sequence has moved on, so a late end is logged and has no
  // other effect.
  if (step->done) {
    Log(step->name + " completed late");
    return;
  }
  step->done = true;
  std::erase(steps, step);
  if (Failed(task)) Warn(step->name + " failed: " + ErrorOf(task));
  RunGuarded([&] { step->onDone(task, false); });
}

// Walks a copy because onDone can add a step, as the activation does with the settings, and
// erasing changes the list too. A step added here is first timed in the next frame.
void RemoteConfigFetchRunner::TickSteps(double dt) {
  const std::vector<StepPtr> snapshot = steps;
  for (const StepPtr& step : snapshot) {
    if (step->done) continue;
    step->elapsed += dt;
    if (step->elapsed < step->timeout) continue;
    step->done = true;
    std::erase(steps, step);
    Warn(step->name + " not completed in " + Number(step->timeout) + " s, continue without it");
    RunGuarded([&] { step->onDone(step->task, true); });
    // Breaks the ring of task, continuation and step, which a task that never ends would keep
    // alive. It has to follow onDone, which is given this task.
    step->task = {};
  }
}

// ---- attempts ----

void RemoteConfigFetchRunner::StartAttempt(bool manual, int restartNumber, bool inBackground) {
  // An automatic start takes a new number and uses up one of the automatic attempts, a manual one
  // takes just a number, and a restart keeps its old number. So automatic 1, manual 2 and a
  // restart of 2 leave attemptsStarted at 2 and automaticAttempts at 1. Without a network neither
  // counter moves.
  retryScheduled = false;
  lastReachable = RemoteConfigFetch::IsNetworkReachable();
  const bool restart = restartNumber > 0;
  if (lastReachable) {
    if (!restart && !manual) ++automaticAttempts;
    const int number = restart ? restartNumber : ++attemptsStarted;
    auto attempt = std::make_shared<Attempt>();
    attempt->number = number;
    attempt->manual = manual;
    attempt->inBackground = inBackground;
    // Taken before the fetch begins, because FetchedSince accepts just fetch times later than
    // this.
    attempt->startUtc = engine::Clock::UtcNow();
    current = attempt;
    RemoteConfigFetch::SetStatus(Status::Fetching);
    Log("attempt " + std::to_string(number) + " start" + (manual ? " (manual)" : "") +
        (restart ? " (restart)" : ""));
    attempt->task = SafeStart([this] { return remote->FetchAsync(RemoteConfigFetch::CacheExpiration()); });
    attempt->task.ContinueWith([queue = queue_, attempt, this](const Task& ended) {
      queue->Post([this, attempt, ended] { OnFetchTaskCompleted(attempt, ended); });
    });
    return;
  }

  // The next number is shown but not taken, so the attempt that really starts later carries the
  // same one. After an earlier success the status returns to Fetched and nothing waits; otherwise
  // PollNetwork starts an attempt once the network is there.
  const int number = restart ? restartNumber : attemptsStarted + 1;
  RemoteConfigFetch::SetStatus(succeeded ? Status::Fetched : Status::WaitingNetwork);
  Log("attempt " + std::to_string(number) + " not started: no network" +
      (succeeded ? "" : ", waiting for the network"));
  Attempt notStarted;
  notStarted.number = number;
  notStarted.manual = manual;
  notStarted.inBackground = inBackground;
  Publish(Outcome::NoNetwork, notStarted, 0, false, false, "network is not reachable", false, 0.0F);
  NotifyFirstResult();
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the copy outlives current and abandoned
void RemoteConfigFetchRunner::OnFetchTaskCompleted(AttemptPtr attempt, const Task& task) {
  const bool failed = Failed(task);
  // A late end frees its place in pendingAbandoned, while hangCount stays as it is. The fetched
  // data is still worth activating, unless another attempt has succeeded in the meantime.
  if (attempt->abandoned) {
    std::erase(abandoned, attempt);
    --pendingAbandoned;
    Log("abandoned attempt " + std::to_string(attempt->number) + " completed late after " +
        WholeSeconds(attempt->elapsed) + " s: " + (failed ? ErrorOf(task) : std::string("success")));
    if (!failed && !succeeded) ActivateFetched(attempt, true);
    return;
  }
  if (attempt->fetchDone) return;  // the information check already took it
  attempt->fetchDone = true;
  if (!failed) {
    ActivateFetched(attempt, false);
    return;
  }
  const std::string error = ErrorOf(task);
  // The network is asked first: a timeout while offline is reported as NoNetwork, whatever the
  // error text says.
  const Outcome outcome = !RemoteConfigFetch::IsNetworkReachable() ? Outcome::NoNetwork
                          : MentionsTimeout(error)                 ? Outcome::Timeout
                                                                   : Outcome::Failed;
  EndAttempt(attempt, outcome, error, false);
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the copy outlives current and abandoned
void RemoteConfigFetchRunner::TickAttempt(AttemptPtr attempt, double dt) {
  // Elapsed time keeps counting after fetchDone, so the reported duration includes the activation.
  attempt->elapsed += dt;
  if (attempt->fetchDone) return;
  attempt->infoCheckTimer += dt;
  if (attempt->infoCheckTimer >= info_check_seconds) {
    attempt->infoCheckTimer = 0;
    // The client may record a finished fetch while its task stays pending. Setting fetchDone takes
    // the fetch as done, stops the hang watchdog and makes the task's own end, should it come, be
    // ignored.
    if (FetchedSince(attempt->startUtc)) {
      attempt->fetchDone = true;
      Log("attempt " + std::to_string(attempt->number) +
          ": fetch detected by Info.FetchTime, the task is still pending");
      ActivateFetched(attempt, false);
      return;
    }
  }
  // The 25 s limit lies beyond the 20 s timeout given to the client, so the client has the chance
  // to report its own timeout first.
  if (attempt->elapsed >= RemoteConfigFetch::WatchdogSeconds) OnHung(attempt);
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the copy outlives current and abandoned
void RemoteConfigFetchRunner::OnHung(AttemptPtr attempt) {
  // All the marks and counts must precede EndAttempt, which compares them with MaxHangs: a second
  // hang ends the automatic attempts unless a fetch has succeeded. The attempt stays in the
  // abandoned list so that its late end can still be used.
  attempt->abandoned = true;
  attempt->fetchDone = true;
  abandoned.push_back(attempt);
  ++hangCount;
  ++pendingAbandoned;
  const std::string limit = Number(RemoteConfigFetch::WatchdogSeconds);
  Warn("attempt " + std::to_string(attempt->number) + " hung: fetch task not completed in " + limit +
       " s, abandoned (hangs: " + std::to_string(hangCount) + ")");
  EndAttempt(attempt, Outcome::Hung, "fetch task not completed in " + limit + " s", false);
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the copy outlives current and abandoned
void RemoteConfigFetchRunner::ActivateFetched(AttemptPtr attempt, bool late) {
  // Activation is a watched step as well, so a hung one fails the attempt after 10 s. For a late
  // result the attempt has already been ended and published, so a failure is logged without
  // planning a retry.
  RunStep(
      "activate fetched config", SafeStart([this] { return remote->ActivateAsync(); }),
      RemoteConfigFetch::StepWatchdogSeconds, [this, attempt, late](const Task& task, bool timedOut) {
        std::string error;
        if (timedOut)
          error = "activate: not completed in " + Number(RemoteConfigFetch::StepWatchdogSeconds) + " s";
        else if (Failed(task))
          error = "activate: " + ErrorOf(task);
        if (late) {
          if (!error.empty())
            Warn("late result of attempt " + std::to_string(attempt->number) + " not activated: " + error);
          else
            OnLateSuccess(attempt);
          return;
        }
        if (attempt->ended) return;
        if (error.empty()) {
          // Must come before EndAttempt, which chooses between Fetched and a retry by the
          // succeeded flag.
          MarkSucceeded();
          EndAttempt(attempt, Outcome::Success, {}, true);
        } else {
          EndAttempt(attempt, Outcome::Failed, error, false);
        }
      });
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the copy outlives current and abandoned
void RemoteConfigFetchRunner::OnLateSuccess(AttemptPtr attempt) {
  // Checked again after OnFetchTaskCompleted, since another attempt may have succeeded while this
  // activation was running.
  if (succeeded) {
    Log("late result of attempt " + std::to_string(attempt->number) +
        " activated, a fetch already succeeded");
    return;
  }
  MarkSucceeded();
  // While another attempt runs the status stays Fetching; that attempt's end then sets Fetched,
  // because succeeded is now true.
  if (!current) RemoteConfigFetch::SetStatus(Status::Fetched);
  const std::int64_t ms = Milliseconds(attempt->elapsed);
  Log("attempt " + std::to_string(attempt->number) + " HungLateSuccess " + std::to_string(ms) + " ms");
  Publish(Outcome::HungLateSuccess, *attempt, ms, true, RemoteConfigFetch::IsNetworkReachable(), {}, false,
          0.0F);
  NotifyFirstResult();
}

// Also cancels a scheduled retry, which a late success makes needless.
void RemoteConfigFetchRunner::MarkSucceeded() {
  retryScheduled = false;
  succeeded = true;
  RemoteConfigFetch::SetActivated();
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the copy outlives current and abandoned
void RemoteConfigFetchRunner::EndAttempt(AttemptPtr attempt, Outcome outcome, const std::string& error,
                                         bool activated) {
  // Decides what follows, in this order: a success at any time keeps Fetched, even if this attempt
  // failed; too many hangs give up; automatic attempts still left schedule a retry; otherwise it
  // gives up.
  attempt->ended = true;
  if (current == attempt) current.reset();
  lastReachable = RemoteConfigFetch::IsNetworkReachable();

  bool giveUp = false;
  std::string reason;
  float delay = 0.0F;
  if (succeeded) {
    RemoteConfigFetch::SetStatus(Status::Fetched);
  } else if (hangCount >= RemoteConfigFetch::MaxHangs || pendingAbandoned >= RemoteConfigFetch::MaxHangs) {
    giveUp = true;
    reason = "fetch tasks hung " + std::to_string(hangCount) + " times";
  } else if (automaticAttempts < RemoteConfigFetch::MaxAutomaticAttempts) {
    // The count already includes the attempt that just failed: after the first the delay is 30 s,
    // after the second 60 s, after the third 120 s, and the fourth gives up.
    delay = RemoteConfigFetch::GetRetryDelay(automaticAttempts - 1);
    retryScheduled = true;
    retryCountdown = delay;
    networkPollTimer = 0;
    RemoteConfigFetch::SetStatus(lastReachable ? Status::WaitingRetry : Status::WaitingNetwork);
  } else {
    giveUp = true;
    reason = std::to_string(automaticAttempts) + " automatic attempts failed";
  }
  if (giveUp) RemoteConfigFetch::SetStatus(Status::GaveUp);

  const std::int64_t ms = Milliseconds(attempt->elapsed);
  std::string line = "attempt " + std::to_string(attempt->number) + " " + std::string(ToString(outcome)) +
                     " " + std::to_string(ms) + " ms";
  if (attempt->inBackground) line += " (was in background)";
  if (!error.empty()) line += ": " + error;
  if (retryScheduled) {
    line += ", retry in " + Number(delay) + " s";
    if (!lastReachable) line += " or when the network is reachable";
  }
  Log(line);

  // Listeners get the attempt's own result first and, when giving up, a second one of outcome
  // GaveUp with the same number and duration. LastResult() then holds the second.
  Publish(outcome, *attempt, ms, activated, lastReachable, error, retryScheduled, delay);
  NotifyFirstResult();

  if (giveUp) {
    Warn("gave up for this session: " + reason);
    Publish(Outcome::GaveUp, *attempt, ms, false, lastReachable, reason, false, 0.0F);
  }
}

void RemoteConfigFetchRunner::PollNetwork(double dt) {
  // Polling matters just between attempts. Resetting the timer here makes the next wait begin with
  // a full interval.
  if (!initialized || unavailable || succeeded || current) {
    networkPollTimer = 0;
    return;
  }
  const Status status = RemoteConfigFetch::Status();
  if (status != Status::WaitingRetry && status != Status::WaitingNetwork) return;
  networkPollTimer += dt;
  if (networkPollTimer < RemoteConfigFetch::NetworkPollSeconds) return;
  networkPollTimer = 0;
  if (RemoteConfigFetch::IsNetworkReachable()) {
    const bool wasReachable = lastReachable;
    lastReachable = true;
    // Retries early on a change from unreachable to reachable; a network that was there all along
    // leaves the countdown alone. If an offline failure set a 120 s delay and the network returns
    // after 10 s, the retry starts within about 3 s of that.
    if (status == Status::WaitingNetwork || !wasReachable) {
      Log("network is reachable, retry now");
      StartAttempt(false, 0, false);
    }
  } else {
    lastReachable = false;
    // The countdown keeps running under the new status, so whichever comes first, its end or the
    // network's return, starts the attempt.
    if (status == Status::WaitingRetry) RemoteConfigFetch::SetStatus(Status::WaitingNetwork);
  }
}

// The first result may be a failure or a missing network; it ends the service's wait either way.
// The flag is set before the call, so a callback that leads back here does not send it twice.
void RemoteConfigFetchRunner::NotifyFirstResult() {
  if (firstResultSent) return;
  firstResultSent = true;
  if (onFirstResult) RunGuarded(onFirstResult);
}

// ---- frames and focus ----

void RemoteConfigFetchRunner::Update() {
  // Runs before the timers, so a completion that has already arrived is taken before a watchdog
  // could declare it hung.
  DrainQueue();
  const double now = RealtimeNow();
  // A clock that steps back counts as 0, and a long stall adds at most max_frame_seconds to the
  // timers, so they measure time in which the game was running.
  const double dt = std::clamp(now - lastRealtime, 0.0, max_frame_seconds);
  lastRealtime = now;
  TickSteps(dt);
  // Abandoned attempts keep their time for the log line and the duration of a late success.
  for (const AttemptPtr& attempt : abandoned) attempt->elapsed += dt;
  if (current) TickAttempt(current, dt);
  if (retryScheduled && !current && initialized) {
    retryCountdown -= dt;
    if (retryCountdown <= 0) {
      Log("scheduled retry");
      StartAttempt(false, 0, false);
    }
  }
  // Comes after the scheduled retry: an attempt started just above is now current, and the poll
  // does not start another.
  PollNetwork(dt);
}

void RemoteConfigFetchRunner::OnDestroy() {
  queue_->Close();  // completions still on their way would find the runner gone
  // A task that never ends holds its continuation, which holds the step or attempt
  // that holds the task: let go of the tasks so nothing keeps the others alive.
  for (const StepPtr& step : steps) step->task = {};
  for (const AttemptPtr& attempt : abandoned) attempt->task = {};
  if (current) current->task = {};
  steps.clear();
  abandoned.clear();
  current.reset();
}

void RemoteConfigFetchRunner::OnApplicationPause(bool pausing) {
  if (pausing) {
    // A repeated pause must not move the start times, or the time away would come out too short.
    // Likewise a resume without a pause is ignored below.
    if (paused) return;
    paused = true;
    pauseStartUtc = engine::Clock::UtcNow();
    pauseStartRealtime = RealtimeNow();
    if (current) current->inBackground = true;
    for (const AttemptPtr& attempt : abandoned) attempt->inBackground = true;
    return;
  }
  if (!paused) return;
  paused = false;
  // Either clock can fall short: the UTC clock may be set back, and the real-time one may stand
  // still while the device sleeps. The longer span is used, so 90 s by UTC and 5 s by real time
  // count as 90 s.
  const double utcAway = (engine::Clock::UtcNow() - pauseStartUtc).TotalSeconds();
  const double realAway = RealtimeNow() - pauseStartRealtime;
  // Keeps the time away out of the next frame's timers.
  lastRealtime = RealtimeNow();
  // Takes completions that arrived while away first, so OnResumed does not restart a fetch that
  // has already ended.
  DrainQueue();
  OnResumed(std::max(utcAway, realAway));
}

void RemoteConfigFetchRunner::OnResumed(double background) {
  if (!initialized || unavailable) return;
  if (current) {
    // Up to 60 s away the running fetch is left to finish, and one whose fetch is done is already
    // in its activation step.
    if (background <= RemoteConfigFetch::RestartAfterBackgroundSeconds || current->fetchDone) return;
    const AttemptPtr attempt = current;
    // Restarts just when no abandoned task is pending. A second one would bring pendingAbandoned
    // to MaxHangs, and the next failure would then give up.
    if (pendingAbandoned <= 0) {
      // Unlike OnHung this neither raises hangCount nor publishes a result: the restarted attempt
      // carries on under the same number and reports for both.
      attempt->abandoned = true;
      attempt->fetchDone = true;
      attempt->ended = true;
      abandoned.push_back(attempt);
      ++pendingAbandoned;
      current.reset();
      Log("attempt " + std::to_string(attempt->number) + " restarted after " + WholeSeconds(background) +
          " s in background");
      StartAttempt(attempt->manual, attempt->number, true);
    } else {
      Log("attempt " + std::to_string(attempt->number) + " continues after " + WholeSeconds(background) +
          " s in background: a hung task is already pending");
    }
    return;
  }
  const Status status = RemoteConfigFetch::Status();
  // Does not wait for the rest of the countdown, which may have been set long ago; StartAttempt
  // clears the scheduled retry.
  if (!succeeded && (status == Status::WaitingRetry || status == Status::WaitingNetwork)) {
    Log("resume without a successful fetch, retry now");
    StartAttempt(false, 0, false);
  }
}

// ---- helpers ----

std::string RemoteConfigFetchRunner::ErrorOf(const Task& task) const {
  std::string text;
  if (task.IsCanceled())
    text = "canceled";
  else if (task.Exception())
    text = platform::InnermostMessage(task.Exception());
  else
    text = "unknown error";
  try {
    if (remote) {
      const platform::ConfigInfo info = remote->Info();
      if (info.LastFetchStatus == platform::LastFetchStatus::Failure)
        text += " (" + std::string(platform::ToString(info.LastFetchFailureReason)) + ")";
    }
  } catch (...) {
    // The failure reason is a courtesy; the error text stands without it.
  }
  return text;
}

bool RemoteConfigFetchRunner::FetchedSince(const engine::DateTime& startUtc) const {
  try {
    if (!remote) return false;
    const platform::ConfigInfo info = remote->Info();
    // The client's time is marked as UTC without being shifted, so that it compares with startUtc.
    // It must be strictly later, which keeps a fetch from before this attempt from passing as its
    // success. If the information cannot be read the answer is false, and the attempt goes on
    // waiting for its task.
    return info.LastFetchStatus == platform::LastFetchStatus::Success &&
           engine::DateTime::SpecifyKind(info.FetchTime, engine::DateTimeKind::Utc) > startUtc;
  } catch (...) {
    return false;
  }
}

// A client that throws leaves the field empty, so the result is published all the same.
std::optional<platform::LastFetchStatus> RemoteConfigFetchRunner::ClientStatus() const {
  try {
    if (remote) return remote->Info().LastFetchStatus;
  } catch (...) {
  }
  return std::nullopt;
}

std::optional<engine::DateTime> RemoteConfigFetchRunner::ClientFetchTime() const {
  try {
    if (!remote) return std::nullopt;
    const engine::DateTime time = remote->Info().FetchTime;
    // The epoch stands for "never fetched".
    if (time > engine::DateTime::UnixEpoch())
      return engine::DateTime::SpecifyKind(time, engine::DateTimeKind::Utc);
  } catch (...) {
  }
  return std::nullopt;
}

void RemoteConfigFetchRunner::Publish(Outcome outcome, const Attempt& attempt, std::int64_t ms,
                                      bool activated, bool reachable, const std::string& error,
                                      bool willRetry, float delay) {
  // The client's status and fetch time are read now, not when the attempt ended its fetch, so they
  // describe the client's latest state.
  RemoteConfigFetch::Raise(RemoteConfigFetchResult(outcome, attempt.number, ms, attempt.inBackground,
                                                   attempt.manual, activated, reachable, ClientStatus(),
                                                   ClientFetchTime(), error, willRetry, delay));
}

std::int64_t RemoteConfigFetchRunner::Milliseconds(double seconds) {
  // Cuts off the fraction: 1.2349 s gives 1234.
  return static_cast<std::int64_t>(seconds * 1000.0);
}

}  // namespace tarn
