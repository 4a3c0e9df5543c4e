// Objects outside any application, and the named messages of a scene object.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

// A plain engine object, as game records that need identity are.
class Bag : public Object {
 public:
  Bag() : Object("bag") {}
  int value = 3;
};

// Made while no application is current, an object belongs to no registry: handles to
// it read as empty instead of asking a registry that does not exist.
TEST(UntrackedObjectTest, HandlesToAnObjectMadeWithoutAnApplicationReadEmpty) {
  ASSERT_EQ(Application::Current(), nullptr);
  Bag bag;
  EXPECT_EQ(bag.application(), nullptr);
  EXPECT_EQ(bag.GetInstanceID(), 0);
  const Ref<Bag> ref(&bag);
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(ref == &bag);
  const Ref<Object> widened = ref;
  EXPECT_EQ(widened.Get(), nullptr);
  EXPECT_EQ(Ref<Object>(&bag).Get(), nullptr);
  // Lifetime calls on it do nothing.
  Destroy(&bag);
  DestroyImmediate(&bag);
  DontDestroyOnLoad(&bag);
  EXPECT_EQ(bag.value, 3);

  // An application made afterwards does not adopt it.
  Application app;
  Application::Scope scope(app);
  EXPECT_FALSE(Ref<Bag>(&bag));
  Bag tracked;
  EXPECT_EQ(Ref<Bag>(&tracked).Get(), &tracked);
}

// ---- BroadcastMessage and SendMessage ----

class Listener : public Component {
 public:
  Listener(std::vector<std::string>& heard, std::string id, std::string takes = "Ping")
      : heard_(heard), id_(std::move(id)), takes_(std::move(takes)) {}
  bool HandleMessage(std::string_view method) override {
    if (method != takes_) return false;
    heard_.push_back(id_);
    if (onMessage) onMessage();
    return true;
  }
  std::function<void()> onMessage;

 private:
  std::vector<std::string>& heard_;
  std::string id_;
  std::string takes_;
};

// root (r1, r2 disabled, r3 for another message)
//   mid (m)
//     leaf (l)
//   off, inactive (o)
//     under (u), active itself
class MessageTest : public test::AppFixture {
 protected:
  MessageTest() {
    root = MakeObject("root", {"r1", "r2", "r3"});
    mid = MakeObject("mid", {"m"}, root);
    leaf = MakeObject("leaf", {"l"}, mid);
    off = MakeObject("off", {"o"}, root);
    under = MakeObject("under", {"u"}, off);
    Get(root, 1)->SetEnabled(false);  // messages reach disabled components too
    off->SetActive(false);
  }

  GameObject* MakeObject(const std::string& name, const std::vector<std::string>& ids,
                         GameObject* parent = nullptr) {
    GameObject* go = GameObject::Create(name);
    if (parent != nullptr) go->transform()->SetParent(parent->transform());
    for (const std::string& id : ids) go->AddComponent<Listener>(heard, id, id == "r3" ? "Other" : "Ping");
    return go;
  }
  static Listener* Get(GameObject* go, std::size_t index) { return go->GetComponents<Listener>().at(index); }
  std::vector<std::string> Take() { return std::exchange(heard, {}); }

  std::vector<std::string> heard;
  GameObject *root, *mid, *leaf, *off, *under;
};

TEST_F(MessageTest, BroadcastReachesTheActiveSubtreeAndSendOnlyTheObject) {
  struct Case {
    const char* name;
    std::function<void()> send;
    std::vector<std::string> heard;
  };
  const std::vector<Case> cases = {
      {"broadcast from the root", [&] { root->BroadcastMessage("Ping"); }, {"r1", "r2", "m", "l"}},
      {"broadcast from the middle", [&] { mid->BroadcastMessage("Ping"); }, {"m", "l"}},
      {"broadcast from an inactive object", [&] { off->BroadcastMessage("Ping"); }, {}},
      {"broadcast under an inactive parent", [&] { under->BroadcastMessage("Ping"); }, {}},
      {"another message", [&] { root->BroadcastMessage("Other"); }, {"r3"}},
      {"send to the root", [&] { root->SendMessage("Ping"); }, {"r1", "r2"}},
      {"send to a leaf", [&] { leaf->SendMessage("Ping"); }, {"l"}},
  };
  for (const Case& c : cases) {
    c.send();
    EXPECT_EQ(Take(), c.heard) << c.name;
  }
  off->SetActive(true);
  root->BroadcastMessage("Ping");
  EXPECT_EQ(Take(), (std::vector<std::string>{"r1", "r2", "m", "l", "o", "u"}));
}

