/*
 * Exercises MultiObjectPool, which keeps one pool per template, together with the plain
 * ObjectPool. The fixture builds two templates whose instances carry a Marker stamped with the
 * template's name, so a test can tell where an element came from. Get hands an element out and
 * records it, and Release needs that record to accept it back. The tests then pin reuse order, the
 * size limit, clearing, the scoped form and the exceptions raised for unknown templates, unknown
 * elements and bad constructor arguments.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "game/core/data/MultiObjectPool.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::GameObject;
using engine::Template;

// Remembers which template built it.
class Marker : public engine::Component {
 public:
  std::string origin;
};

// The lambda captures the name by value, so the template can still build after the argument is
// gone. The Wheel child is there so that a child count of 1 tells a full copy from a bare root.
Template MakeTemplate(const std::string& name) {
  return Template{name, [name] {
                    GameObject* root = GameObject::Create(name);
                    root->AddComponent<Marker>()->origin = name;
                    GameObject::Create("Wheel")->transform()->SetParent(root->transform(), false);
                    return root;
                  }};
}

class TemplatePoolTest : public test::AppFixture {
 protected:
  Template red = MakeTemplate("Red");
  Template blue = MakeTemplate("Blue");
  std::vector<const Template*> both{&red, &blue};
};

TEST_F(TemplatePoolTest, HandsOutTheAskedTemplateAndTakesItBackIntoItsPool) {
  MultiObjectPool<Marker> pool(both);
  Marker* first = pool.Get(&red);
  Marker* other = pool.Get(&blue);
  EXPECT_EQ(first->origin, "Red");
  EXPECT_EQ(other->origin, "Blue");
  EXPECT_EQ(first->transform()->childCount(), 1u) << "a full copy of the template";
  EXPECT_EQ(pool.ActiveCount(), 2u);

  pool.Release(first);
  EXPECT_EQ(pool.FindPool(&red)->CountInactive(), 1);
  EXPECT_EQ(pool.FindPool(&blue)->CountInactive(), 0);
  EXPECT_EQ(pool.Get(&red), first) << "the released instance comes back";
  // The Get just above emptied Red's pool again, so this one has to build a second instance.
  // CountAll then reads 2 with both handed out.
  EXPECT_NE(pool.Get(&red), first) << "none waiting: a new one";
  EXPECT_EQ(pool.FindPool(&red)->CountAll(), 2);
}

TEST_F(TemplatePoolTest, ActionsRunAndTheLatestReleasedComesFirst) {
  std::vector<std::string> calls;
  // Returns an action that shares the call list but keeps its own label. Element 1 of Red logs
  // "get:Red1": label, colon, origin, then the name.
  auto record = [&](const char* what) {
    return [&calls, what](Marker* m) { calls.push_back(std::string(what) + ":" + m->origin + m->name()); };
  };
  int created = 0;
  MultiObjectPool<Marker> pool(
      both,
      [&](const Template* source) {
        GameObject* go = GameObject::Create(std::to_string(++created));
        auto* marker = go->AddComponent<Marker>();
        marker->origin = source->path;
        marker->SetName(std::to_string(created));
        return marker;
      },
      record("get"), record("release"), record("destroy"), true, 10, 2);
  Marker* a = pool.Get(&red);
  Marker* b = pool.Get(&red);
  Marker* c = pool.Get(&red);
  pool.Release(a);
  pool.Release(b);
  pool.Release(c);  // the pool already holds its maximum of two
  EXPECT_EQ(pool.Get(&red), b);
  // The release action runs for c before the full pool destroys it, hence release:Red3 ahead of
  // destroy:Red3. b was the last one kept, so it is the next out.
  EXPECT_EQ(calls, (std::vector<std::string>{"get:Red1", "get:Red2", "get:Red3", "release:Red1",
                                             "release:Red2", "release:Red3", "destroy:Red3", "get:Red2"}));
  // Three were created and one destroyed, which leaves b in use and a waiting.
  EXPECT_EQ(pool.FindPool(&red)->CountAll(), 2);
}

TEST_F(TemplatePoolTest, ClearReleasesEverythingHandedOutThenEmptiesThePools) {
  int destroyed = 0;
  MultiObjectPool<Marker> pool(both, {}, {}, {}, [&](Marker*) { ++destroyed; });
  pool.Get(&red);
  pool.Get(&red);
  pool.Get(&blue);
  const ObjectPool<Marker>* redPool = pool.FindPool(&red);
  ASSERT_NE(redPool, nullptr);
  // None of the three was released by the test, so a count of 3 shows that Clear takes back the
  // elements still in use before it destroys them.
  pool.Clear();
  EXPECT_EQ(destroyed, 3) << "each pooled element goes through the destroy action";
  EXPECT_EQ(pool.ActiveCount(), 0u);
  EXPECT_EQ(pool.TemplateCount(), 0u);
  EXPECT_THROW(pool.Get(&red), std::out_of_range) << "no pools are left";
  pool.Dispose();  // nothing left: no effect
}

TEST_F(TemplatePoolTest, MisuseFails) {
  Template stranger = MakeTemplate("Stranger");
  MultiObjectPool<Marker> pool(both);
  EXPECT_THROW(pool.Get(&stranger), std::out_of_range);
  Marker* element = pool.Get(&red);
  pool.Release(element);
  EXPECT_THROW(pool.Release(element), std::out_of_range) << "the first release forgot it";
  // Built outside the pool, so there is no record of handing it out and Release has no pool to
  // return it to.
  Marker* loose = GameObject::Create("Loose")->AddComponent<Marker>();
  EXPECT_THROW(pool.Release(loose), std::out_of_range);
}

TEST_F(TemplatePoolTest, BadArgumentsAreRefusedAtConstruction) {
  // Caught by hand because EXPECT_THROW could not look at the parameter name and the message. FAIL
  // returns from the test if the constructor accepts the argument.
  try {
    MultiObjectPool<Marker> pool(both, {}, {}, {}, {}, true, 10, 0);
    FAIL() << "no error";
  } catch (const ArgumentException& e) {
    EXPECT_EQ(e.ParamName(), "maxSize");
    EXPECT_STREQ(e.what(), "Max Size must be greater than 0 (Parameter 'maxSize')");
  }
  const std::vector<const Template*> none;
  // An empty list and a null list must give the same error. The cast gives both entries one type,
  // without which the braced list would not compile.
  for (const std::vector<const Template*>* list :
       {&none, static_cast<const std::vector<const Template*>*>(nullptr)}) {
    try {
      MultiObjectPool<Marker> pool(list);
      FAIL() << "no error";
    } catch (const ArgumentException& e) {
      EXPECT_EQ(e.ParamName(), "templates");
    }
  }
}

TEST_F(TemplatePoolTest, ATemplateListedTwiceKeepsItsLastPool) {
  MultiObjectPool<Marker> pool(std::vector<const Template*>{&red, &red, &blue});
  EXPECT_EQ(pool.TemplateCount(), 2u);
  EXPECT_EQ(pool.Get(&red)->origin, "Red");
}

TEST_F(TemplatePoolTest, TheScopedFormReleasesStraightIntoTheTemplatesPool) {
  MultiObjectPool<Marker> pool(both);
  Marker* element = nullptr;
  {
    // The element comes back through the second argument, while the named scope object holds it
    // until the block ends.
    auto scope = pool.Get(&blue, element);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(pool.FindPool(&blue)->CountActive(), 1);
  }
  EXPECT_EQ(pool.FindPool(&blue)->CountInactive(), 1);
  // The scope returns the element to Blue's own pool without passing through
  // MultiObjectPool::Release, so the outer record is not cleared and the two counts differ.
  EXPECT_EQ(pool.ActiveCount(), 1u) << "still recorded as handed out";
}

TEST_F(TemplatePoolTest, ThePoolRefusesAnElementItAlreadyHolds) {
  ObjectPool<Marker> pool([] { return GameObject::Create("P")->AddComponent<Marker>(); });
  Marker* element = pool.Get();
  pool.Release(element);
  EXPECT_THROW(pool.Release(element), std::logic_error);
  EXPECT_EQ(pool.CountInactive(), 1);

  ObjectPool<Marker> unchecked([] { return GameObject::Create("U")->AddComponent<Marker>(); }, {}, {}, {},
                               false);
  Marker* twice = unchecked.Get();
  unchecked.Release(twice);
  unchecked.Release(twice);
  EXPECT_EQ(unchecked.CountInactive(), 2) << "without the check it is taken twice";
}

// Whole objects can be pooled as well as components.
TEST_F(TemplatePoolTest, ObjectsArePooledWhole) {
  MultiObjectPool<GameObject> pool(both);
  GameObject* go = pool.Get(&blue);
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->GetComponent<Marker>()->origin, "Blue");
}

}  // namespace
}  // namespace tarn
