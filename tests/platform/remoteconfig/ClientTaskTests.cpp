/*
 * Checks how a ClientTaskSource ends the tasks it hands out and how continuations and waiting code
 * see that end. The first of result, exception or cancel settles the task, and later attempts
 * return false. Continuations run on the thread that settles it, or at once if it has already
 * ended.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "platform/remoteconfig/ClientTask.h"

namespace tarn::platform {
namespace {

TEST(ClientTaskTest, AContinuationRunsOnTheThreadThatEndsTheTask) {
  ClientTaskSource<int> source;
  std::thread::id ranOn;
  int seen = 0;
  source.Task().ContinueWith([&](const ClientTask<int>& task) {
    ranOn = std::this_thread::get_id();
    seen = task.Result();
  });
  std::thread worker([&] { source.TrySetResult(7); });
  // Taken before the join, since a joined thread reports the empty id.
  const std::thread::id workerId = worker.get_id();
  worker.join();
  EXPECT_EQ(ranOn, workerId);
  EXPECT_EQ(seen, 7);
}

TEST(ClientTaskTest, AContinuationOfAnEndedTaskRunsAtOnce) {
  ClientTask<> task = CompletedTask();
  bool ran = false;
  task.ContinueWith([&](const ClientTask<>& ended) { ran = ended.IsCompletedSuccessfully(); });
  EXPECT_TRUE(ran);
}

TEST(ClientTaskTest, OnlyTheFirstEndCounts) {
  ClientTaskSource<int> source;
  EXPECT_TRUE(source.TrySetException(std::make_exception_ptr(std::runtime_error("first"))));
  EXPECT_FALSE(source.TrySetResult(1));
  EXPECT_FALSE(source.TrySetCanceled());
  const ClientTask<int> task = source.Task();
  EXPECT_TRUE(task.IsFaulted());
  EXPECT_THROW(task.Result(), std::runtime_error);
  EXPECT_EQ(InnermostMessage(task.Exception()), "first");
}

TEST(ClientTaskTest, StatesOfARunningAndACanceledTask) {
  ClientTaskSource<> source;
  const ClientTask<> task = source.Task();
  EXPECT_FALSE(task.IsCompleted());
  // Asking a running task for its result throws; it does not block.
  EXPECT_THROW(task.Result(), std::logic_error);
  source.TrySetCanceled();
  EXPECT_TRUE(task.IsCanceled());
  EXPECT_THROW(task.Result(), TaskCanceledError);
  EXPECT_FALSE(ClientTask<>().valid());
}

TEST(ClientTaskTest, InnermostMessageWalksNestedErrors) {
  std::exception_ptr nested;
  try {
    try {
      throw std::runtime_error("socket closed");
    } catch (...) {
      // The caught error becomes the inner one, and the walk must reach it past "fetch failed".
      std::throw_with_nested(std::runtime_error("fetch failed"));
    }
  } catch (...) {
    nested = std::current_exception();
  }
  EXPECT_EQ(InnermostMessage(nested), "socket closed");
  // An int has no message to read, so a fixed text stands in, as for a null pointer.
  EXPECT_EQ(InnermostMessage(std::make_exception_ptr(42)), "unknown error");
  EXPECT_EQ(InnermostMessage(nullptr), "unknown error");
}

}  // namespace
}  // namespace tarn::platform
