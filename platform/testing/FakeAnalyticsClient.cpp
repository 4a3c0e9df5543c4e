/*
 * Answers asynchronous calls from scripted replies, or from the operation's fallback once its
 * script is empty, and records logged events and user properties. Start draws the reply and hands
 * out the task; a hanging call is parked under its call number until the test or a stop request
 * takes it out and Finish ends it. One mutex guards the scripts, pending calls and records, while
 * tasks are ended outside it.
 */
#include "platform/testing/FakeAnalyticsClient.h"

#include <stdexcept>
#include <thread>
#include <utility>

namespace tarn::platform {

void FakeAnalyticsClient::Install(const std::shared_ptr<FakeAnalyticsClient>& fake) {
  AnalyticsClient::SetDefaultInstance(fake);
  // The registered functions do not keep the fake alive; lock() holds it just for the length of
  // one query.
  std::weak_ptr<FakeAnalyticsClient> weak = fake;
  HostedApp::SetDependencyCheck([weak] {
    if (auto self = weak.lock()) return self->CheckAndFixDependenciesAsync();
    return CompletedTask(DependencyStatus::UnavailableOther);
  });
  HostedApp::SetInstanceQuery([weak]() -> std::shared_ptr<HostedAppInstance> {
    if (auto self = weak.lock()) return self->DefaultApp();
    return nullptr;
  });
}

void FakeAnalyticsClient::Script(Operation op, std::vector<Reply> replies) {
  std::lock_guard lock(mutex_);
  auto& script = ops_[op].script;
  // Appends, so a second Script call extends the queue instead of replacing the replies still in
  // it.
  for (Reply& reply : replies) script.push_back(std::move(reply));
}

void FakeAnalyticsClient::SetDefaultReply(Operation op, Reply reply) {
  std::lock_guard lock(mutex_);
  ops_[op].fallback = std::move(reply);
}

int FakeAnalyticsClient::Calls(Operation op) const {
  std::lock_guard lock(mutex_);
  // Looked up with find because a const method cannot create the entry; an operation not used yet
  // counts as 0.
  auto it = ops_.find(op);
  return it == ops_.end() ? 0 : it->second.calls;
}

bool FakeAnalyticsClient::IsPending(Operation op, int call) const {
  std::lock_guard lock(mutex_);
  auto it = ops_.find(op);
  return it != ops_.end() && it->second.pending.count(call) != 0;
}

std::size_t FakeAnalyticsClient::PendingCount(Operation op) const {
  std::lock_guard lock(mutex_);
  auto it = ops_.find(op);
  return it == ops_.end() ? 0 : it->second.pending.size();
}

// Expects mutex_ to be held by the caller. The number is taken before the count goes up, so the
// first call is 0. With a script of Fail and Hang, call 0 fails, call 1 hangs, and call 2 and
// later ones get the fallback, which is copied and so is not used up.
FakeAnalyticsClient::Reply FakeAnalyticsClient::NextReply(Operation op, int& call) {
  OperationState& state = ops_[op];
  call = state.calls++;
  if (state.script.empty()) return state.fallback;
  Reply reply = std::move(state.script.front());
  state.script.pop_front();
  return reply;
}

// Finding and removing under one lock lets a single taker win: if the test and a stop request both
// want a call, the second gets nothing and cannot end it again.
std::optional<FakeAnalyticsClient::PendingCall> FakeAnalyticsClient::TryTakePending(Operation op, int call) {
  std::lock_guard lock(mutex_);
  auto& pending = ops_[op].pending;
  auto it = pending.find(call);
  if (it == pending.end()) return std::nullopt;
  PendingCall taken = std::move(it->second);
  pending.erase(it);
  return taken;
}

FakeAnalyticsClient::PendingCall FakeAnalyticsClient::TakePending(Operation op, int call) {
  std::optional<PendingCall> taken = TryTakePending(op, call);
  // Reached when the test ends a call twice, ends one that a stop request has canceled, or names
  // one that did not hang.
  if (!taken) throw std::logic_error("no such pending call");
  return std::move(*taken);
}

// Runs outside the lock: the task's continuations may call back into the fake.
void FakeAnalyticsClient::Finish(Operation op, PendingCall& call, Outcome outcome, const std::string& error) {
  auto fail = [&] { return std::make_exception_ptr(std::runtime_error(error)); };
  // An operation uses just one of the three sources. Results are read from the public fields at
  // this moment, so changing instanceId while a call hangs changes what its late success yields.
  switch (op) {
    case Operation::DependencyCheck:
      if (outcome == Outcome::Success) call.status.TrySetResult(dependencyStatus);
      if (outcome == Outcome::Failure) call.status.TrySetException(fail());
      if (outcome == Outcome::Canceled) call.status.TrySetCanceled();
      break;
    case Operation::InstanceId:
      if (outcome == Outcome::Success) call.id.TrySetResult(instanceId);
      if (outcome == Outcome::Failure) call.id.TrySetException(fail());
      if (outcome == Outcome::Canceled) call.id.TrySetCanceled();
      break;
    case Operation::SessionId:
      if (outcome == Outcome::Success) call.session.TrySetResult(sessionId);
      if (outcome == Outcome::Failure) call.session.TrySetException(fail());
      if (outcome == Outcome::Canceled) call.session.TrySetCanceled();
      break;
  }
}

void FakeAnalyticsClient::Succeed(Operation op, int call) {
  PendingCall taken = TakePending(op, call);
  Finish(op, taken, Outcome::Success, {});
}

void FakeAnalyticsClient::Fail(Operation op, int call, const std::string& error) {
  PendingCall taken = TakePending(op, call);
  Finish(op, taken, Outcome::Failure, error);
}

void FakeAnalyticsClient::Cancel(Operation op, int call) {
  PendingCall taken = TakePending(op, call);
  Finish(op, taken, Outcome::Canceled, {});
}

void FakeAnalyticsClient::SucceedOnThread(Operation op, int call) {
  // Taken on the caller's thread, so the logic_error for an unknown call reaches the test;
  // escaping from the worker it would terminate the process.
  PendingCall taken = TakePending(op, call);
  std::thread worker([&] { Finish(op, taken, Outcome::Success, {}); });
  worker.join();
}

void FakeAnalyticsClient::FailOnThread(Operation op, int call, std::string error) {
  PendingCall taken = TakePending(op, call);
  // The lambda refers to locals of this method, which outlive it because the thread is joined
  // before the return.
  std::thread worker([&] { Finish(op, taken, Outcome::Failure, error); });
  worker.join();
}

// Shared path of the three asynchronous calls; slot selects the source in PendingCall that matches
// the operation's result type. The call is counted before its answer is looked at, so calls that
// throw or return no task use up a number too.
template <class T>
ClientTask<T> FakeAnalyticsClient::Start(Operation op, ClientTaskSource<T> PendingCall::*slot,
                                         std::stop_token token) {
  int call = 0;
  Reply reply;
  {
    std::lock_guard lock(mutex_);
    reply = NextReply(op, call);
  }
  switch (reply.answer) {
    case Answer::Succeed: {
      // This source is not parked, so a call that succeeds at once does not show up in
      // PendingCount.
      PendingCall done;
      ClientTask<T> task = (done.*slot).Task();
      Finish(op, done, Outcome::Success, {});
      return task;
    }
    case Answer::Fail:
      return ClientTask<T>::FromError(std::runtime_error(reply.error));
    case Answer::Throw:
      throw std::runtime_error(reply.error);
    case Answer::NoTask:
      return {};
    case Answer::Hang:
      break;
  }
  PendingCall pending;
  ClientTask<T> task = (pending.*slot).Task();
  // A token stopped beforehand cancels the call without parking it, although its number is spent.
  if (token.stop_requested()) {
    (pending.*slot).TrySetCanceled();
    return task;
  }
  {
    std::lock_guard lock(mutex_);
    // Parked before the stop callback is registered. A stop arriving in between runs the callback
    // from its constructor, which must find the call here; in the reverse order it would find
    // nothing and the task would stay pending.
    ops_[op].pending.emplace(call, std::move(pending));
  }
  if (token.stop_possible()) {
    // The callback is stored in the fake itself, so a strong pointer would form a cycle and keep
    // the fake alive. The fake must be owned by a shared_ptr: otherwise this pointer is empty and
    // a stop request has no effect.
    std::weak_ptr<FakeAnalyticsClient> weak = weak_from_this();
    // Built without the lock, since the callback may run right here and the task's continuations
    // with it.
    auto onStop = std::make_shared<std::stop_callback<std::function<void()>>>(
        std::move(token), std::function<void()>([weak, op, call] {
          auto self = weak.lock();
          if (!self) return;
          // A call the test has already ended is skipped quietly; an exception leaving a stop
          // callback would terminate the process.
          if (std::optional<PendingCall> taken = self->TryTakePending(op, call))
            self->Finish(op, *taken, Outcome::Canceled, {});
        }));
    std::lock_guard lock(mutex_);
    stopCallbacks_.push_back(std::move(onStop));
  }
  return task;
}

ClientTask<DependencyStatus> FakeAnalyticsClient::CheckAndFixDependenciesAsync() {
  // The empty token can't be stopped, so a hanging check ends only through the test.
  return Start(Operation::DependencyCheck, &PendingCall::status, {});
}

ClientTask<std::string> FakeAnalyticsClient::GetAnalyticsInstanceIdAsync(std::stop_token token) {
  return Start(Operation::InstanceId, &PendingCall::id, std::move(token));
}

ClientTask<std::int64_t> FakeAnalyticsClient::GetSessionIdAsync() {
  return Start(Operation::SessionId, &PendingCall::session, {});
}

std::shared_ptr<HostedAppInstance> FakeAnalyticsClient::DefaultApp() {
  switch (appInstance) {
    case AppInstance::Present:
      return app_;
    case AppInstance::Missing:
      return nullptr;
    case AppInstance::Throws:
      break;
  }
  throw std::runtime_error("fake default app instance failure");
}

void FakeAnalyticsClient::LogEvent(std::string_view name) {
  std::lock_guard lock(mutex_);
  // Thrown before anything is recorded, so a failed log leaves no event behind.
  if (logThrows) throw std::runtime_error(*logThrows);
  events_.push_back(Event{std::string(name), std::nullopt});
}

void FakeAnalyticsClient::LogEvent(std::string_view name, const AnalyticsParameters& parameters) {
  std::lock_guard lock(mutex_);
  if (logThrows) throw std::runtime_error(*logThrows);
  events_.push_back(Event{std::string(name), parameters});
}

void FakeAnalyticsClient::SetUserProperty(std::string_view name, std::string_view value) {
  std::lock_guard lock(mutex_);
  if (propertyThrows) throw std::runtime_error(*propertyThrows);
  // Setting one name to "1" and then "2" leaves a single property, "2", but two entries in
  // propertyCalls_.
  properties_[std::string(name)] = std::string(value);
  propertyCalls_.emplace_back(std::string(name), std::string(value));
}

std::vector<FakeAnalyticsClient::Event> FakeAnalyticsClient::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::vector<std::string> FakeAnalyticsClient::eventNames() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  for (const Event& e : events_) names.push_back(e.name);
  return names;
}

std::map<std::string, std::string> FakeAnalyticsClient::userProperties() const {
  std::lock_guard lock(mutex_);
  return properties_;
}

std::vector<std::pair<std::string, std::string>> FakeAnalyticsClient::propertyCalls() const {
  std::lock_guard lock(mutex_);
  return propertyCalls_;
}

void FakeAnalyticsClient::ClearRecords() {
  // Only the records are emptied; call counts, scripts and pending calls carry on.
  std::lock_guard lock(mutex_);
  events_.clear();
  properties_.clear();
  propertyCalls_.clear();
}

}  // namespace tarn::platform
