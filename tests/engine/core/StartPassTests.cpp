// The start pass: Start runs once, before a component's first FixedUpdate or Update,
// in creation order, for components that are awake, active and enabled. The pass
// only looks at components still waiting, so these pin its order and its edges.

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

class Probe : public Component {
 public:
  Probe(Calls& j, std::string n) : journal(j), id(std::move(n)) {}
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override {
    Note("Start");
    if (onStart) onStart();
  }
  void FixedUpdate() override {
    Note("FixedUpdate");
    if (onFixedUpdate) onFixedUpdate();
  }
  void Update() override {
    Note("Update");
    if (onUpdate) onUpdate();
  }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

  Calls& journal;
  std::string id;
  std::function<void()> onStart, onFixedUpdate, onUpdate;

 private:
  void Note(const char* what) { journal.push_back(id + "." + what); }
};

class StartPassTest : public test::AppFixture {
 protected:
  Probe* Make(const std::string& name, bool active = true) {
    GameObject* go = GameObject::Create(name);
    if (!active) go->SetActive(false);
    return go->AddComponent<Probe>(journal, name);
  }
  Calls Take() { return std::exchange(journal, {}); }
  Calls Starts() {
    Calls starts;
    for (const std::string& call : Take())
      if (call.ends_with(".Start")) starts.push_back(call);
    return starts;
  }
  // 2 ms: no fixed step falls due within the first ten frames.
  void ShortFrame() { Tick(0.002f); }
  Calls journal;
};

TEST_F(StartPassTest, LateActivationsStartInCreationOrderAndOnlyOnce) {
  Make("a");
  Probe* b = Make("b", false);
  Probe* c = Make("c", false);
  Make("d");
  ShortFrame();
  EXPECT_EQ(Take(), (Calls{"a.Awake", "a.OnEnable", "d.Awake", "d.OnEnable", "a.Start", "d.Start", "a.Update",
                           "d.Update", "a.LateUpdate", "d.LateUpdate"}));
  Frames(3, 0.002f);  // b and c wait on their inactive objects for several frames
  Take();
  c->gameObject()->SetActive(true);
  b->gameObject()->SetActive(true);
  ShortFrame();
  EXPECT_EQ(Take(), (Calls{"c.Awake", "c.OnEnable", "b.Awake", "b.OnEnable", "b.Start", "c.Start", "a.Update",
                           "b.Update", "c.Update", "d.Update", "a.LateUpdate", "b.LateUpdate", "c.LateUpdate",
                           "d.LateUpdate"}));
  b->gameObject()->SetActive(false);
  b->gameObject()->SetActive(true);
  c->SetEnabled(false);
  c->SetEnabled(true);
  ShortFrame();
  EXPECT_EQ(Take(),
            (Calls{"b.OnDisable", "b.OnEnable", "c.OnDisable", "c.OnEnable", "a.Update", "b.Update",
                   "c.Update", "d.Update", "a.LateUpdate", "b.LateUpdate", "c.LateUpdate", "d.LateUpdate"}));
}

TEST_F(StartPassTest, WhatAStartWakesStartsBeforeTheFramesUpdate) {
  Probe* e = Make("e", false);
  Probe* a = Make("a");
  a->onStart = [&] {
    e->gameObject()->SetActive(true);  // earlier in creation order: the next pass starts it
    Make("n");                         // later: this pass reaches it
    app().world().BeginConstruction();
    Make("m");
    app().world().EndConstruction();
  };
  Take();
  ShortFrame();
  EXPECT_EQ(Take(), (Calls{"a.Start", "e.Awake", "e.OnEnable", "n.Awake", "n.OnEnable", "m.Awake",
                           "m.OnEnable", "n.Start", "m.Start", "e.Start", "e.Update", "a.Update", "n.Update",
                           "m.Update", "e.LateUpdate", "a.LateUpdate", "n.LateUpdate", "m.LateUpdate"}));
}

