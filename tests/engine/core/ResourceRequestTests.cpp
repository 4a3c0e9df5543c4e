/*
 * Checks asynchronous template loads from the request to its end. LoadTemplateAsync puts a request
 * in the pending list of ResourcesState, and a later Tick completes it and calls its completed
 * handlers. The tests reach a load through the request itself or through a task awaiting
 * LoadTemplateTask, and cancel it by the request, by a stop token or by destroying the waiting
 * coroutine frame. A load only looks up a registered template; the builder runs at Instantiate.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/core/Task.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

// Two templates ("A" and "B") whose builders count the objects they make.
class ResourceRequestTest : public test::AppFixture {
 protected:
  ResourceRequestTest() {
    Resources::RegisterTemplate("A", [this] {
      ++builtA;
      return GameObject::Create("A");
    });
    Resources::RegisterTemplate("B", [] { return GameObject::Create("B"); });
  }

  // The loads still queued (the only view a test has of a load nobody holds).
  static std::vector<ResourceRequestPtr>& Pending() { return Statics<ResourcesState>().pending; }

  // Counts runs of the first "A" builder only, so 0 means that neither loading nor instantiating
  // after a new registration ran it.
  int builtA = 0;
};

TEST_F(ResourceRequestTest, ALoadCompletesInTheNextFrameOnceWithTheRegisteredTemplate) {
  struct Case {
    const char* path;
    bool found;
  };
  for (const Case c : {Case{"A", true}, Case{"Nowhere", false}}) {
    SCOPED_TRACE(c.path);
    // The counter runs on from one case to the next, so the check compares it with its value just
    // before the load.
    const std::int64_t before = Resources::AsyncLoadsStarted();
    ResourceRequestPtr request = Resources::LoadTemplateAsync(c.path);
    int completions = 0;
    request->completed.Add([&](ResourceRequest& r) {
      ++completions;
      EXPECT_EQ(&r, request.get());
    });
    EXPECT_EQ(Resources::AsyncLoadsStarted(), before + 1);
    EXPECT_FALSE(request->isDone()) << "nothing completes in the frame that asked";
    Tick();
    EXPECT_TRUE(request->isDone());
    // An unknown path completes as well, with a null asset: "Nowhere" ends done, not pending.
    EXPECT_EQ(request->asset(), c.found ? Resources::LoadTemplate(c.path) : nullptr);
    Frames(3);
    EXPECT_EQ(completions, 1);
  }
  EXPECT_EQ(builtA, 0) << "loading a template makes no object";
}

TEST_F(ResourceRequestTest, ACancelledLoadNeverCompletesAndLeavesTheQueue) {
  ResourceRequestPtr request = Resources::LoadTemplateAsync("A");
  bool completed = false;
  request->completed.Add([&](ResourceRequest&) { completed = true; });
  // Cancelled before the first Tick, so the load is still queued; the frames that follow must drop
  // it without calling the handler.
  request->Cancel();
  Frames(2);
  EXPECT_TRUE(request->canceled());
  EXPECT_FALSE(request->isDone());
  EXPECT_EQ(request->asset(), nullptr);
  EXPECT_FALSE(completed);
  EXPECT_TRUE(Pending().empty());
}

TEST_F(ResourceRequestTest, AThrowingCompletionHandlerDoesNotStopTheOtherLoads) {
  ResourceRequestPtr first = Resources::LoadTemplateAsync("A");
  ResourceRequestPtr second = Resources::LoadTemplateAsync("B");
  first->completed.Add([](ResourceRequest&) { throw std::runtime_error("handler failed"); });
  bool secondCompleted = false;
  second->completed.Add([&](ResourceRequest&) { secondCompleted = true; });
  Tick();
  EXPECT_TRUE(first->isDone());
  EXPECT_TRUE(secondCompleted);
  EXPECT_TRUE(log().Contains("handler failed"));
}

// Awaits the load of `path` and records what came of it.
Task<> AwaitLoad(std::string path, std::stop_token token, const Template** asset, bool* canceled) {
  // Cancellation arrives as an exception and leaves *asset as it was. Both pointers are written on
  // resumption, so their targets must outlive this frame.
  try {
    *asset = co_await Resources::LoadTemplateTask(std::move(path), token);
  } catch (const OperationCanceledException&) {
    *canceled = true;
  }
}

TEST_F(ResourceRequestTest, TheAwaitedLoadGivesTheTemplateOrEndsWithItsTokenOrItsFrame) {
  const Template* asset = nullptr;
  bool canceled = false;
  {
    Task<> task = AwaitLoad("A", {}, &asset, &canceled);
    Frames(3);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(asset, Resources::LoadTemplate("A"));
  }

  asset = nullptr;
  std::stop_source stop;
  {
    Task<> task = AwaitLoad("A", stop.get_token(), &asset, &canceled);
    ASSERT_EQ(Pending().size(), 1u);
    // The task does not hand out its request, so the test copies the pointer from the queue and
    // can still read the request once the queue has let go of it.
    ResourceRequestPtr request = Pending().front();
    stop.request_stop();
    Frames(3);
    EXPECT_TRUE(canceled);
    EXPECT_TRUE(request->canceled());
    EXPECT_EQ(asset, nullptr);
  }

  // A frame destroyed while it waits (its routine stopped) takes its load with it.
  Task<> dropped = AwaitLoad("A", {}, &asset, &canceled);
  ASSERT_EQ(Pending().size(), 1u);
  ResourceRequestPtr request = Pending().front();
  // Destroying the frame throws nothing into it, so the catch does not run. The canceled flag is
  // still true from the block above and would prove nothing here, so the request itself is
  // checked, before any Tick.
  dropped = Task<>();
  EXPECT_TRUE(request->canceled());
  Tick();
  EXPECT_FALSE(request->isDone());
  EXPECT_TRUE(Pending().empty());
}

TEST_F(ResourceRequestTest, RegisteringAPathAgainKeepsItsTemplateAndBuildsTheNewObjects) {
  const Template* before = Resources::LoadTemplate("A");
  ResourceRequestPtr request = Resources::LoadTemplateAsync("A");
  Tick();
  Resources::RegisterTemplate("A", [] { return GameObject::Create("A2"); });
  EXPECT_EQ(Resources::LoadTemplate("A"), before);
  ASSERT_EQ(request->asset(), before) << "what a finished load holds stays valid";
  GameObject* made = Instantiate(*request->asset());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->name(), "A2");
  EXPECT_EQ(builtA, 0);
}

}  // namespace
}  // namespace tarn::engine
