#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/remoteconfig/RemoteConfigClient.h"

namespace tarn::platform {

// A remote-configuration client for tests. Each call's task can succeed at once, fail,
// throw from the call itself, come back empty, or hang until the test ends it (late,
// and on the test's thread or on a thread of its own).
class FakeRemoteConfigClient : public IRemoteConfigClient {
 public:
  enum class Operation { Fetch, Activate, Settings, Defaults };
  enum class Answer {
    Succeed,  // the task has ended successfully when the call returns
    Fail,     // the task has faulted with `error`
    Hang,     // the task stays pending until Complete/Fail/Cancel
    Throw,    // the call throws std::runtime_error(error)
    NoTask,   // the call returns an empty task
  };
  struct Reply {
    Answer answer = Answer::Succeed;
    std::string error = "fake client failure";
  };

  FakeRemoteConfigClient();

  // Replies for the next calls of `op`, in order; afterwards the default reply answers.
  void Script(Operation op, std::vector<Reply> replies);
  void SetDefaultReply(Operation op, Reply reply);

  // The parameters that a successful fetch brings (activated by the next activation).
  void SetServerValues(std::map<std::string, std::string> values);
  // Stamps the fetch time of successful fetches; engine::Clock::UtcNow by default.
  std::function<engine::DateTime()> clock;

  // Calls made so far, and those whose task still waits for the test.
  int Calls(Operation op) const;
  std::size_t PendingCount(Operation op) const;
  bool IsPending(Operation op, int call) const;

  // End a pending call (numbered from 0 per operation). A fetch that succeeds stages
  // the server values and records the fetch in Info; one that fails records a failure.
  void Succeed(Operation op, int call);
  void Fail(Operation op, int call, const std::string& error);
  void Cancel(Operation op, int call);
  // The same from a thread of their own (joined before they return), so the task's
  // continuations run on that thread.
  void SucceedOnThread(Operation op, int call);
  void FailOnThread(Operation op, int call, const std::string& error);
  // The server answered (values staged, Info says a fetch succeeded now) but the
  // call's task stays pending, as a stuck client callback would.
  void LandFetchWithoutCompleting(int call);

  // Info as the test wants it; with infoThrows every Info() call throws.
  void SetInfo(ConfigInfo info);
  bool infoThrows = false;

  // What the calls asked for, in order.
  std::vector<engine::TimeSpan> fetchExpirations() const;
  std::vector<ConfigSettings> settingsSeen() const;
  // The values the game reads now.
  void SetActiveValues(std::map<std::string, std::string> values);
  void SetDefaultValues(std::map<std::string, std::string> values);

  ClientTask<> FetchAsync(engine::TimeSpan cacheExpiration) override;
  ClientTask<bool> ActivateAsync() override;
  ClientTask<> SetConfigSettingsAsync(ConfigSettings settings) override;
  ClientTask<> SetDefaultsAsync(std::map<std::string, std::string> defaults) override;
  ConfigValue GetValue(std::string_view key) const override;
  std::vector<std::string> GetKeys() const override;
  ConfigInfo Info() const override;

 private:
  struct PendingCall {
    ClientTaskSource<> voidSource;
    ClientTaskSource<bool> boolSource;
    ConfigSettings settings;
    std::map<std::string, std::string> defaults;
  };
  struct OperationState {
    std::deque<Reply> script;
    Reply fallback;
    int calls = 0;
    std::map<int, PendingCall> pending;
  };

  Reply NextReply(Operation op);
  // Applies a call's effect and returns what its task ends with.
  bool ApplySuccess(Operation op, const PendingCall& call);
  void ApplyFailure(Operation op);
  PendingCall TakePending(Operation op, int call);
  void Finish(Operation op, PendingCall call, bool success, const std::string& error, bool onThread);

  mutable std::recursive_mutex mutex_;
  std::map<Operation, OperationState> ops_;
  std::map<std::string, std::string> server_;
  std::map<std::string, std::string> staged_;
  bool stagedPending_ = false;
  std::map<std::string, std::string> active_;
  std::map<std::string, std::string> defaults_;
  ConfigInfo info_;
  ConfigSettings settings_;
  std::vector<engine::TimeSpan> fetchExpirations_;
  std::vector<ConfigSettings> settingsSeen_;
};

}  // namespace tarn::platform