TEST_F(StartPassTest, ActivatedDuringAStepOrAnUpdateStartsAtTheNextPass) {
  Probe* a = Make("a");
  Probe* b = Make("b", false);
  Probe* c = Make("c", false);
  bool once = true;
  a->onFixedUpdate = [&] {
    if (std::exchange(once, false)) b->gameObject()->SetActive(true);
  };
  a->onUpdate = [&] { c->gameObject()->SetActive(true); };
  Take();
  Tick(0.05f);  // two fixed steps: b starts before the second
  EXPECT_EQ(Take(), (Calls{"a.Start", "a.FixedUpdate", "b.Awake", "b.OnEnable", "b.Start", "a.FixedUpdate",
                           "b.FixedUpdate", "a.Update", "c.Awake", "c.OnEnable", "b.Update", "a.LateUpdate",
                           "b.LateUpdate"}));
  a->onUpdate = nullptr;
  ShortFrame();  // no fixed step: c starts before this frame's Update
  EXPECT_EQ(Take(), (Calls{"c.Start", "a.Update", "b.Update", "c.Update", "a.LateUpdate", "b.LateUpdate",
                           "c.LateUpdate"}));
}

TEST_F(StartPassTest, DestroyedBeforeItsStartNeverStarts) {
  Probe* a = Make("a");
  Probe* b = Make("b");
  Make("c");
  Probe* hidden = Make("hidden", false);
  Probe* gone = Make("gone");
  a->onStart = [&] { DestroyImmediate(b->gameObject()); };
  Destroy(gone->gameObject());
  Take();
  ShortFrame();
  EXPECT_EQ(Take(), (Calls{"a.Start", "b.OnDisable", "b.OnDestroy", "c.Start", "a.Update", "c.Update",
                           "a.LateUpdate", "c.LateUpdate", "gone.OnDisable", "gone.OnDestroy"}));
  // A component waiting on an inactive object is destroyed; the pass must forget it.
  DestroyImmediate(hidden->gameObject());
  Make("late");
  ShortFrame();
  EXPECT_EQ(Take(), (Calls{"late.Awake", "late.OnEnable", "late.Start", "a.Update", "c.Update", "late.Update",
                           "a.LateUpdate", "c.LateUpdate", "late.LateUpdate"}));
}

// A component queued to start that stops being startable before its turn (disabled,
// deactivated, disabled by an earlier Start) leaves the queue, and its next enable or
// activation queues it again, however many frames later.
TEST_F(StartPassTest, OneThatStopsBeingStartableStartsAfterItsNextEnable) {
  Probe* a = Make("a");
  Probe* b = Make("b");
  Probe* c = Make("c");
  Probe* d = Make("d");
  b->SetEnabled(false);
  c->gameObject()->SetActive(false);
  a->onStart = [&] { d->SetEnabled(false); };
  ShortFrame();
  EXPECT_EQ(Starts(), (Calls{"a.Start"}));
  Frames(3, 0.002f);
  EXPECT_EQ(Starts(), Calls{});

  d->SetEnabled(true);
  c->gameObject()->SetActive(true);
  b->SetEnabled(true);
  ShortFrame();
  EXPECT_EQ(Starts(), (Calls{"b.Start", "c.Start", "d.Start"}));
  // Toggled again after starting: nothing starts twice.
  for (Probe* p : {b, c, d}) {
    p->SetEnabled(false);
    p->SetEnabled(true);
  }
  ShortFrame();
  EXPECT_EQ(Starts(), Calls{});
}

TEST_F(StartPassTest, AThrowingStartIsLoggedOnceAndTheComponentStillUpdates) {
  Probe* a = Make("a");
  Make("b");
  a->onStart = [] { throw std::runtime_error("no start"); };
  Take();
  ShortFrame();
  ShortFrame();
  EXPECT_EQ(Take(), (Calls{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate",
                           "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
  EXPECT_EQ(log().Count("no start"), 1u);
}

}  // namespace
}  // namespace tarn::engine
