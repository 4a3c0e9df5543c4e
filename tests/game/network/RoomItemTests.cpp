// A row of the lobby's room list: what it shows of a room, and its one click.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/localization/Localization.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/base/TraceData.h"
#include "game/core/boot/ScriptInitialize.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/network/LobbySceneObjects.h"
#include "game/network/NetworkSetup.h"
#include "game/network/PhotonLobbyManager.h"
#include "game/network/RoomItem.h"
#include "game/network/RoomProtocol.h"
#include "platform/multiplayer/Network.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

namespace mp = platform::mp;

// Builds the lobby's objects for each case, so a row is set up against a real manager and a real
// template. Row makes one room and its list entry, and the cases then read the row's widgets or
// click it.
class RoomItemTest : public test::AppFixture {
 protected:
  void SetUp() override {
    engine::GameObject::Create("Localization")->AddComponent<engine::LocalizationManager>();
    NetworkSetup::Apply();
    // The lobby objects are added between the begin and end of construction, and the manager is
    // looked up only after that, when the whole set is in place. The tick then lets it start
    // before a case adds rows.
    app().world().BeginConstruction();
    auto* scripts = engine::GameObject::Create("MenuSceneInitializer")->AddComponent<MenuSceneInitializer>();
    LobbySceneObjects::AddTo(*scripts);
    app().world().EndConstruction();
    lobby = engine::FindObjectOfType<PhotonLobbyManager>(true);
    Tick();
  }
  // The map is passed as a raw property value and not as a map name, so a case can hand in what a
  // peer might send: text, or a number that matches no map.
  RoomItem* Row(const std::string& name, int count, int max, const std::string& password, mp::Value map) {
    mp::RoomInfo room;
    room.name = name;
    room.playerCount = count;
    room.maxPlayers = max;
    room.customProperties.Set(mp::Value(std::string(RoomProtocol::PasswordKey)), mp::Value(password));
    room.customProperties.Set(mp::Value(std::string(RoomProtocol::MapNameKey)), std::move(map));
    engine::GameObject* go = engine::Instantiate(
        *engine::Resources::LoadTemplate(LobbySceneObjects::RoomItemPath), lobby->roomListContent.Get());
    auto* row = go->GetComponent<RoomItem>();
    row->SetUp(room, lobby);
    return row;
  }
  PhotonLobbyManager* lobby = nullptr;
};

TEST_F(RoomItemTest, ARowShowsTheRoomItsCountAndItsMapsLabelAndALockMovesTheName) {
  RoomItem* open = Row("Open\nRoom", 2, 10, "", mp::Value(static_cast<std::int32_t>(TraceName::Night)));
  EXPECT_EQ(open->roomName->text(), "Open Room") << "a peer's newline is a blank";
  EXPECT_EQ(open->playerCount->text(), "2 / 10");
  EXPECT_EQ(open->mapName->text(), "Straight");
  EXPECT_FALSE(open->lockIcon->activeSelf());
  EXPECT_EQ(open->gameObject()->name(), "Room:Open Room");
  // The unlocked row's position is the baseline. Only the difference to the locked row is
  // compared, so the template's own layout may change freely.
  const glm::vec2 openAt = open->roomName->GetComponent<engine::ui::RectTransform>()->anchoredPosition();

  RoomItem* locked = Row("Locked", 1, 4, "pw", mp::Value(static_cast<std::int32_t>(TraceName::Night)));
  EXPECT_TRUE(locked->lockIcon->activeSelf());
  const glm::vec2 lockedAt = locked->roomName->GetComponent<engine::ui::RectTransform>()->anchoredPosition();
  EXPECT_FLOAT_EQ(lockedAt.x - openAt.x, RoomItem::LockedNameShift);

  // One value has the wrong type and the other is a number without a map record. Both must end the
  // same way, with a blank label and null settings.
  for (const mp::Value& map : {mp::Value("Night"), mp::Value(std::int32_t{77})}) {
    RoomItem* odd = Row("Odd", 1, 4, "", map);
    EXPECT_EQ(odd->mapName->text(), "") << "no map record: an empty label";
    EXPECT_EQ(odd->traceSettings, nullptr);
  }
}

TEST_F(RoomItemTest, AClickAnswersOnceAFullRoomNothingAndALockedOneOpensThePrompt) {
  RoomItem* full = Row("Full", 3, 3, "", mp::Value(static_cast<std::int32_t>(TraceName::Night)));
  EXPECT_EQ(full->playerCount->text(), "3 / 3");
  // Two clicks on a full room of 3 / 3 leave the row in its delay and the password prompt shut.
  full->OnClick();
  full->OnClick();
  EXPECT_TRUE(full->InDelay);
  EXPECT_FALSE(lobby->passwordPanel->activeSelf());

  // Traffic mode starts from a known value, so the later comparison with the map's online setting
  // does not rest on what an earlier step left behind.
  AdditionalParamsService::SetItsTrafficMode(false);
  RoomItem* locked = Row("Locked", 1, 4, "pw", mp::Value(static_cast<std::int32_t>(TraceName::Night)));
  locked->OnClick();
  EXPECT_TRUE(lobby->passwordPanel->activeSelf());
  EXPECT_EQ(lobby->_currentRoom->name, "Locked");
  const TraceSettings* night = locked->traceSettings;
  ASSERT_NE(night, nullptr);
  EXPECT_EQ(AdditionalParamsService::ItsTrafficMode(), night->NeedTrafficOnline)
      << "the map's online settings";
  EXPECT_FLOAT_EQ(AdditionalParamsService::DamageFactor(), night->DamageFactorOnline);

  // The panel is closed first, because otherwise a second click that did nothing would look the
  // same as one that reopened it.
  lobby->ClosePasswordPanel();
  locked->OnClick();
  EXPECT_FALSE(lobby->passwordPanel->activeSelf()) << "a row answers only its first click";

  RoomItem* odd = Row("Odd", 1, 4, "", mp::Value(std::int32_t{77}));
  // Clearing the log here ties the message to the click and not to the row's setup.
  log().Clear();
  odd->OnClick();
  EXPECT_TRUE(
      log().Contains("[RoomItem] The room's map is not in the catalogue: its online settings are kept"));
}

}  // namespace
}  // namespace tarn
