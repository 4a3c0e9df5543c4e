/*
 * Models remote configuration as a chain of maps: a successful fetch copies the server values to a
 * staged set, an activation copies that to the active set, and reads try the active values before
 * the defaults. An asynchronous call is counted, draws a reply, and then succeeds through Finish,
 * is parked for the test to end, or is answered by Answered. State changes are made under the
 * mutex before the task ends, and tasks end outside it, so continuations can call back in and see
 * the new state.
 */
#include "platform/testing/FakeRemoteConfigClient.h"

#include <stdexcept>
#include <thread>
#include <utility>

namespace tarn::platform {

FakeRemoteConfigClient::FakeRemoteConfigClient() : clock([] { return engine::Clock::UtcNow(); }) {}

void FakeRemoteConfigClient::Script(Operation op, std::vector<Reply> replies) {
  std::lock_guard lock(mutex_);
  auto& script = ops_[op].script;
  script.insert(script.end(), replies.begin(), replies.end());
}

void FakeRemoteConfigClient::SetDefaultReply(Operation op, Reply reply) {
  std::lock_guard lock(mutex_);
  ops_[op].fallback = std::move(reply);
}

void FakeRemoteConfigClient::SetServerValues(std::map<std::string, std::string> values) {
  std::lock_guard lock(mutex_);
  // A fetch copies these when it succeeds, not when it is called, so values set while a fetch
  // hangs are the ones it brings.
  server_ = std::move(values);
}

int FakeRemoteConfigClient::Calls(Operation op) const {
  std::lock_guard lock(mutex_);
  auto it = ops_.find(op);
  return it == ops_.end() ? 0 : it->second.calls;
}

std::size_t FakeRemoteConfigClient::PendingCount(Operation op) const {
  std::lock_guard lock(mutex_);
  auto it = ops_.find(op);
  return it == ops_.end() ? 0 : it->second.pending.size();
}

bool FakeRemoteConfigClient::IsPending(Operation op, int call) const {
  std::lock_guard lock(mutex_);
  auto it = ops_.find(op);
  return it != ops_.end() && it->second.pending.contains(call);
}

// Expects mutex_ to be held. Unlike a lookup it changes state: it counts the call and uses up one
// scripted reply. Callers that need the call's number must read the count first.
FakeRemoteConfigClient::Reply FakeRemoteConfigClient::NextReply(Operation op) {
  OperationState& state = ops_[op];
  ++state.calls;
  if (state.script.empty()) return state.fallback;
  Reply reply = std::move(state.script.front());
  state.script.pop_front();
  return reply;
}

// Expects mutex_ to be held. The returned flag matters only for Activate, whose task yields it;
// the other operations end a task without a value.
bool FakeRemoteConfigClient::ApplySuccess(Operation op, const PendingCall& call) {
  switch (op) {
    case Operation::Fetch:
      staged_ = server_;
      stagedPending_ = true;
      info_.LastFetchStatus = LastFetchStatus::Success;
      // Runs with mutex_ held; the mutex is recursive, so a test's clock may call the fake on the
      // same thread.
      info_.FetchTime = clock();
      return true;
    case Operation::Activate: {
      // Without a fetch since the last activation there is nothing to apply: the active values
      // stay and the task yields false.
      if (!stagedPending_) return false;
      // Compared before the copy overwrites the old values. Going from {a: 1} to {a: 2} yields
      // true; fetching {a: 2} again and activating yields false, though the staged set is still
      // used up.
      const bool changed = active_ != staged_;
      active_ = staged_;
      stagedPending_ = false;
      return changed;
    }
    case Operation::Settings:
      settings_ = call.settings;
      return true;
    case Operation::Defaults:
      // Replaces the whole map, so a key given by an earlier call and absent from this one has no
      // default any more.
      defaults_ = call.defaults;
      return true;
  }
  return true;
}

void FakeRemoteConfigClient::ApplyFailure(Operation op) {
  // Only a failed fetch leaves a trace. The fetch time and any staged values remain from the last
  // success.
  if (op != Operation::Fetch) return;
  info_.LastFetchStatus = LastFetchStatus::Failure;
  info_.LastFetchFailureReason = FetchFailureReason::Error;
}

// Expects mutex_ to be held. A call can be taken once; ending it a second time throws.
FakeRemoteConfigClient::PendingCall FakeRemoteConfigClient::TakePending(Operation op, int call) {
  auto& pending = ops_[op].pending;
  auto it = pending.find(call);
  if (it == pending.end()) throw std::logic_error("no pending call " + std::to_string(call));
  PendingCall taken = std::move(it->second);
  pending.erase(it);
  return taken;
}

void FakeRemoteConfigClient::Finish(Operation op, PendingCall call, bool success, const std::string& error,
                                    bool onThread) {
  bool result = true;
  {
    std::lock_guard lock(mutex_);
    if (success)
      result = ApplySuccess(op, call);
    else
      ApplyFailure(op);
  }
  // Owns copies of everything it needs, so it can run on either thread. The lock is released by
  // now: a continuation on the worker that calls the fake would otherwise block on the mutex while
  // this thread waits in join.
  auto end = [op, call = std::move(call), success, error, result]() mutable {
    if (op == Operation::Activate) {
      if (success)
        call.boolSource.TrySetResult(result);
      else
        call.boolSource.TrySetException(std::make_exception_ptr(std::runtime_error(error)));
    } else if (success) {
      call.voidSource.TrySetResult();
    } else {
      call.voidSource.TrySetException(std::make_exception_ptr(std::runtime_error(error)));
    }
  };
  if (onThread) {
    std::thread worker(std::move(end));
    worker.join();
  } else {
    end();
  }
}

void FakeRemoteConfigClient::Succeed(Operation op, int call) {
  PendingCall taken;
  {
    // The lock covers just the removal; Finish takes it again for the state change and ends the
    // task without it.
    std::lock_guard lock(mutex_);
    taken = TakePending(op, call);
  }
  Finish(op, std::move(taken), true, {}, false);
}

void FakeRemoteConfigClient::Fail(Operation op, int call, const std::string& error) {
  PendingCall taken;
  {
    std::lock_guard lock(mutex_);
    taken = TakePending(op, call);
  }
  Finish(op, std::move(taken), false, error, false);
}

void FakeRemoteConfigClient::Cancel(Operation op, int call) {
  PendingCall taken;
  {
    std::lock_guard lock(mutex_);
    taken = TakePending(op, call);
  }
  // Which source carries the task depends on the operation, so both are canceled. No state is
  // applied: Info and the staged values stay as they were.
  taken.voidSource.TrySetCanceled();
  taken.boolSource.TrySetCanceled();
}

void FakeRemoteConfigClient::SucceedOnThread(Operation op, int call) {
  PendingCall taken;
  {
    std::lock_guard lock(mutex_);
    taken = TakePending(op, call);
  }
  Finish(op, std::move(taken), true, {}, true);
}

void FakeRemoteConfigClient::FailOnThread(Operation op, int call, const std::string& error) {
  PendingCall taken;
  {
    std::lock_guard lock(mutex_);
    taken = TakePending(op, call);
  }
  Finish(op, std::move(taken), false, error, true);
}

void FakeRemoteConfigClient::LandFetchWithoutCompleting(int call) {
  std::lock_guard lock(mutex_);
  // IsPending locks mutex_ again, which works because it is recursive. The call remains parked, so
  // a later Succeed still ends its task, and stages the server values as they are by then.
  if (!IsPending(Operation::Fetch, call)) throw std::logic_error("no pending fetch " + std::to_string(call));
  ApplySuccess(Operation::Fetch, {});
}

void FakeRemoteConfigClient::SetInfo(ConfigInfo info) {
  std::lock_guard lock(mutex_);
  info_ = info;
}

std::vector<engine::TimeSpan> FakeRemoteConfigClient::fetchExpirations() const {
  std::lock_guard lock(mutex_);
  return fetchExpirations_;
}

std::vector<ConfigSettings> FakeRemoteConfigClient::settingsSeen() const {
  std::lock_guard lock(mutex_);
  return settingsSeen_;
}

void FakeRemoteConfigClient::SetActiveValues(std::map<std::string, std::string> values) {
  std::lock_guard lock(mutex_);
  // Bypasses staging: a set already staged stays there and replaces these values at the next
  // activation.
  active_ = std::move(values);
}

void FakeRemoteConfigClient::SetDefaultValues(std::map<std::string, std::string> values) {
  std::lock_guard lock(mutex_);
  defaults_ = std::move(values);
}

namespace {

// Turns a reply other than Succeed into what the call returns; callers handle Succeed first
// because it needs Finish. For Hang the task is returned still pending, and the parked copy of the
// source ends it later.
template <class T>
ClientTask<T> Answered(FakeRemoteConfigClient::Answer answer, const std::string& error,
                       ClientTaskSource<T>& source) {
  using Answer = FakeRemoteConfigClient::Answer;
  switch (answer) {
    case Answer::Throw:
      throw std::runtime_error(error);
    case Answer::NoTask:
      return {};
    case Answer::Fail:
      source.TrySetException(std::make_exception_ptr(std::runtime_error(error)));
      break;
    case Answer::Succeed:
    case Answer::Hang:
      break;
  }
  return source.Task();
}

}  // namespace

ClientTask<> FakeRemoteConfigClient::FetchAsync(engine::TimeSpan cacheExpiration) {
  PendingCall call;
  Reply reply;
  int number = 0;
  {
    std::lock_guard lock(mutex_);
    fetchExpirations_.push_back(cacheExpiration);
    // Read before NextReply raises the count, so the first fetch is number 0, the number the test
    // passes to Succeed or Fail.
    number = ops_[Operation::Fetch].calls;
    reply = NextReply(Operation::Fetch);
    // An immediate failure does not pass through Finish, so Info is updated here.
    if (reply.answer == Answer::Fail) ApplyFailure(Operation::Fetch);
    if (reply.answer == Answer::Hang) ops_[Operation::Fetch].pending[number] = call;
  }
  if (reply.answer == Answer::Succeed) {
    // Finish receives a copy, yet the task is taken from the local source below: copies of a
    // source must share one task.
    Finish(Operation::Fetch, call, true, {}, false);
    return call.voidSource.Task();
  }
  return Answered(reply.answer, reply.error, call.voidSource);
}

ClientTask<bool> FakeRemoteConfigClient::ActivateAsync() {
  PendingCall call;
  Reply reply;
  int number = 0;
  {
    std::lock_guard lock(mutex_);
    number = ops_[Operation::Activate].calls;
    reply = NextReply(Operation::Activate);
    if (reply.answer == Answer::Hang) ops_[Operation::Activate].pending[number] = call;
  }
  if (reply.answer == Answer::Succeed) {
    Finish(Operation::Activate, call, true, {}, false);
    return call.boolSource.Task();
  }
  return Answered(reply.answer, reply.error, call.boolSource);
}

ClientTask<> FakeRemoteConfigClient::SetConfigSettingsAsync(ConfigSettings settings) {
  PendingCall call;
  call.settings = settings;
  Reply reply;
  int number = 0;
  {
    std::lock_guard lock(mutex_);
    // Recorded whatever the answer is, so settings whose call fails or throws are listed too.
    settingsSeen_.push_back(settings);
    number = ops_[Operation::Settings].calls;
    reply = NextReply(Operation::Settings);
    if (reply.answer == Answer::Hang) ops_[Operation::Settings].pending[number] = call;
  }
  if (reply.answer == Answer::Succeed) {
    Finish(Operation::Settings, call, true, {}, false);
    return call.voidSource.Task();
  }
  return Answered(reply.answer, reply.error, call.voidSource);
}

ClientTask<> FakeRemoteConfigClient::SetDefaultsAsync(std::map<std::string, std::string> defaults) {
  PendingCall call;
  // The defaults travel with the call, so a hanging call that succeeds late applies its own map.
  call.defaults = std::move(defaults);
  Reply reply;
  int number = 0;
  {
    std::lock_guard lock(mutex_);
    number = ops_[Operation::Defaults].calls;
    reply = NextReply(Operation::Defaults);
    if (reply.answer == Answer::Hang) ops_[Operation::Defaults].pending[number] = call;
  }
  if (reply.answer == Answer::Succeed) {
    Finish(Operation::Defaults, call, true, {}, false);
    return call.voidSource.Task();
  }
  return Answered(reply.answer, reply.error, call.voidSource);
}

ConfigValue FakeRemoteConfigClient::GetValue(std::string_view key) const {
  std::lock_guard lock(mutex_);
  const std::string name(key);
  // An active value hides the default of the same name. Staged values are not looked at, so a
  // fetch alone changes nothing here.
  if (auto it = active_.find(name); it != active_.end()) return {it->second, ValueSource::RemoteValue};
  if (auto it = defaults_.find(name); it != defaults_.end()) return {it->second, ValueSource::DefaultValue};
  return {};
}

std::vector<std::string> FakeRemoteConfigClient::GetKeys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> keys;
  for (const auto& [key, value] : active_) keys.push_back(key);
  // Adds only defaults without an active value, so no key appears twice: active {b} and defaults
  // {a, b} give b, a.
  for (const auto& [key, value] : defaults_)
    if (!active_.contains(key)) keys.push_back(key);
  return keys;
}

ConfigInfo FakeRemoteConfigClient::Info() const {
  std::lock_guard lock(mutex_);
  if (infoThrows) throw std::runtime_error("fake info failure");
  return info_;
}

}  // namespace tarn::platform
