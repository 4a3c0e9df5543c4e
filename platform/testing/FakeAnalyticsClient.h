#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/analytics/AnalyticsClient.h"

namespace tarn::platform {

// An analytics client for tests that records what it is asked and answers as the test
// says. Every task (the dependency check, the instance id, the session number) can
// succeed at once, fail, hang until the test ends it (late, on the test's thread or on
// a thread of its own), throw from the call itself or come back empty. Installed, it is
// also the hosted core's dependency check and default app instance.
class FakeAnalyticsClient : public IAnalyticsClient,
                            public std::enable_shared_from_this<FakeAnalyticsClient> {
 public:
  enum class Operation { DependencyCheck, InstanceId, SessionId };
  enum class Answer {
    Succeed,  // the task has ended successfully when the call returns
    Fail,     // the task has faulted with `error`
    Hang,     // the task stays pending until Succeed/Fail/Cancel
    Throw,    // the call throws std::runtime_error(error)
    NoTask,   // the call returns an empty task
  };
  struct Reply {
    Answer answer = Answer::Succeed;
    std::string error = "fake analytics failure";
  };
  enum class AppInstance { Present, Missing, Throws };

  struct Event {
    std::string name;
    // Nothing for the name-only form.
    std::optional<AnalyticsParameters> parameters;
  };

  // Makes `fake` the default analytics client and routes the hosted core's dependency
  // check and default app instance through it (held weakly: once the fake is gone the
  // core answers as unavailable).
  static void Install(const std::shared_ptr<FakeAnalyticsClient>& fake);

  // Replies for the next calls of `op`, in order; afterwards the default reply answers.
  void Script(Operation op, std::vector<Reply> replies);
  void SetDefaultReply(Operation op, Reply reply);

  // What successful tasks yield.
  DependencyStatus dependencyStatus = DependencyStatus::Available;
  std::string instanceId = "0123456789abcdef0123456789abcdef";
  std::int64_t sessionId = 1;
  // How the default app instance answers.
  AppInstance appInstance = AppInstance::Present;
  // Logging or setting a property throws std::runtime_error with this text when set.
  std::optional<std::string> logThrows;
  std::optional<std::string> propertyThrows;

  int Calls(Operation op) const;
  bool IsPending(Operation op, int call) const;
  std::size_t PendingCount(Operation op) const;
  // End a pending call (numbered from 0 per operation).
  void Succeed(Operation op, int call);
  void Fail(Operation op, int call, const std::string& error);
  void Cancel(Operation op, int call);
  // The same from a thread of their own (joined before they return), so the task's
  // continuations run on that thread.
  void SucceedOnThread(Operation op, int call);
  void FailOnThread(Operation op, int call, std::string error);

  // What was logged, in order.
  std::vector<Event> events() const;
  std::vector<std::string> eventNames() const;
  std::map<std::string, std::string> userProperties() const;
  std::vector<std::pair<std::string, std::string>> propertyCalls() const;
  void ClearRecords();

  void LogEvent(std::string_view name) override;
  void LogEvent(std::string_view name, const AnalyticsParameters& parameters) override;
  void SetUserProperty(std::string_view name, std::string_view value) override;
  ClientTask<std::string> GetAnalyticsInstanceIdAsync(std::stop_token token = {}) override;
  ClientTask<std::int64_t> GetSessionIdAsync() override;

  ClientTask<DependencyStatus> CheckAndFixDependenciesAsync();
  std::shared_ptr<HostedAppInstance> DefaultApp();

 private:
  struct PendingCall {
    ClientTaskSource<DependencyStatus> status;
    ClientTaskSource<std::string> id;
    ClientTaskSource<std::int64_t> session;
  };
  enum class Outcome { Success, Failure, Canceled };
  struct OperationState {
    std::deque<Reply> script;
    Reply fallback;
    int calls = 0;
    std::map<int, PendingCall> pending;
  };

  Reply NextReply(Operation op, int& call);
  std::optional<PendingCall> TryTakePending(Operation op, int call);
  PendingCall TakePending(Operation op, int call);
  void Finish(Operation op, PendingCall& call, Outcome outcome, const std::string& error);
  template <class T>
  ClientTask<T> Start(Operation op, ClientTaskSource<T> PendingCall::*slot, std::stop_token token);

  mutable std::recursive_mutex mutex_;
  std::map<Operation, OperationState> ops_;
  std::vector<Event> events_;
  std::map<std::string, std::string> properties_;
  std::vector<std::pair<std::string, std::string>> propertyCalls_;
  // Kept until the fake dies: dropping one may wait for a stop request in flight.
  std::vector<std::shared_ptr<std::stop_callback<std::function<void()>>>> stopCallbacks_;
  std::shared_ptr<HostedAppInstance> app_ =
      std::make_shared<HostedAppInstance>(HostedAppInstance{{"tarn-test", "test"}});
};

}  // namespace tarn::platform
