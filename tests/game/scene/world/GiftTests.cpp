// Gift boxes and the hats they leave: a box bursts once for its tag and leaves its item
// at a fixed height, a car mounts a hat on its place of that kind, a second hat cycles
// the worn one's colour, and only the local player's car sounds and lifts the camera.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/scene/world/Gift.h"
#include "game/scene/world/GiftOn.h"
#include "game/scene/world/GiftTemplates.h"
#include "game/scene/world/PickItem.h"
#include "game/vehicle/CarRoot.h"
#include "platform/multiplayer/Client.h"
#include "platform/multiplayer/NetworkView.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::GameObject;

// Handlers are called directly, so no physics step is needed; sounds are found as objects named
// after their clip under the main camera, which the constructor must therefore make before
// anything is touched.
class GiftTest : public test::AppFixture {
 protected:
  GiftTest() {
    GiftTemplates::RegisterTemplates();
    camera = GameObject::Create("Main Camera");
    camera->SetTag(engine::Camera::kMainCameraTag);
    camera->AddComponent<engine::Camera>();
  }

  PickItem* Hat(glm::vec3 at = glm::vec3(0.0f, 1.0f, 0.0f)) {
    GameObject* made = engine::Instantiate(*engine::Resources::LoadTemplate(GiftTemplates::SantaHatPath));
    made->transform()->SetPosition(at);
    return made->GetComponent<PickItem>();
  }
  // A car with the gameplay cars' roof place; a remote one has a view another player owns.
  GiftOn* Car(bool local) {
    GameObject* car = GameObject::Create(local ? "LocalCar" : "RemoteCar");
    // The view is bound before the root and the gift places are added, so that it is already there
    // for them. A local car has no view at all.
    if (!local) car->AddComponent<platform::mp::NetworkView>()->Bind(client, 2001, 2, false);
    auto* root = car->AddComponent<CarRoot>();
    GiftTemplates::AddTo(*car, root, 1.4f);
    return car->GetComponent<GiftOn>();
  }
  static void Touch(GiftOn& car, PickItem& item) {
    car.OnTriggerEnter(*item.GetComponent<engine::Collider>());
  }
  // The index is used unchecked, so it must name a material the hat has.
  static engine::Color ColourOf(PickItem& item) {
    return item._renderer->materials()[static_cast<std::size_t>(item._mainMaterialIndex)]->GetColor(
        PickItem::ColorProperty);
  }
  // Sounds made on the main camera, by clip name.
  std::size_t Sounds(const std::string& name) const {
    std::size_t count = 0;
    for (engine::Transform* t : camera->GetComponentsInChildren<engine::Transform>(true))
      if (t->gameObject()->name() == name) ++count;
    return count;
  }

  platform::mp::Client client;
  GameObject* camera = nullptr;
};

// Four more hats follow the worn one, one more than there are colours, so the index is seen to
// pass 2, return to 0 and go on: 1, 2, 0, 1.
TEST_F(GiftTest, ASecondHatCyclesTheWornHatsColourThroughItsThreeColours) {
  GiftOn* car = Car(true);
  PickItem* worn = Hat();
  ASSERT_EQ(worn->colors.size(), 3u);
  ASSERT_EQ(worn->gameObject()->tag(), "Gift");
  Touch(*car, *worn);
  const GiftPlace& roof = car->giftPlaces.at(0);
  EXPECT_TRUE(roof.isOn);
  EXPECT_EQ(roof.Item.Get(), worn);
  EXPECT_EQ(worn->transform()->parent(), roof.ItemPosition.Get());
  EXPECT_EQ(worn->transform()->localPosition(), glm::vec3(0.0f));
  EXPECT_FALSE(worn->GetComponent<engine::Collider>()->enabled());
  EXPECT_EQ(Sounds("SantaHatOn"), 1u);

  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    // A Ref reads as null once its object is destroyed, where a plain pointer would dangle; the
    // frame below carries the destruction out.
    const engine::Ref<PickItem> next = Hat();
    Touch(*car, *next.Get());
    Tick();
    EXPECT_EQ(next.Get(), nullptr) << "the new hat goes";
    seen.push_back(worn->_index);
    EXPECT_EQ(ColourOf(*worn), worn->colors[static_cast<std::size_t>(worn->_index)]);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
  EXPECT_EQ(roof.Item.Get(), worn) << "the first hat stays worn";
}

TEST_F(GiftTest, ARemoteCarMountsAHatSilentlyAndACarWithoutAPlaceLeavesItHanging) {
  GiftOn* remote = Car(false);
  PickItem* hat = Hat();
  Touch(*remote, *hat);
  EXPECT_TRUE(remote->giftPlaces.at(0).isOn);
  EXPECT_EQ(Sounds("SantaHatOn"), 0u) << "a remote car makes no sound";
  EXPECT_FLOAT_EQ(remote->_carRoot->_additionaCameraHeightOffset, 0.0f);

  GiftOn* bare = Car(true);
  bare->giftPlaces.clear();
  PickItem* hanging = Hat({3.0f, 1.0f, 0.0f});
  Touch(*bare, *hanging);
  EXPECT_EQ(bare->Item.Get(), hanging);
  EXPECT_EQ(hanging->transform()->parent(), nullptr);
  EXPECT_FALSE(hanging->GetComponent<engine::Collider>()->enabled()) << "no longer collectable";
  // The call bypasses physics, which would not report a disabled collider, so the handler itself
  // has to look at enabled().
  Touch(*Car(true), *hanging);
  EXPECT_EQ(hanging->transform()->parent(), nullptr) << "a disabled trigger counts no more";
}

