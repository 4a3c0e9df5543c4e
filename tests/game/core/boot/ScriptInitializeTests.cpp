/*
 * Checks how MenuSceneInitializer collects the listed scripts and drives them frame by frame. The
 * recording scripts and the recording props manager append to one shared journal, so a single
 * comparison covers both which calls ran and in what order. BuildMenu creates the menu inside a
 * construction batch, the test then advances frames through the fixture, and the journal is
 * cleared where the calls of a later frame are to be seen alone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "game/core/boot/ScriptInitialize.h"
#include "game/ui/PropsManager.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using Journal = std::vector<std::string>;

// Hooks in through the base's ScriptStart and ScriptUpdate, so an entry here also shows that the
// base forwarded the interface call. The journal is a reference shared with the other recorders,
// which makes their relative order visible.
class NamedScript : public ScriptInitialize {
 public:
  NamedScript(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
  void ScriptStart() override { journal_.push_back("start " + name_); }
  void ScriptUpdate() override { journal_.push_back("tick " + name_); }

 private:
  Journal& journal_;
  std::string name_;
};

// Implements the interface directly, without the base's virtual pair.
class DirectScript : public engine::Component, public IScriptInitialeze {
 public:
  explicit DirectScript(Journal& journal) : journal_(journal) {}
  void Initialize() override { journal_.push_back("initialize direct"); }
  void Tick() override { journal_.push_back("tick direct"); }

 private:
  Journal& journal_;
};

class RecordingProps : public PropsManager {
 public:
  explicit RecordingProps(Journal& journal) : journal_(journal) {}
  void SpawnProps() override { journal_.push_back("props"); }

 private:
  Journal& journal_;
};

class ScriptInitializeTest : public test::AppFixture {
 protected:
  // Builds the menu in one batch, as a scene load does, so `scripts` is set before Awake.
  MenuSceneInitializer* BuildMenu(const std::vector<engine::Ref<ScriptInitialize>>& scripts, bool withProps) {
    auto& world = app().world();
    world.BeginConstruction();
    auto* menu = engine::GameObject::Create("MenuSceneInitializer")->AddComponent<MenuSceneInitializer>();
    menu->scripts = scripts;
    // Without props the reference stays unset, and the expected journals of those tests hold no
    // "props" entry.
    if (withProps)
      menu->propsManager = engine::GameObject::Create("Props")->AddComponent<RecordingProps>(journal);
    // Awake sees whatever was assigned by now, so both the list and the props reference have to be
    // filled in above this call.
    world.EndConstruction();
    return menu;
  }
  NamedScript* Script(const std::string& name) {
    return engine::GameObject::Create(name)->AddComponent<NamedScript>(journal, name);
  }

  Journal journal;
};

TEST_F(ScriptInitializeTest, StartsOnTheFirstFrameInListOrderThenTicksEveryFrame) {
  auto* b = Script("b");
  auto* a = Script("a");
  // The null entry is dropped: three listed entries give two collected ones. The names run against
  // the alphabet, so sorting by name would change the journal.
  MenuSceneInitializer* menu = BuildMenu({b, nullptr, a}, true);
  EXPECT_TRUE(menu->isInitialized);
  EXPECT_EQ(menu->initialeze.size(), 2u);
  EXPECT_TRUE(journal.empty());  // nothing runs at creation

  Tick();
  // One frame covers the whole sequence: all starts, then the props, then the first tick of both
  // scripts. The second frame adds ticks and no further start.
  EXPECT_EQ(journal, (Journal{"start b", "start a", "props", "tick b", "tick a"}));
  journal.clear();
  Tick();
  EXPECT_EQ(journal, (Journal{"tick b", "tick a"}));
}

TEST_F(ScriptInitializeTest, RunsTheFirstInitialisableComponentOfTheListedObject) {
  auto* object = engine::GameObject::Create("Shared");
  object->AddComponent<DirectScript>(journal);
  auto* listed = object->AddComponent<NamedScript>(journal, "listed");
  // Listing a component really names its object. The lookup takes the first component with the
  // interface, here the DirectScript added earlier, so "listed" itself neither starts nor ticks.
  BuildMenu({listed}, false);
  Tick();
  EXPECT_EQ(journal, (Journal{"initialize direct", "tick direct"}));
}

TEST_F(ScriptInitializeTest, AnEmptyListRunsNothingButStillSpawnsProps) {
  MenuSceneInitializer* menu = BuildMenu({}, true);
  // The flag stays false when nothing was collected, yet the props still spawn, once over three
  // frames.
  EXPECT_FALSE(menu->isInitialized);
  Frames(3);
  EXPECT_EQ(journal, Journal{"props"});
}

TEST_F(ScriptInitializeTest, ADestroyedScriptIsSkipped) {
  auto* a = Script("a");
  auto* b = Script("b");
  BuildMenu({a, b}, false);
  Tick();
  // The script was already collected and started, so this leaves a dead entry in the menu's
  // collection that the next tick has to pass over without stopping before "b".
  engine::DestroyImmediate(a->gameObject());
  journal.clear();
  Tick();
  EXPECT_EQ(journal, Journal{"tick b"});
}

TEST_F(ScriptInitializeTest, CollectsOnlyOnce) {
  auto* a = Script("a");
  MenuSceneInitializer* menu = BuildMenu({a}, false);
  // Awake has already run when the batch ended. Calling it again must not append the same script,
  // or it would tick twice per frame: the size stays 1, not 2.
  menu->Awake();
  EXPECT_EQ(menu->initialeze.size(), 1u);
}

}  // namespace
}  // namespace tarn
