/*
 * Checks which cars get a floating name plate and what the plate shows. The first test spawns cars
 * in one scene and varies the online flag and the owner of the car. The second joins two games to
 * one room, so that each sees the other's car as a remote one. Both tests read the plate through
 * nicknameText, which stays null on a car that has none.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/DrivingScene.h"
#include "../support/RunScene.h"
#include "engine/camera/Camera.h"
#include "engine/ui/Text.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/scene/world/PlayerNikname.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/NetworkView.h"

namespace tarn {
namespace {

namespace mp = platform::mp;

class NamePlateTest : public test::DrivingSceneTest {};

TEST_F(NamePlateTest, OnlyAnotherPlayersCarInOnlinePlayGetsAPlate) {
  struct Case {
    bool online;
    test::CarOwner owner;
    bool plate;
  };
  // A plate needs both online play and a remote owner. The last three rows each break one of these
  // conditions.
  const std::vector<Case> cases{{true, test::CarOwner::Remote, true},
                                {true, test::CarOwner::Local, false},
                                {true, test::CarOwner::NoView, false},
                                {false, test::CarOwner::Remote, false}};
  // Raised by 10 before each spawn, so the cars stand at x = 10, 20, 30 and 40.
  float x = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.online ? "online " : "offline ") + std::to_string(static_cast<int>(c.owner)));
    // Set before SpawnCar, so that the car already comes up under the mode of its row.
    AdditionalParamsService::SetItsOnline(c.online);
    CarParts car = SpawnCar({x += 10.0f, 0.6f, 0.0f}, c.owner);
    auto* nickname = car.root->GetComponent<PlayerNikname>();
    ASSERT_NE(nickname, nullptr) << "every gameplay car carries the component";
    EXPECT_EQ(nickname->nicknameText.Get() != nullptr, c.plate);
    // Other world texts ride on the car too (the score pop-ups): count the plates only.
    int plates = 0;
    // Without a plate Get() is null and matches no child text, so the count stays 0.
    for (auto* text : car.root->GetComponentsInChildren<engine::ui::WorldText>(true))
      if (text == nickname->nicknameText.Get()) ++plates;
    EXPECT_EQ(plates, c.plate ? 1 : 0);
  }
  Step(3);  // a plate whose player is not in any room reads empty, and nothing faults
}

// Two games online: Ann's game shows Bo's plate with exactly what Bo typed, markup
// included, turned towards Ann's camera; Bo's own car carries none.
TEST(NamePlateRoomTest, APlateShowsTheControllingPlayersNameAsTypedAndFacesTheCamera) {
  const std::string typed = "<b>Bo</b>";
  test::RoadRoom room({"Ann", typed}, [](std::size_t) { AdditionalParamsService::SetItsOnline(true); });
  ASSERT_TRUE(room.Join(0));
  ASSERT_TRUE(room.Join(1));
  for (std::size_t i = 0; i < 2; ++i) {
    room.Do(i, [i] {
      // Game 0 places its car at (0, 0.6, 50) and game 1 at (4, 0.6, 80), clear of each other.
      const glm::vec3 at{4.0f * static_cast<float>(i), 0.6f, 50.0f + 30.0f * static_cast<float>(i)};
      return mp::Network::Instantiate("Cars/Rio/[Rio]", at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    });
  }
  // Collects the components of game i that hold a plate. Those with a null text must be skipped,
  // because a player's own car carries the component too.
  auto plates = [&](std::size_t i) {
    return room.Do(i, [] {
      std::vector<PlayerNikname*> made;
      for (PlayerNikname* nickname : engine::FindObjectsOfType<PlayerNikname>())
        if (nickname->nicknameText) made.push_back(nickname);
      return made;
    });
  };
  // The other player's car has to arrive over the network first, so the games run until each has
  // exactly one plate. This wait also makes the later calls to front() valid.
  ASSERT_TRUE(room.games.StepUntil([&] { return plates(0).size() == 1 && plates(1).size() == 1; }));
  room.Do(0, [&] {
    engine::GameObject* cam = engine::GameObject::Create("Camera");
    cam->SetTag(engine::Camera::kMainCameraTag);
    cam->AddComponent<engine::Camera>();
    cam->transform()->SetPosition({40.0f, 30.0f, -60.0f});
    return 0;
  });
  // The camera is newly made, so the plate needs some steps to turn towards it.
  for (int i = 0; i < 3; ++i) room.games.Step();

  room.Do(0, [&] {
    PlayerNikname* bo = plates(0).front();
    EXPECT_FALSE(bo->currentView->IsMine());
    engine::ui::WorldText* text = bo->nicknameText.Get();
    EXPECT_EQ(text->text(), typed);
    EXPECT_FALSE(text->richText());
    EXPECT_EQ(text->visibleText(), typed) << "markup is shown, not applied";
    EXPECT_EQ(text->material(), PlayerNikname::PlateMaterial()) << "the material the HUD fades";
    const glm::vec3 toCamera =
        glm::normalize(glm::vec3(40.0f, 30.0f, -60.0f) - text->transform()->position());
    // For unit vectors a dot product above 0.9999 means less than about 0.8 degrees between them.
    EXPECT_GT(glm::dot(text->transform()->forward(), toCamera), 0.9999f);
    return 0;
  });
  room.Do(1, [&] {
    EXPECT_EQ(plates(1).front()->nicknameText->text(), "Ann");
    return 0;
  });
}

}  // namespace
}  // namespace tarn