// Index 1 is a real material of the hat and 2 is one past the last, so the rows cover an empty
// colour list and an index too high and too low. Each keeps the colour and logs its own warning
// once.
TEST_F(GiftTest, AnItemWithoutColoursOrWithABadMaterialKeepsItsColour) {
  PickItem* hat = Hat();
  const engine::Color before = ColourOf(*hat);
  struct Case {
    std::vector<engine::Color> colors;
    int material;
    const char* warning;
  };
  for (const Case& c : std::vector<Case>{
           {{}, 1, "[PickItem] 'SantaHat' has no colours: it keeps its colour"},
           {{engine::Color(0, 0, 0, 1), engine::Color(1, 1, 1, 1)},
            2,
            "[PickItem] 'SantaHat' has no material 2: it keeps its colour"},
           {{engine::Color(0, 0, 0, 1)}, -1, "[PickItem] 'SantaHat' has no material -1: it keeps its colour"},
       }) {
    hat->colors = c.colors;
    hat->_mainMaterialIndex = c.material;
    hat->ChangeColor();
    EXPECT_EQ(log().Count(c.warning), 1u) << c.warning;
    // Back to the real material, which ColourOf needs to read the colour.
    hat->_mainMaterialIndex = 1;
    EXPECT_EQ(ColourOf(*hat), before);
  }
}

class GiftBoxTest : public GiftTest {
 protected:
  Gift* Box(glm::vec3 at) {
    GameObject* made = engine::Instantiate(*engine::Resources::LoadTemplate(GiftTemplates::GiftBoxPath));
    made->transform()->SetPosition(at);
    return made->GetComponent<Gift>();
  }
  // Each hit comes from a new object with the given tag, and the collision carries no rigidbody.
  static void Hit(Gift& box, const char* tag) {
    GameObject* other = GameObject::Create("Other");
    other->SetTag(tag);
    engine::Collision collision;
    collision.SetOther(other->AddComponent<engine::BoxCollider>(), nullptr);
    box.OnCollisionEnter(collision);
  }
  // The templates registered by the fixture are not among these, as the empty list before the
  // burst shows.
  static std::vector<PickItem*> Hats() { return engine::FindObjectsOfType<PickItem>(); }
};

// A burst has two halves: the hit turns the collider off at once, and the rest, the hat, the
// hidden meshes and the sound, is found after the frame. The hat takes x and z from the box but a
// fixed height, 1.0 for a box at 0.4.
TEST_F(GiftBoxTest, OnlyItsTagBurstsABoxWhichLeavesItsHatAtItsHeightOnce) {
  Gift* box = Box({8.5f, 0.4f, 40.0f});
  Hit(*box, "Traffic");
  Tick();
  EXPECT_FALSE(box->IsBurst());
  EXPECT_TRUE(box->_collider->enabled());

  Hit(*box, "Player");
  EXPECT_FALSE(box->_collider->enabled()) << "off at once";
  EXPECT_TRUE(Hats().empty()) << "the item comes at the frame's end";
  Tick();
  ASSERT_TRUE(box->IsBurst());
  ASSERT_EQ(Hats().size(), 1u);
  EXPECT_EQ(Hats()[0]->transform()->position(), glm::vec3(8.5f, 1.0f, 40.0f));
  for (const auto& mesh : box->_meshes) EXPECT_FALSE(mesh->enabled());
  EXPECT_EQ(Sounds("GiftBurst"), 1u);
  Hit(*box, "Player");
  Tick();
  EXPECT_EQ(Hats().size(), 1u);
}

// The camera stands at the origin, so 450 m is out of hearing and 10 m is not.
TEST_F(GiftBoxTest, AFarBoxBurstsSilentlyAndADisabledOneNeverFinishes) {
  Gift* far = Box({0.0f, 0.4f, 450.0f});
  Hit(*far, "Player");
  Tick();
  EXPECT_EQ(Hats().size(), 1u);
  EXPECT_EQ(Sounds("GiftBurst"), 0u);

  Gift* stopped = Box({0.0f, 0.4f, 10.0f});
  Hit(*stopped, "Player");
  // Disabled between the hit and the frame's end, the box never gets to its second half: the
  // collider stays off, but the meshes stay visible and no hat appears.
  stopped->SetEnabled(false);
  Tick();
  EXPECT_FALSE(stopped->IsBurst());
  EXPECT_EQ(Hats().size(), 1u) << "no item from the stopped box";
  EXPECT_FALSE(stopped->_collider->enabled());
  for (const auto& mesh : stopped->_meshes) EXPECT_TRUE(mesh->enabled());
}

}  // namespace
}  // namespace tarn
