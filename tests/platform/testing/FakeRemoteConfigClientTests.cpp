/*
 * Checks how the fake remote config client ends a fetch and what each ending leaves in its state.
 * A fetch takes the next scripted reply or else the default; a hung one stays pending until the
 * test ends it. Once a fetch has landed, an activation makes the server values readable.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/testing/FakeRemoteConfigClient.h"
#include "tarn_test/AppFixture.h"

namespace tarn::platform {
namespace {

using Op = FakeRemoteConfigClient::Operation;
using Answer = FakeRemoteConfigClient::Answer;

class FakeRemoteConfigClientTest : public test::AppFixture {
 protected:
  FakeRemoteConfigClient client;
};

TEST_F(FakeRemoteConfigClientTest, ScriptedRepliesThenTheDefault) {
  client.Script(Op::Fetch, {{Answer::Fail, "offline"}, {Answer::Throw, "boom"}, {Answer::NoTask}});
  const ClientTask<> failed = client.FetchAsync(engine::TimeSpan::Zero());
  EXPECT_EQ(InnermostMessage(failed.Exception()), "offline");
  // A failed fetch is also written to the client's info, not just to its task.
  EXPECT_EQ(client.Info().LastFetchStatus, LastFetchStatus::Failure);
  EXPECT_THROW(client.FetchAsync(engine::TimeSpan::Zero()), std::runtime_error);
  EXPECT_FALSE(client.FetchAsync(engine::TimeSpan::Zero()).valid());
  EXPECT_TRUE(client.FetchAsync(engine::TimeSpan::Zero()).IsCompletedSuccessfully());
  EXPECT_EQ(client.Calls(Op::Fetch), 4);
}

TEST_F(FakeRemoteConfigClientTest, AHungFetchEndsLateOnAThreadOfItsOwn) {
  client.SetServerValues({{"A", "1"}});
  client.SetDefaultReply(Op::Fetch, {Answer::Hang});
  const ClientTask<> fetch = client.FetchAsync(engine::TimeSpan::Zero());
  // A plain variable is enough because SucceedOnThread returns after the continuation has written
  // it.
  std::thread::id endedOn;
  fetch.ContinueWith([&](const ClientTask<>&) { endedOn = std::this_thread::get_id(); });
  EXPECT_TRUE(client.IsPending(Op::Fetch, 0));

  // 180 frames pass between the call and its end, which tells the two times apart: FetchTime must
  // be that of the ending.
  Seconds(3.0F);
  client.SucceedOnThread(Op::Fetch, 0);
  EXPECT_TRUE(fetch.IsCompletedSuccessfully());
  EXPECT_NE(endedOn, std::this_thread::get_id());
  EXPECT_EQ(client.Info().FetchTime, engine::Clock::UtcNow());
  EXPECT_TRUE(client.ActivateAsync().Result());
  EXPECT_EQ(client.GetValue("A").Source, ValueSource::RemoteValue);
}

TEST_F(FakeRemoteConfigClientTest, AFetchCanLandWhileItsTaskStaysPending) {
  client.SetServerValues({{"A", "1"}});
  client.SetDefaultReply(Op::Fetch, {Answer::Hang});
  const ClientTask<> fetch = client.FetchAsync(engine::TimeSpan::Zero());
  // The info turns to Success while the task stays open, so the two can disagree. The call still
  // counts as pending, which is why the later Fail is accepted.
  client.LandFetchWithoutCompleting(0);
  EXPECT_FALSE(fetch.IsCompleted());
  EXPECT_EQ(client.Info().LastFetchStatus, LastFetchStatus::Success);
  client.Fail(Op::Fetch, 0, "late");
  EXPECT_TRUE(fetch.IsFaulted());
  EXPECT_THROW(client.Succeed(Op::Fetch, 0), std::logic_error) << "a call ends once";
}

}  // namespace
}  // namespace tarn::platform
