/*
 * Checks which templates and scenes other players may make this client create or load, first as
 * plain sets and then through an offline room. The second test registers its scenes and the car
 * template, installs the setup and starts the app before it joins, and then asks for both listed
 * and unlisted things.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "game/network/NetworkSetup.h"
#include "game/player/cars/CarData.h"
#include "platform/multiplayer/Network.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

namespace mp = platform::mp;

class NetworkSetupTest : public test::AppFixture {};

TEST_F(NetworkSetupTest, TheAuthoredCatalogueAndMapsAreWhatPeersMayAskFor) {
  const std::set<std::string> templates = NetworkSetup::AllowedTemplates();
  const auto catalogue = CarData::Load();
  ASSERT_NE(catalogue, nullptr);
  // The paths form a set, so equal sizes also mean that no two cars share a template.
  EXPECT_EQ(templates.size(), catalogue->AllCars().size());
  EXPECT_TRUE(templates.count("Cars/Rio/[Rio]"));

  // The authored maps' scenes and the main menu; never the boot or intro scene.
  const std::set<int> scenes = NetworkSetup::AllowedScenes();
  EXPECT_TRUE(scenes.count(2));
  EXPECT_TRUE(scenes.count(3));
  EXPECT_FALSE(scenes.count(0));
  EXPECT_FALSE(scenes.count(1));
}

TEST_F(NetworkSetupTest, AfterStartTheClientInstantiatesCatalogueCarsAndLoadsOnlyRoomScenes) {
  // Scene 1 is registered too, so its refusal below comes from the list of room scenes and not
  // from a missing scene.
  for (int i = 0; i < 4; ++i) engine::SceneManager::RegisterScene(i, "S" + std::to_string(i), [] {});
  engine::Resources::RegisterTemplate("Cars/Rio/[Rio]", [] { return engine::GameObject::Create("Rio"); });
  NetworkSetup::Install(app());
  app().Start(0);

  mp::Network::SetOfflineMode(true);
  mp::Network::JoinRandomRoom();
  Tick();
  ASSERT_TRUE(mp::Network::InRoom());

  engine::GameObject* car =
      mp::Network::Instantiate("Cars/Rio/[Rio]", {1.0F, 2.0F, 3.0F}, glm::quat(1, 0, 0, 0));
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->transform()->position(), glm::vec3(1.0F, 2.0F, 3.0F));
  EXPECT_EQ(mp::Network::Instantiate("Cars/Stranger", {}, glm::quat(1, 0, 0, 0)), nullptr);

  EXPECT_FALSE(mp::Network::LoadLevel(1));
  EXPECT_TRUE(mp::Network::LoadLevel(3));
  // The load is available as soon as LoadLevel accepts it. The frames after this carry it through,
  // and it can still be asked for once it is done.
  ASSERT_NE(NetworkSetup::CurrentNetworkLoad(), nullptr);
  Frames(10);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex(), 3);
  EXPECT_TRUE(NetworkSetup::CurrentNetworkLoad()->isDone());
}

}  // namespace
}  // namespace tarn
