/*
 * Builds the menu's room panel over the map catalogue and checks its cards, the purchase of a map,
 * and what a selection passes on. SetUp registers the services and applies the remote values to
 * the maps; a test then fills the wallet and builds the panel, in that order, so the cards start
 * with prices and saved purchases in place. Purchases live in the preferences under the map's name
 * plus "Buy". Tests press the cards' buttons and read the outcome from the panel's selection, the
 * player parameters and the preferences.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/DeviceProfile.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/boot/ScriptInitialize.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceLocator.h"
#include "game/core/services/ServiceResources.h"
#include "game/core/services/TracesManagerService.h"
#include "game/network/CreateRoomHandler.h"
#include "game/network/LobbySceneObjects.h"
#include "game/player/PlayerData.h"
#include "game/player/rewards/CurrencyService.h"
#include "game/remote/RemoteConfigService.h"
#include "game/remote/RemoteItem.h"
#include "game/ui/menu/MenuController.h"
#include "platform/testing/FakeRemoteConfigClient.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::PlayerPrefs;

// The menu's room panel over the map service's catalogue with the default remote maps
// applied, and a wallet.
class MapPanelTest : public test::AppFixture {
 protected:
  void SetUp() override {
    engine::DeviceProfile::Set(engine::DeviceProfileData::Phone());
    platform::RemoteConfigClient::SetDefaultInstance(client);
    auto* resources = engine::GameObject::Create("ServiceResources")->AddComponent<ServiceResources>();
    resources->ConfigData = RemoteConfigData::Load();
    ServiceLocator::Register<RemoteConfigService>(&remote);
    ServiceLocator::Register<TracesManagerService>(&traces);
    traces.Prepare();
    // Raised by hand in place of a finished fetch. Prepare comes before it, so that the map
    // service is ready when the remote values are announced.
    RemoteConfigService::OnComplete().Invoke();
  }
  void TearDown() override {
    traces.Dispose();
    remote.Dispose();
    // The locator was given plain pointers to members of this fixture, so it is emptied before
    // they are destroyed.
    ServiceLocator::Clear();
    AppFixture::TearDown();
  }
  // The amount travels from the preferences to the player parameters and from there to the
  // currency service. Swapping the two reloads would leave the service with the old amount.
  void Wallet(int money) {
    PlayerPrefs::SetInt("Money", money);
    AdditionalParamsService::ReloadFromPrefs();
    ServiceLocator::Register<CurrencyService>(&currency);
    currency.ReloadFromParams();
  }
  CreateRoomHandler* BuildPanel() {
    engine::World& world = engine::Application::Require().world();
    world.BeginConstruction();
    auto* scripts = engine::GameObject::Create("MenuSceneInitializer")->AddComponent<MenuSceneInitializer>();
    LobbySceneObjects::AddTo(*scripts);
    world.EndConstruction();
    Tick();
    CreateRoomHandler* rooms = engine::FindObjectOfType<CreateRoomHandler>(true);
    // Called directly after the Tick; when it returns, the cards can be read without opening the
    // panel.
    rooms->ScriptStart();
    return rooms;
  }
  // Returns null when the map has no card. Empty references in the list are passed over.
  static TraceCard* Card(CreateRoomHandler& rooms, TraceName name) {
    for (const auto& card : rooms.traceCards)
      if (card && card->TraceSettings()->TraceName == name) return card.Get();
    return nullptr;
  }
  // Asks only for the button's own flag and not for its parents', so it also works while the panel
  // around it is closed.
  static bool Shown(const engine::Ref<engine::ui::Button>& button) {
    return button->gameObject()->activeSelf();
  }

  std::shared_ptr<platform::FakeRemoteConfigClient> client =
      std::make_shared<platform::FakeRemoteConfigClient>();
  RemoteConfigService remote;
  TracesManagerService traces;
  CurrencyService currency;
};

TEST_F(MapPanelTest, OneCardPerEnabledMapInCatalogueOrderAndMiamiSoldForItsRemotePrice) {
  Wallet(0);
  CreateRoomHandler* rooms = BuildPanel();
  std::vector<TraceName> names;
  for (const auto& card : rooms->traceCards) names.push_back(card->TraceSettings()->TraceName);
  // Comparing whole vectors catches a missing map, a repeated one and a wrong order alike.
  EXPECT_EQ(names, (std::vector<TraceName>{TraceName::Free, TraceName::Night, TraceName::Sunset,
                                           TraceName::Snow, TraceName::LongCircle, TraceName::ShortCircle,
                                           TraceName::AutumnDrift, TraceName::Miami, TraceName::NightTokyo}));

  TraceCard* miami = Card(*rooms, TraceName::Miami);
  EXPECT_EQ(miami->gameObject()->name(), "Miami") << "presses find a card by its map";
  // Offered for sale even though the wallet holds 0: the button depends on the purchase, not on
  // the money.
  EXPECT_TRUE(Shown(miami->_buyButton));
  EXPECT_EQ(miami->_priceText->text(), "40000$");
  EXPECT_FALSE(miami->CanSelect);
  EXPECT_FALSE(Shown(Card(*rooms, TraceName::Sunset)->_buyButton)) << "free by the remote price 0";
  EXPECT_EQ(rooms->SelectedTraceSettings, nullptr) << "the panel listens to its cards once it is opened";
  AdditionalParamsService::SetMode(ModeType::Offline);
  // Opening subscribes the panel to its cards and then selects Sunset, which also makes the create
  // button usable. Offline, the online settings stay hidden.
  rooms->RoomPanelEnable(true);
  ASSERT_NE(rooms->SelectedTraceSettings, nullptr) << "Sunset is chosen first";
  EXPECT_EQ(rooms->SelectedTraceSettings->TraceName, TraceName::Sunset);
  EXPECT_TRUE(rooms->create->IsInteractable());
  EXPECT_FALSE(rooms->onlineSettings->activeSelf());
}

TEST_F(MapPanelTest, BuyingAMapTakesExactlyItsPriceAndSelectsIt) {
  struct Case {
    int money;
    bool bought;
  };
  // One unit apart around the price of 40000: 39999 buys nothing and keeps the money, 40000 buys
  // and leaves 0.
  for (const Case c : {Case{39999, false}, Case{40000, true}}) {
    SCOPED_TRACE(c.money);
    // Emptied so that no wallet or purchase of the earlier round counts in this one.
    PlayerPrefs::DeleteAll();
    Wallet(c.money);
    CreateRoomHandler* rooms = BuildPanel();
    AdditionalParamsService::SetMode(ModeType::Offline);
    rooms->RoomPanelEnable(true);
    TraceCard* miami = Card(*rooms, TraceName::Miami);
    miami->_selectTrace->Press();
    EXPECT_EQ(rooms->SelectedTraceSettings->TraceName, TraceName::Sunset) << "not bought: not selectable";

    // One press pays, saves the purchase, selects the map and moves the mark to it. With too
    // little money none of the four happens and Sunset stays selected.
    miami->_buyButton->Press();
    EXPECT_EQ(PlayerPrefs::HasKey("MiamiBuy"), c.bought);
    EXPECT_EQ(PlayerData::Money(), c.bought ? 0 : c.money);
    EXPECT_EQ(rooms->SelectedTraceSettings->TraceName, c.bought ? TraceName::Miami : TraceName::Sunset);
    EXPECT_EQ(miami->_mark->activeSelf(), c.bought);
    EXPECT_FALSE(Card(*rooms, TraceName::Sunset)->_mark->activeSelf() && c.bought);
    EXPECT_EQ(PlayerPrefs::GetInt("MiamiBuy", 0), c.bought ? 1 : 0);
    // The panel's objects and its handler hang on separate roots, so both are destroyed. The Tick
    // lets the removal take effect before the next round looks up its own handler by type.
    engine::Destroy(rooms->createRoomObject->transform()->parent()->gameObject());
    engine::Destroy(rooms->gameObject());
    Tick();
  }
}

TEST_F(MapPanelTest, ABoughtMapStaysBoughtOnTheNextBuild) {
  Wallet(0);
  // Saved before the panel is built. With an empty wallet, the card can only be selectable because
  // of this key.
  PlayerPrefs::SetInt("MiamiBuy", 1);
  CreateRoomHandler* rooms = BuildPanel();
  TraceCard* miami = Card(*rooms, TraceName::Miami);
  EXPECT_TRUE(miami->CanSelect);
  EXPECT_FALSE(Shown(miami->_buyButton));
}

TEST_F(MapPanelTest, TheModeDecidesWhichSettingsASelectionHandsOn) {
  Wallet(0);
  CreateRoomHandler* rooms = BuildPanel();
  // This is the catalogue's own entry, changed in place. The offline and online values differ, 3
  // and 7, so the factor seen later tells which set was used.
  TraceSettings* sunset = traces.TraceData()->Find(TraceName::Sunset);
  sunset->NeedTraffic = true;
  sunset->DamageFactor = 3.0F;
  sunset->NeedTrafficOnline = false;
  sunset->DamageFactorOnline = 7.0F;
  sunset->MaxPlayers = 4;
  struct Case {
    ModeType mode;
    float factor;  // what the player parameters hold after the selection
  };
  // Only Offline and TLE take the offline set; Chase, Career, Patrol and Online take the online
  // one. None takes neither, so the 1.5 set beforehand remains.
  for (const Case c : {Case{ModeType::Offline, 3.0F}, Case{ModeType::TLE, 3.0F}, Case{ModeType::Chase, 7.0F},
                       Case{ModeType::Career, 7.0F}, Case{ModeType::Patrol, 7.0F},
                       Case{ModeType::Online, 7.0F}, Case{ModeType::None, 1.5F}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // Set back in each round, so that a case cannot pass on the factor left by the one before.
    AdditionalParamsService::SetDamageFactor(1.5F);
    AdditionalParamsService::SetMode(c.mode);
    rooms->SelectEventTrace(TraceName::Sunset, ModeType::Offline);  // the mode argument has no say
    EXPECT_FLOAT_EQ(AdditionalParamsService::DamageFactor(), c.factor);
  }
  EXPECT_FLOAT_EQ(rooms->maxPlayerSlider->value(), 4.0F) << "the online selection set the slider";
  rooms->SelectTrace(TraceName::None);
  EXPECT_EQ(rooms->SelectedTraceSettings, nullptr);
}

TEST_F(MapPanelTest, OpeningThePanelTwiceSelectsThroughACardOnce) {
  Wallet(0);
  CreateRoomHandler* rooms = BuildPanel();
  AdditionalParamsService::SetMode(ModeType::Online);
  rooms->RoomPanelEnable(true);
  rooms->RoomPanelEnable(true);
  EXPECT_TRUE(rooms->createRoomObject->activeSelf());
  EXPECT_TRUE(rooms->onlineSettings->activeSelf());
  // rfind with start 0 can match only at the beginning, so this checks that the name starts with
  // "Room_".
  EXPECT_EQ(rooms->RoomName().rfind("Room_", 0), 0U);
  int selections = 0;
  auto count = Card(*rooms, TraceName::Night)->OnTraceSelect.Subscribe([&](TraceName) { ++selections; });
  AdditionalParamsService::SetDamageFactor(1.5F);
  Card(*rooms, TraceName::Night)->_selectTrace->Press();
  EXPECT_EQ(selections, 1);
  EXPECT_EQ(rooms->SelectedTraceSettings->TraceName, TraceName::Night);
  // A second subscription by the second opening would make this 3, and each press would then
  // select twice.
  EXPECT_EQ(Card(*rooms, TraceName::Night)->OnTraceSelect.Count(), 2U) << "the panel's handler and ours";

  rooms->RoomPanelEnable(false);
  EXPECT_FALSE(rooms->createRoomObject->activeSelf());
  EXPECT_FALSE(rooms->create->IsInteractable());
}

TEST_F(MapPanelTest, TheBackButtonClosesThePanelAndEndsTheHubsOfflineSelection) {
  Wallet(0);
  // Made before the panel, so that the back button's second handler has a hub to point to.
  auto* hub = engine::GameObject::Create("MenuController")->AddComponent<MenuController>();
  CreateRoomHandler* rooms = BuildPanel();
  // Needed before StatusSelectModeOffline, which opens the panel through this reference.
  hub->createRoomHandler = rooms;
  const auto& click = rooms->back->onClick;
  ASSERT_EQ(click.GetPersistentEventCount(), 2);
  EXPECT_EQ(click.GetPersistentMethodName(0), "CreateRoomPanelOff");
  EXPECT_EQ(click.GetPersistentTarget(1), hub);
  EXPECT_EQ(click.GetPersistentMethodName(1), "StatusSelectModeOffline");
  hub->StatusSelectModeOffline(true);
  ASSERT_TRUE(rooms->createRoomObject->activeSelf());
  rooms->back->Press();
  EXPECT_FALSE(rooms->createRoomObject->activeSelf());
}

// Every fixed caption of the lobby follows the language: none is left as typed.
TEST_F(MapPanelTest, TheLobbysFixedCaptionsAreTranslated) {
  Wallet(0);
  BuildPanel();
  std::vector<std::string> untranslated;
  for (auto* label : engine::FindObjectsOfType<engine::ui::TextLabel>(true)) {
    // The parent's name serves twice: it picks out the labels to skip and tells in a failure which
    // caption is meant.
    const std::string& holder = label->gameObject()->transform()->parent()->gameObject()->name();
    if (label->text().empty() || holder == "Regions" || holder == "BuyBtn")
      continue;  // set by the game: region codes and prices
    auto* localized = label->gameObject()->GetComponent<engine::ui::LocalizedLabel>();
    if (localized == nullptr || localized->key().empty())
      untranslated.push_back(holder + ": " + label->text());
  }
  // Collected and compared as a list, so a failure names every missing caption at once.
  EXPECT_EQ(untranslated, std::vector<std::string>{});
}

}  // namespace
}  // namespace tarn
