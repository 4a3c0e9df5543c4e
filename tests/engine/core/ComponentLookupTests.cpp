// Components looked up by their class's number answer as dynamic_cast does.

#include <gtest/gtest.h>

#include <typeinfo>

#include "engine/core/Object.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

class IFirst {
 public:
  virtual ~IFirst() = default;
};
class ISecond {
 public:
  virtual ~ISecond() = default;
  int tag = 7;
};
class Plain : public Component {};
class Base : public Component {};
class Derived final : public Base, public IFirst, public ISecond {};
// The interface first, so the component part is not at the object's start.
class Front final : public ISecond, public Component {};

class ComponentLookupTest : public test::AppFixture {};

template <class T>
void ExpectAsDynamicCast(Component& c) {
  EXPECT_EQ(ComponentAs<T>(c), dynamic_cast<T*>(&c)) << typeid(T).name() << " of " << typeid(c).name();
  const Component& constant = c;
  EXPECT_EQ(ComponentAs<T>(constant), dynamic_cast<const T*>(&constant));
}

TEST_F(ComponentLookupTest, FinalClassesBasesAndInterfacesAnswerAsDynamicCast) {
  GameObject* go = GameObject::Create("probe");
  go->AddComponent<Plain>();
  go->AddComponent<Derived>();
  go->AddComponent<Front>();
  GameObject* other = GameObject::Create("other");
  other->AddComponent<Front>();
  // The first round learns each class's answer, the second and the other object read it.
  for (int round = 0; round < 2; ++round) {
    for (GameObject* object : {go, other}) {
      for (const auto& c : object->components()) {
        ExpectAsDynamicCast<Transform>(*c);
        ExpectAsDynamicCast<Plain>(*c);
        ExpectAsDynamicCast<Base>(*c);
        ExpectAsDynamicCast<Derived>(*c);
        ExpectAsDynamicCast<Front>(*c);
        ExpectAsDynamicCast<IFirst>(*c);
        ExpectAsDynamicCast<ISecond>(*c);
        ExpectAsDynamicCast<Component>(*c);
      }
    }
  }
  ASSERT_NE(other->GetComponent<ISecond>(), nullptr);
  EXPECT_EQ(other->GetComponent<ISecond>()->tag, 7);
  EXPECT_EQ(go->GetComponent<ISecond>(), static_cast<ISecond*>(go->GetComponent<Derived>()));
  EXPECT_EQ(go->GetComponents<ISecond>().size(), 2u);
  EXPECT_EQ(go->GetComponents<Base>().size(), 1u);
  EXPECT_EQ(go->GetComponent<Transform>(), go->transform());
}

}  // namespace
}  // namespace tarn::engine
