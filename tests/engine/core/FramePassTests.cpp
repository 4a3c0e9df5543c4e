// The frame passes: FixedUpdate, Update and LateUpdate reach, in creation order, the
// started, active and enabled components whose class has the callback, and changes made
// during a pass follow the same rules whichever callbacks a class has.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

using Calls = std::vector<std::string>;

// Notes its lifetime callbacks; the frame callbacks are the subclasses'.
class Noter : public Component {
 public:
  Noter(Calls& j, std::string n) : journal(j), id(std::move(n)) {}
  void Awake() override { Record("Awake"); }
  void OnEnable() override { Record("OnEnable"); }
  void Start() override { Record("Start"); }
  void OnDisable() override { Record("OnDisable"); }
  void OnDestroy() override { Record("OnDestroy"); }

  Calls& journal;
  std::string id;
  std::function<void()> hook;  // run once, from the next frame callback

 protected:
  void Record(const char* what) { journal.push_back(id + "." + what); }
  void Note(const char* what) {
    Record(what);
    if (auto run = std::exchange(hook, nullptr)) run();
  }
};

class FixedOnly : public Noter {
 public:
  using Noter::Noter;
  void FixedUpdate() override { Note("FixedUpdate"); }
};
class UpdateOnly : public Noter {
 public:
  using Noter::Noter;
  void Update() override { Note("Update"); }
};
class LateOnly : public Noter {
 public:
  using Noter::Noter;
  void LateUpdate() override { Note("LateUpdate"); }
};
// Keeps its base's Update and adds a LateUpdate.
class UpdateAndLate : public UpdateOnly {
 public:
  using UpdateOnly::UpdateOnly;
  void LateUpdate() override { Note("LateUpdate"); }
};
class Every : public Noter {
 public:
  using Noter::Noter;
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
};

static_assert(detail::FrameCallbacksOf<Noter>() == 0);
static_assert(detail::FrameCallbacksOf<FixedOnly>() == kFixedUpdateCallback);
static_assert(detail::FrameCallbacksOf<UpdateOnly>() == kUpdateCallback);
static_assert(detail::FrameCallbacksOf<LateOnly>() == kLateUpdateCallback);
static_assert(detail::FrameCallbacksOf<UpdateAndLate>() == (kUpdateCallback | kLateUpdateCallback));
static_assert(detail::FrameCallbacksOf<Every>() ==
              (kFixedUpdateCallback | kUpdateCallback | kLateUpdateCallback));
static_assert(detail::FrameCallbacksOf<Transform>() == 0);

class FramePassTest : public test::AppFixture {
 protected:
  template <class T>
  T* Make(const std::string& name) {
    return GameObject::Create(name)->AddComponent<T>(journal, name);
  }
  Calls Take() { return std::exchange(journal, {}); }
  Calls journal;
};

TEST_F(FramePassTest, EachPassCallsTheComponentsWithTheCallbackInCreationOrder) {
  Make<Every>("e");
  Make<Noter>("s");
  Make<FixedOnly>("f");
  Make<LateOnly>("l");
  Make<UpdateAndLate>("ul");
  Make<UpdateOnly>("u");
  Make<Every>("e2");
  Take();
  Tick(0.05f);  // two fixed steps
  EXPECT_EQ(Take(),
            (Calls{"e.Start",       "s.Start",       "f.Start",        "l.Start",       "ul.Start",
                   "u.Start",       "e2.Start",      "e.FixedUpdate",  "f.FixedUpdate", "e2.FixedUpdate",
                   "e.FixedUpdate", "f.FixedUpdate", "e2.FixedUpdate", "e.Update",      "ul.Update",
                   "u.Update",      "e2.Update",     "e.LateUpdate",   "l.LateUpdate",  "ul.LateUpdate",
                   "e2.LateUpdate"}));
}

TEST_F(FramePassTest, ChangesDuringAPassFollowTheRulesWhateverTheClassOverrides) {
  auto* first = Make<UpdateOnly>("first");
  auto* gone = Make<Every>("gone");
  auto* off = Make<UpdateAndLate>("off");
  auto* back = Make<LateOnly>("back");
  auto* thrower = Make<UpdateOnly>("thrower");
  Tick(0.005f);
  back->SetEnabled(false);
  Take();

  Noter* added = nullptr;
  first->hook = [&] {
    DestroyImmediate(gone->gameObject());  // further down: skipped from now on
    off->SetEnabled(false);                // further down: skipped
    back->SetEnabled(true);                // started before: its LateUpdate runs this frame
    added = Make<Every>("added");          // not started: nothing until the next frame
  };
  thrower->hook = [] { throw std::runtime_error("kaput"); };
  Tick(0.005f);
  EXPECT_EQ(Take(),
            (Calls{"first.Update", "gone.OnDisable", "gone.OnDestroy", "off.OnDisable", "back.OnEnable",
                   "added.Awake", "added.OnEnable", "thrower.Update", "back.LateUpdate"}));
  EXPECT_TRUE(log().Contains("kaput"));

  // A component added during a fixed step starts before the next one.
  auto* fixed = Make<FixedOnly>("fixed");
  fixed->hook = [&] { Make<FixedOnly>("late"); };
  Take();
  Tick(0.035f);  // two fixed steps
  EXPECT_EQ(Take(), (Calls{"added.Start", "fixed.Start", "added.FixedUpdate", "fixed.FixedUpdate",
                           "late.Awake", "late.OnEnable", "late.Start", "added.FixedUpdate",
                           "fixed.FixedUpdate", "late.FixedUpdate", "first.Update", "thrower.Update",
                           "added.Update", "back.LateUpdate", "added.LateUpdate"}));
}

}  // namespace
}  // namespace tarn::engine
