/*
 * Runs components, applications, scenes and resources through simulated frames and checks which
 * callbacks come, and in what order. A probe component writes each callback into a journal, and
 * the tests compare that journal and empty it between steps, so a check covers only what happened
 * since the last one. Tick advances one frame by a given time, which decides how many fixed steps
 * fall due. Tests that build their own application must make it current with a Scope first, and
 * must declare the journal ahead of it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/json/JsonUtility.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

// Records every callback as "<name>.<callback>" into a shared journal.
struct Journal {
  std::vector<std::string> calls;
  // Hands over the calls and leaves the list empty; a bare Take() throws away set-up calls a test
  // does not care about.
  std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

// Notes its callbacks under id, which is read at each call, so a new id shows up from the next
// callback on. Tests put behaviour into a frame through onUpdate instead of deriving a class for
// each case.
class Probe : public Component {
 public:
  Probe(Journal& j, std::string n) : journal(j), id(std::move(n)) {}
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override {
    Note("Update");
    // Runs after the note, so "Update" is in the journal even when the action throws or destroys
    // the object.
    if (onUpdate) onUpdate();
  }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationFocus(bool f) override { Note(f ? "Focus" : "Blur"); }
  void OnApplicationPause(bool p) override { Note(p ? "Pause" : "Resume"); }
  void OnApplicationQuit() override { Note("Quit"); }

  // Held by reference: the journal must live until the probe's last callback, OnDestroy.
  Journal& journal;
  std::string id;
  std::function<void()> onUpdate;

 private:
  void Note(const char* what) { journal.calls.push_back(id + "." + what); }
};

using Calls = std::vector<std::string>;

class LifecycleTest : public test::AppFixture {
 protected:
  // Outside a construction batch the probe wakes inside AddComponent, so Awake and OnEnable are
  // already in the journal when this returns. Pass out when the test needs the object as well, for
  // example to destroy it.
  Probe* Make(const std::string& name, GameObject** out = nullptr) {
    GameObject* go = GameObject::Create(name);
    if (out) *out = go;
    return go->AddComponent<Probe>(journal, name);
  }
  Journal journal;
};

TEST_F(LifecycleTest, CallbacksRunInEngineOrderAcrossFrames) {
  Make("a");
  EXPECT_EQ(journal.Take(), (Calls{"a.Awake", "a.OnEnable"}));
  // 0.05 s with a 0.02 s fixed step: two fixed steps, before Update.
  Tick(0.05f);
  // Two steps of 0.02 s use 0.04 s and leave 0.01 s for the next frame. Start waits for the first
  // frame and comes before its fixed steps.
  EXPECT_EQ(journal.Take(), (Calls{"a.Start", "a.FixedUpdate", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
  Tick(0.01f);  // short frame: the accumulated remainder makes one fixed step due
  EXPECT_EQ(journal.Take(), (Calls{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));
  // The last step used up the remainder, and 0.005 s alone is short of 0.02 s, so there is no
  // FixedUpdate.
  Tick(0.005f);
  EXPECT_EQ(journal.Take(), (Calls{"a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, LateUpdateFollowsEveryUpdate) {
  Make("a");
  Make("b");
  journal.Take();
  Tick(0.01f);
  // Each phase finishes for both components before the next begins. FixedUpdate is absent because
  // 0.01 s is less than one fixed step.
  EXPECT_EQ(journal.Take(),
            (Calls{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectDefersAwakeUntilActivationAndIsStillFound) {
  GameObject* go = GameObject::Create("x");
  // Switched off before the component is added; on an active object Awake would run at once.
  go->SetActive(false);
  auto* p = go->AddComponent<Probe>(journal, "x");
  EXPECT_TRUE(journal.Take().empty());
  EXPECT_EQ(FindObjectOfType<Probe>(true), p);
  EXPECT_EQ(FindObjectOfType<Probe>(false), nullptr);
  Tick();
  EXPECT_TRUE(journal.Take().empty());
  go->SetActive(true);
  EXPECT_EQ(journal.Take(), (Calls{"x.Awake", "x.OnEnable"}));
  // Awake runs once in a component's life. Switching the object off and on again brings only
  // OnDisable and OnEnable.
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_EQ(journal.Take(), (Calls{"x.OnDisable", "x.OnEnable"}));
}

TEST_F(LifecycleTest, DisabledComponentAwakesButGetsNoFrameCallbacks) {
  GameObject* go = GameObject::Create("x");
  // The batch holds back Awake until the component is disabled. Without it AddComponent would wake
  // the probe while still enabled, and OnEnable would be noted too.
  app().world().BeginConstruction();
  auto* p = go->AddComponent<Probe>(journal, "x");
  p->SetEnabled(false);
  app().world().EndConstruction();
  Tick(0.05f);
  EXPECT_EQ(journal.Take(), (Calls{"x.Awake"}));
  p->SetEnabled(true);
  Tick(0.01f);
  // The disabled frame of 0.05 s still counted toward the fixed clock: two steps left 0.01 s, and
  // this frame's 0.01 s makes a third due. Start comes only now, in the first frame after
  // enabling.
  EXPECT_EQ(journal.Take(), (Calls{"x.OnEnable", "x.Start", "x.FixedUpdate", "x.Update", "x.LateUpdate"}));
}

TEST_F(LifecycleTest, ConstructionBatchWakesAfterTheWholeHierarchyExists) {
  app().world().BeginConstruction();
  GameObject* parent = GameObject::Create("p");
  auto* a = parent->AddComponent<Probe>(journal, "p");
  GameObject* child = GameObject::Create("c");
  child->transform()->SetParent(parent->transform());
  child->AddComponent<Probe>(journal, "c");
  a->id = "p2";  // an editor-set value, in place before Awake
  EXPECT_TRUE(journal.Take().empty());
  app().world().EndConstruction();
  // "p2" shows that Awake saw the id set after AddComponent. Each component gets Awake and
  // OnEnable together before the next one wakes, the parent's ahead of the child's.
  EXPECT_EQ(journal.Take(), (Calls{"p2.Awake", "p2.OnEnable", "c.Awake", "c.OnEnable"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrame) {
  GameObject* go = nullptr;
  Probe* p = Make("a", &go);
  Ref<GameObject> ref = go;
  Ref<Probe> pref = p;
  // Gets Start out of the way, so the journal below holds only the frame that destroys.
  Tick(0.005f);
  journal.Take();
  p->onUpdate = [go] { Destroy(go); };
  Tick(0.005f);
  // There is no LateUpdate: once marked by Destroy, the object is left out of the rest of the
  // frame's callbacks, and its OnDisable and OnDestroy follow.
  EXPECT_EQ(journal.Take(), (Calls{"a.Update", "a.OnDisable", "a.OnDestroy"}));
  // Both handles read empty instead of pointing at freed objects, the component's as well as its
  // owner's.
  EXPECT_FALSE(ref);
  EXPECT_FALSE(pref);
  EXPECT_EQ(FindObjectOfType<Probe>(true), nullptr);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForScaledTime) {
  GameObject* go = nullptr;
  Make("a", &go);
  Ref<GameObject> ref = go;
  Destroy(go, 0.5f);
  // 0.4 s is short of the 0.5 s delay; the next 0.2 s makes 0.6 s and passes it.
  Seconds(0.4f, 0.1f);
  EXPECT_TRUE(ref);
  Seconds(0.2f, 0.1f);
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyingAParentDestroysChildrenAndDetachesIt) {
  GameObject* parent = GameObject::Create("p");
  GameObject* child = GameObject::Create("c");
  child->transform()->SetParent(parent->transform());
  child->AddComponent<Probe>(journal, "c");
  Ref<GameObject> childRef = child;
  journal.Take();
  // No Tick is needed: the callbacks have run when this returns. The parent has no probe, so the
  // journal shows the child's calls alone.
  DestroyImmediate(parent);
  EXPECT_EQ(journal.Take(), (Calls{"c.OnDisable", "c.OnDestroy"}));
  EXPECT_FALSE(childRef);
}

TEST_F(LifecycleTest, HandleReadsEmptyEvenWhenTheSlotIsReused) {
  GameObject* a = GameObject::Create("a");
  Ref<GameObject> ref = a;
  DestroyImmediate(a);
  GameObject* b = GameObject::Create("b");  // likely takes the freed slot
  // The old handle must not start to point at b, whichever slot b was given.
  EXPECT_FALSE(ref);
  EXPECT_EQ(Ref<GameObject>(b).Get(), b);
}

TEST_F(LifecycleTest, ExceptionInOneComponentDoesNotStopTheOthers) {
  Probe* a = Make("a");
  Make("b");
  a->onUpdate = [] { throw std::runtime_error("kaput"); };
  Tick(0.005f);
  journal.Take();
  Tick(0.005f);
  // The action throws in both frames, yet a still gets its LateUpdate: a failing callback does not
  // disable the component or end its frame.
  EXPECT_EQ(journal.Take(), (Calls{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
  EXPECT_TRUE(log().Contains("kaput"));
}

TEST_F(LifecycleTest, FocusPauseAndQuitReachActiveComponentsAndSaveTheStore) {
  Make("a");
  Tick();
  journal.Take();
  app().RaiseFocus(false);
  app().RaiseFocus(true);
  app().RaisePause(true);
  app().Shutdown();
  // Shutdown first tells the component about the quit, then disables and destroys it, so
  // OnApplicationQuit can still use a live object.
  EXPECT_EQ(journal.Take(), (Calls{"a.Blur", "a.Focus", "a.Pause", "a.Quit", "a.OnDisable", "a.OnDestroy"}));
  EXPECT_TRUE(std::filesystem::exists(dataPath() / "prefs.json"));
}

// A data-only component opts out of the per-frame callbacks, not of the application's.
class QuietProbe : public Probe {
 public:
  using Probe::Probe;
  // Start goes with the frame callbacks: the test below expects neither Start nor Update from "q",
  // but does expect Awake, OnEnable and the application's calls.
  bool WantsFrameCallbacks() const override { return false; }
};

TEST_F(LifecycleTest, FocusPauseAndQuitAlsoReachComponentsWithoutFrameCallbacks) {
  Make("a");
  GameObject* go = GameObject::Create("quiet");
  go->AddComponent<QuietProbe>(journal, "q");
  auto* off = GameObject::Create("off")->AddComponent<QuietProbe>(journal, "off");
  off->SetEnabled(false);  // disabled: no application callbacks either
  Make("b");
  Tick();
  // "off" was enabled for a moment, because AddComponent wakes it before SetEnabled(false) runs,
  // hence its OnEnable and OnDisable pair.
  EXPECT_EQ(journal.Take(), (Calls{"a.Awake", "a.OnEnable", "q.Awake", "q.OnEnable", "off.Awake",
                                   "off.OnEnable", "off.OnDisable", "b.Awake", "b.OnEnable", "a.Start",
                                   "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
  app().RaiseFocus(false);
  app().RaisePause(true);
  app().RaisePause(false);
  app().RaiseFocus(true);
  app().Shutdown();
  // Each application event reaches all three enabled components before the next event. The
  // teardown instead goes component by component, and "off" gets OnDestroy alone since it is
  // already disabled.
  EXPECT_EQ(journal.Take(),
            (Calls{"a.Blur",      "q.Blur",        "b.Blur",      "a.Pause",     "q.Pause",     "b.Pause",
                   "a.Resume",    "q.Resume",      "b.Resume",    "a.Focus",     "q.Focus",     "b.Focus",
                   "a.Quit",      "q.Quit",        "b.Quit",      "a.OnDisable", "a.OnDestroy", "q.OnDisable",
                   "q.OnDestroy", "off.OnDestroy", "b.OnDisable", "b.OnDestroy"}));
}

TEST_F(LifecycleTest, ComponentQueriesWalkTheHierarchy) {
  GameObject* root = GameObject::Create("root");
  GameObject* mid = GameObject::Create("mid");
  GameObject* leaf = GameObject::Create("leaf");
  mid->transform()->SetParent(root->transform());
  leaf->transform()->SetParent(mid->transform());
  auto* deep = leaf->AddComponent<Probe>(journal, "leaf");
  auto* top = root->AddComponent<Probe>(journal, "root");
  // Both searches begin with the object itself: root finds its own probe before the one on leaf,
  // and leaf finds its own before root's. mid has none, so its answer comes from below or above.
  EXPECT_EQ(root->GetComponentInChildren<Probe>(), top);
  EXPECT_EQ(mid->GetComponentInChildren<Probe>(), deep);
  EXPECT_EQ(leaf->GetComponentInParent<Probe>(), deep);
  EXPECT_EQ(mid->GetComponentInParent<Probe>(), top);
  EXPECT_EQ(root->GetComponentsInChildren<Probe>().size(), 2u);
  // Only mid is switched off, but leaf is inactive in the hierarchy through it. The count without
  // inactive objects therefore falls to the probe on root.
  mid->SetActive(false);
  EXPECT_FALSE(leaf->activeInHierarchy());
  EXPECT_EQ(root->GetComponentsInChildren<Probe>(false).size(), 1u);
  EXPECT_EQ(root->GetComponentsInChildren<Probe>(true).size(), 2u);
  EXPECT_EQ(leaf->GetComponentInParent<Probe>(false), top);  // skips the inactive leaf
  EXPECT_EQ(leaf->GetComponentInParent<Probe>(true), deep);
}

TEST_F(LifecycleTest, ComponentsIntoAListReplaceItsContentsAndSkipTheDestroyed) {
  GameObject* go = nullptr;
  Probe* first = Make("a", &go);
  Probe* second = go->AddComponent<Probe>(journal, "b");
  Probe* third = go->AddComponent<Probe>(journal, "c");
  Probe* other = Make("other");
  std::vector<Probe*> found{other};  // whatever the list held goes
  go->GetComponents<Probe>(found);
  EXPECT_EQ(found, (std::vector<Probe*>{first, second, third}));
  Destroy(second);  // pending until the end of the frame, and already left out
  go->GetComponents<Probe>(found);
  EXPECT_EQ(found, (std::vector<Probe*>{first, third}));
  // The form that returns a new list must agree with the one that fills the caller's.
  EXPECT_EQ(found, go->GetComponents<Probe>());
  std::vector<Component*> all;
  go->GetComponents<Component>(all);
  EXPECT_EQ(all.size(), 3u) << "the transform and the two probes left";
}

TEST_F(LifecycleTest, TransformKeepsWorldPoseWhenReparented) {
  GameObject* parent = GameObject::Create("p");
  parent->transform()->SetPosition({10, 0, 0});
  parent->transform()->SetLocalScale({2, 2, 2});
  GameObject* child = GameObject::Create("c");
  child->transform()->SetPosition({12, 2, 0});
  child->transform()->SetParent(parent->transform(), true);
  // World x 12 less the parent's 10, divided by its scale 2, gives local x 1; the world position
  // stays where it was.
  EXPECT_NEAR(child->transform()->localPosition().x, 1.0f, 1e-5f);
  EXPECT_NEAR(child->transform()->position().x, 12.0f, 1e-5f);
  GameObject* other = GameObject::Create("o");
  other->transform()->SetLocalPosition({1, 1, 0});
  other->transform()->SetParent(parent->transform(), false);
  // With false the local position is kept instead, so the object moves: 10 + 1 * 2 = 12.
  EXPECT_NEAR(other->transform()->position().x, 12.0f, 1e-5f);
  EXPECT_EQ(parent->transform()->GetChild(1), other->transform());
  // Children stand in the order they were attached, so other was at index 1 before this.
  other->transform()->SetAsFirstSibling();
  EXPECT_EQ(parent->transform()->GetChild(0), other->transform());
}

// ---- applications, statics, hooks ----

struct CounterState {
  int value = 0;
};

TEST(ApplicationTest, TwoApplicationsShareNoState) {
  Application a;
  Application b;
  {
    // Scope makes an application the current one until the block ends. Statics, GameObject::Create
    // and Find take no application argument; they work on the current one.
    Application::Scope s(a);
    Statics<CounterState>().value = 5;
    GameObject::Create("only-in-a");
  }
  {
    Application::Scope s(b);
    EXPECT_EQ(Statics<CounterState>().value, 0);
    EXPECT_EQ(GameObject::Find("only-in-a"), nullptr);
  }
  {
    Application::Scope s(a);
    EXPECT_EQ(Statics<CounterState>().value, 5);
    EXPECT_NE(GameObject::Find("only-in-a"), nullptr);
  }
  // With the scopes gone no application is current, though a and b are still alive.
  EXPECT_EQ(Application::Current(), nullptr);
}

TEST(ApplicationTest, StartRunsHookStagesAroundTheFirstSceneLoad) {
  Application app;
  Application::Scope s(app);
  std::vector<std::string> order;
  // Added in the reverse of the expected order, so the result proves that the stage decides and
  // not the order of adding.
  app.AddStartupHook(StartupStage::AfterSceneLoad, [&] { order.emplace_back("after"); });
  app.AddStartupHook(StartupStage::BeforeSceneLoad, [&] { order.emplace_back("before"); });
  app.AddStartupHook(StartupStage::SubsystemRegistration, [&] { order.emplace_back("registration"); });
  SceneManager::RegisterScene(0, "Boot", [&] { order.emplace_back("scene 0 built"); });
  SceneManager::sceneLoaded().Add([&](Scene sc, LoadSceneMode) { order.push_back("loaded " + sc.name()); });
  app.Start(0);
  EXPECT_EQ(order,
            (std::vector<std::string>{"registration", "before", "scene 0 built", "loaded Boot", "after"}));
  EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 0);
}

TEST(ApplicationTest, FrameStepsRunBetweenUpdateAndLateUpdate) {
  Journal journal;  // outlives the application, whose quit callbacks write to it
  Application app;
  Application::Scope s(app);
  GameObject::Create("a")->AddComponent<Probe>(journal, "a");
  // The returned handle keeps the step registered; Reset below takes it out of the next frame.
  auto step = app.AddFrameStep([&] { journal.calls.emplace_back("step"); });
  app.Tick(0.005f);
  EXPECT_EQ(journal.Take(), (Calls{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "step", "a.LateUpdate"}));
  step.Reset();
  app.Tick(0.005f);
  EXPECT_EQ(journal.Take(), (Calls{"a.Update", "a.LateUpdate"}));
}

TEST(ApplicationTest, MainThreadQueueRunsPostedWorkBeforeUpdate) {
  Journal journal;  // outlives the application, whose quit callbacks write to it
  Application app;
  Application::Scope s(app);
  GameObject::Create("a")->AddComponent<Probe>(journal, "a");
  app.Tick(0.005f);
  journal.Take();
  // join makes sure the action is queued before the next Tick. Only the posting happens on the
  // other thread: the action itself runs inside Tick on this one, so the journal needs no lock.
  std::thread([q = app.mainThread(), &journal] {
    q->Post([&journal] { journal.calls.emplace_back("posted"); });
  }).join();
  app.Tick(0.005f);
  EXPECT_EQ(journal.Take(), (Calls{"posted", "a.Update", "a.LateUpdate"}));
}

// One failing action must not take the rest of its batch with it: they are other
// threads' results, posted once.
TEST_F(LifecycleTest, AThrowingPostedActionIsLoggedAndTheRestOfTheBatchStillRuns) {
  std::vector<std::string> ran;
  std::thread([q = app().mainThread(), &ran] {
    q->Post([&ran] { ran.emplace_back("first"); });
    q->Post([] { throw std::runtime_error("posted work failed"); });
    q->Post([&ran, q] {
      ran.emplace_back("third");
      // Posted by an action that is itself running from the queue: it waits for the next frame, so
      // work that keeps posting itself cannot hold one frame forever.
      q->Post([&ran] { ran.emplace_back("posted while draining"); });
    });
  }).join();
  Tick();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "third"}));
  EXPECT_EQ(log().Count("posted work failed"), 1u);
  Tick();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "third", "posted while draining"}));
}

TEST(ApplicationTest, TimeFollowsSimulatedFramesAndScale) {
  Application app;
  Application::Scope s(app);
  app.Tick(0.5f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.5f);
  EXPECT_NEAR(Time::deltaTime(), 1.0f / 3.0f, 1e-6f);  // capped at maximumDeltaTime
  Time::SetTimeScale(0.0f);
  // With a scale of 0 the game clock stands still at the first frame's 1/3 s, while the real and
  // unscaled clocks add up 0.5 + 1.0 = 1.5 s without the cap.
  app.Tick(1.0f);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
  EXPECT_NEAR(Time::realtimeSinceStartup(), 1.5f, 1e-6f);
  EXPECT_NEAR(Time::unscaledTime(), 1.5f, 1e-6f);
  EXPECT_NEAR(Time::time(), 1.0f / 3.0f, 1e-6f);
  EXPECT_EQ(Time::frameCount(), 2);
}

// ---- scenes ----

class SceneTest : public test::AppFixture {
 protected:
  Journal journal;
};

TEST_F(SceneTest, SingleLoadUnloadsEverythingNotKeptAndRaisesEvents) {
  // Filled by the scene's builder, which runs inside Start, and read after the load to see which
  // object survived.
  Ref<GameObject> kept, dropped;
  SceneManager::RegisterScene(0, "Boot", [&] {
    GameObject* k = GameObject::Create("kept");
    k->AddComponent<Probe>(journal, "kept");
    DontDestroyOnLoad(k);
    kept = k;
    dropped = GameObject::Create("dropped");
  });
  SceneManager::RegisterScene(1, "Menu", [&] { GameObject::Create("menu"); });
  app().Start(0);
  const Scene boot = SceneManager::GetActiveScene();
  std::vector<std::string> events;
  // Subscribed after Start, so the events of loading Boot are not in the list.
  auto a = SceneManager::activeSceneChanged().Subscribe([&](Scene prev, Scene next) {
    events.push_back("changed valid=" + std::to_string(prev.IsValid()) + " next=" + next.name());
  });
  auto b = SceneManager::sceneLoaded().Subscribe(
      [&](Scene sc, LoadSceneMode) { events.push_back("loaded " + sc.name()); });
  // Called outside a frame, the load is complete when this returns; the checks need no Tick.
  SceneManager::LoadScene(1);
  // The previous scene is already invalid when the change is announced, so handlers cannot ask it
  // for its contents. The change comes before the loaded event.
  EXPECT_EQ(events, (std::vector<std::string>{"changed valid=0 next=Menu", "loaded Menu"}));
  EXPECT_FALSE(boot.IsValid());
  EXPECT_TRUE(kept);
  EXPECT_FALSE(dropped);
  EXPECT_NE(GameObject::Find("menu"), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
}

TEST_F(SceneTest, LoadAskedDuringAFrameHappensAtItsEnd) {
  SceneManager::RegisterScene(0, "Boot", [&] { GameObject::Create("a")->AddComponent<Probe>(journal, "a"); });
  SceneManager::RegisterScene(1, "Menu", [] {});
  app().Start(0);
  auto* p = FindObjectOfType<Probe>();
  p->onUpdate = [] { SceneManager::LoadScene(1); };
  journal.Take();
  Tick(0.01f);
  // The old scene finishes its frame, LateUpdate included, and only then are its objects disabled
  // and destroyed.
  EXPECT_EQ(journal.Take(), (Calls{"a.Start", "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
}

TEST_F(SceneTest, UnknownBuildIndexLogsAnErrorAndKeepsTheScene) {
  SceneManager::RegisterScene(0, "Boot", [] {});
  app().Start(0);
  // No scene has index 7. The call logs one error and returns without throwing, before anything of
  // Boot is unloaded.
  SceneManager::LoadScene(7);
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Boot");
  EXPECT_EQ(log().Errors().size(), 1u);
}

// ---- resources ----

struct SampleRecord {
  int a = 0;
  TARN_FIELDS(a)
};
// Has the same field as SampleRecord on purpose: the lookup must go by type, not by matching
// contents.
struct OtherRecord {
  int a = 0;
  TARN_FIELDS(a)
};

TEST_F(SceneTest, ResourcesKeepIdentityAndTypes) {
  Resources::Register("Sample", std::make_shared<SampleRecord>(SampleRecord{3}));
  auto first = Resources::Load<SampleRecord>("Sample");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, Resources::Load<SampleRecord>("Sample"));
  EXPECT_EQ(Resources::Load<OtherRecord>("Sample"), nullptr);
  EXPECT_EQ(Resources::Load<SampleRecord>("Missing/Thing"), nullptr);
  // A wrong type and a missing path are ordinary null answers and log no error.
  EXPECT_TRUE(log().Errors().empty());
}

TEST_F(SceneTest, TemplatesInstantiateAsOneBatch) {
  // The builder makes the object and returns its root, which Instantiate then places.
  Resources::RegisterTemplate("Things/Box", [&] {
    GameObject* root = GameObject::Create("Box");
    root->AddComponent<Probe>(journal, "box");
    return root;
  });
  const Template* t = Resources::LoadTemplate("Things/Box");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t, Resources::LoadTemplate("Things/Box"));
  GameObject* go = Instantiate(*t, {1, 2, 3}, glm::quat(1, 0, 0, 0));
  EXPECT_EQ(go->transform()->position(), glm::vec3(1, 2, 3));
  // The journal was not emptied before this, so the single Awake also shows that registering and
  // loading the template woke no probe.
  EXPECT_EQ(journal.Take(), (Calls{"box.Awake", "box.OnEnable"}));
}

}  // namespace
}  // namespace tarn::engine
