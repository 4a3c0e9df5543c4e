/*
 * Instantiates networked objects through the game's default pool in an offline room and checks how
 * view ids are handed out and how templates are cached. One template has no view and the other has
 * one on a child, so the hook that runs on instantiation must add views in one case and use the
 * authored one in the other. SetUp registers and allows both templates before joining, since the
 * tests instantiate as soon as they are in the room.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "game/network/NetworkSetup.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/NetworkView.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

namespace mp = platform::mp;

constexpr const char* kPlain = "Net/Plain";
constexpr const char* kAuthored = "Net/Authored";  // carries a view on a child

// One player in an offline room whose client uses the game's default pool.
class NetworkPoolTest : public test::AppFixture {
 protected:
  void SetUp() override {
    engine::SceneManager::RegisterScene(0, "S0", [] {});
    engine::SceneManager::LoadScene(0);
    engine::Resources::RegisterTemplate(kPlain, [] { return engine::GameObject::Create("Plain"); });
    engine::Resources::RegisterTemplate(kAuthored, [this] {
      engine::GameObject* root = engine::GameObject::Create("Authored");
      engine::GameObject* child = engine::GameObject::Create("Body");
      child->transform()->SetParent(root->transform(), false);
      // Keeps the view of the latest build, so a test can tell it from views added afterwards. It
      // stays null when the plain template is built, provided it was reset before.
      authored = child->AddComponent<mp::NetworkView>();
      return root;
    });
    NetworkSetup::Apply();
    for (const char* path : {kPlain, kAuthored}) NetworkSetup::AddAllowedTemplate(path);
    mp::Network::SetOfflineMode(true);
    mp::Network::JoinRandomRoom();
    Tick();
    ASSERT_TRUE(mp::Network::InRoom());
  }

  static std::vector<mp::NetworkView*> Views(engine::GameObject* go) {
    return go->GetComponentsInChildren<mp::NetworkView>(true);
  }

  mp::NetworkView* authored = nullptr;
};

TEST_F(NetworkPoolTest, EveryViewIdOfAnInstantiatedObjectIsBoundOnceAuthoredViewsFirst) {
  struct Case {
    const char* path;
    int viewCount;
    std::size_t added;  // views the hook adds to the root
  };
  // The hook adds what the template lacks: two ids for the authored template need one more view on
  // the root, while two for the plain one need both.
  for (const Case c :
       {Case{kPlain, 1, 1}, Case{kPlain, 2, 2}, Case{kAuthored, 1, 0}, Case{kAuthored, 2, 1}}) {
    SCOPED_TRACE(std::string(c.path) + " with " + std::to_string(c.viewCount) + " views");
    authored = nullptr;
    engine::GameObject* go =
        mp::Network::client().Instantiate(c.path, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), 0, c.viewCount);
    ASSERT_NE(go, nullptr);
    const std::vector<mp::NetworkView*> views = Views(go);
    ASSERT_EQ(views.size(), static_cast<std::size_t>(c.viewCount));
    // GetComponents looks at the root alone, while Views includes children. The authored view sits
    // on a child, so this counts just the added ones.
    EXPECT_EQ(go->GetComponents<mp::NetworkView>().size(), c.added);
    // The lowest id is searched for, because the order of views in the hierarchy need not follow
    // the ids: an added view on the root can be listed before the child's.
    int firstId = views.front()->ViewID();
    for (const mp::NetworkView* view : views) firstId = std::min(firstId, view->ViewID());
    if (authored != nullptr) {
      EXPECT_EQ(authored->ViewID(), firstId) << "the template's own view takes the first id";
    }
    for (std::size_t i = 0; i < views.size(); ++i) {
      EXPECT_NE(views[i]->ViewID(), 0);
      EXPECT_NE(mp::Network::FindView(views[i]->ViewID()), nullptr);
      EXPECT_TRUE(views[i]->IsMine());
      EXPECT_EQ(views[i]->OwnerActorNr(), mp::Network::LocalPlayer().actorNumber);
      // Comparing neighbours covers every pair as long as a case has at most two views.
      if (i > 0) {
        EXPECT_NE(views[i]->ViewID(), views[i - 1]->ViewID());
      }
    }
  }
}

TEST_F(NetworkPoolTest, ThePoolLoadsATemplateOnceAndKeepsIt) {
  auto* cache = NetworkSetup::DefaultPoolCache();
  ASSERT_NE(cache, nullptr);
  // Registering and allowing a template does not load it; the first instantiation does.
  EXPECT_EQ(cache->count(kPlain), 0u);
  mp::Network::client().Instantiate(kPlain, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
  ASSERT_EQ(cache->count(kPlain), 1u);
  EXPECT_EQ(cache->at(kPlain), engine::Resources::LoadTemplate(kPlain));
  // A template registered again is the same object: the cached pointer builds the new one.
  engine::Resources::RegisterTemplate(kPlain, [] { return engine::GameObject::Create("Plain 2"); });
  // The new name shows that the cache keeps the template and not an object built from it.
  engine::GameObject* again =
      mp::Network::client().Instantiate(kPlain, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->name(), "Plain 2");
}

}  // namespace
}  // namespace tarn