TEST_F(MessageTest, ComponentsMarkedForDestructionNoLongerHear) {
  Destroy(Get(mid, 0));
  root->BroadcastMessage("Ping");
  EXPECT_EQ(Take(), (std::vector<std::string>{"r1", "r2", "l"}));
  Destroy(leaf);
  root->BroadcastMessage("Ping");
  EXPECT_EQ(Take(), (std::vector<std::string>{"r1", "r2"}));
  Tick();
  root->BroadcastMessage("Ping");
  EXPECT_EQ(Take(), (std::vector<std::string>{"r1", "r2"}));
}

// A handler may change what is being walked: components added to the object being
// walked, and objects destroyed at once, must neither crash the walk nor hear the
// message late.
TEST_F(MessageTest, AHandlerMayAddComponentsAndDestroyObjectsDuringTheWalk) {
  Get(root, 0)->onMessage = [&] {
    for (int i = 0; i < 20; ++i) root->AddComponent<Listener>(heard, "added");  // moves the list
  };
  Get(mid, 0)->onMessage = [&] { DestroyImmediate(leaf); };
  root->BroadcastMessage("Ping");
  EXPECT_EQ(Take(), (std::vector<std::string>{"r1", "r2", "m"}));
  EXPECT_EQ(root->GetComponents<Listener>().size(), 23u);

  Get(root, 0)->onMessage = [&] { DestroyImmediate(root); };
  root->SendMessage("Ping");
  EXPECT_EQ(Take(), (std::vector<std::string>{"r1"}));
  Tick();
  EXPECT_EQ(GameObject::Find("root"), nullptr);
  EXPECT_EQ(GameObject::Find("mid"), nullptr);
}

// ---- pooled objects ----

class Chime : public Component {
 public:
  int volume = 5;  // a value a user changes
  int awakes = 0;
  void Awake() override { ++awakes; }
  bool WantsFrameCallbacks() const override { return false; }
};

class Muffler : public Component {};

using PooledObjectTest = test::AppFixture;

TEST_F(PooledObjectTest, ADestroyedPooledObjectComesBackAsANewOneInTheSameStorage) {
  GameObject* holder = GameObject::Create("Holder");
  Chime* first = GameObject::CreatePooled<Chime>("Chime");
  first->volume = 9;
  first->gameObject()->SetLayer(3);
  first->transform()->SetParent(holder->transform());
  first->transform()->SetLocalPosition({1.0F, 2.0F, 3.0F});
  const Ref<GameObject> oldObject = first->gameObject();
  const Ref<Chime> oldChime = first;
  const std::int64_t oldId = first->GetInstanceID();

  Destroy(first->gameObject());
  Tick();
  EXPECT_FALSE(oldObject);
  EXPECT_FALSE(oldChime);
  EXPECT_TRUE(FindObjectsOfType<Chime>(true).empty()) << "a waiting object is out of every search";
  EXPECT_EQ(holder->transform()->childCount(), 0U);

  Chime* again = GameObject::CreatePooled<Chime>("Bell");
  EXPECT_EQ(again, first) << "the storage is reused";
  EXPECT_FALSE(oldChime) << "handles to the destroyed one stay empty";
  EXPECT_TRUE(Ref<Chime>(again));
  EXPECT_GT(again->GetInstanceID(), oldId);
  EXPECT_EQ(again->volume, 5) << "the component is built anew";
  EXPECT_EQ(again->awakes, 1);
  GameObject* go = again->gameObject();
  EXPECT_EQ(go->name(), "Bell");
  EXPECT_EQ(go->layer(), 0);
  EXPECT_TRUE(go->activeInHierarchy());
  EXPECT_EQ(go->transform()->parent(), nullptr);
  EXPECT_EQ(go->transform()->position(), glm::vec3(0.0F));
  EXPECT_EQ(go->components().size(), 2U);
  EXPECT_EQ(FindObjectsOfType<Chime>(), std::vector<Chime*>{again});

  EXPECT_NE(GameObject::CreatePooled<Chime>("Chime"), again) << "a live one is never handed out";
}

TEST_F(PooledObjectTest, AnObjectThatChangedShapeIsFreedNotKept) {
  // One gained a component, the other lost its own: neither comes back.
  const std::function<void(GameObject&)> changes[] = {
      [](GameObject& go) { go.AddComponent<Muffler>(); },
      [](GameObject& go) { DestroyImmediate(go.GetComponent<Chime>()); },
  };
  for (const auto& change : changes) {
    GameObject* go = GameObject::CreatePooled<Chime>("Chime")->gameObject();
    change(*go);
    Destroy(go);
    Tick();
    Chime* next = GameObject::CreatePooled<Chime>("Chime");
    EXPECT_EQ(next->gameObject()->components().size(), 2U);
    EXPECT_EQ(next->gameObject()->GetComponent<Muffler>(), nullptr);
    DestroyImmediate(next->gameObject());
  }
}

}  // namespace
}  // namespace tarn::engine
