/*
 * Drives the whole main menu through its hub and checks the result in four places: the captured
 * screen text, the hub's own panels, the saved preferences and the engine log. A test first starts
 * the menu, either at once with StartMenu or in two steps, StartServices then LoadMenu, when
 * preferences or services have to be in place before the menu loads. It then presses buttons by
 * caption, or calls the hub directly where the screen offers no way or would refuse the press.
 * Tests that loop over money amounts call Fresh before each start, so that one pass does not
 * inherit the purchases of the pass before.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "engine/device/UrlOpener.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/base/TraceData.h"
#include "game/core/connectivity/ConnectioFailService.h"
#include "game/core/connectivity/ConnectionFailPanel.h"
#include "game/core/connectivity/InternetTriggerConnectionHandler.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceLocator.h"
#include "game/core/services/TracesManagerService.h"
#include "game/modes/CareerManagerService.h"
#include "game/network/CreateRoomHandler.h"
#include "game/network/PhotonLobbyManager.h"
#include "game/scene/run/Linker.h"
#include "game/ui/menu/ModeSelectionPanelController.h"
#include "platform/multiplayer/Network.h"
#include "support/MenuFixture.h"

namespace tarn {
namespace {

using engine::PlayerPrefs;
using ::testing::HasSubstr;

// Adds shorthand for pressing and reading to the base fixture, which supplies hub, garage and
// currency. The helpers go through hub on each call and keep no pointers of their own, so they
// follow hub if a later LoadMenu sets it anew.
class MenuControllerTest : public test::MenuFixture {
 protected:
  // Finds a button by its caption. A miss is a non-fatal failure that prints the whole screen, and
  // null is returned, so callers have to check the result before using it.
  engine::ui::Button* Button(const std::string& caption) {
    engine::ui::Button* button = ButtonOnScreen(caption);
    EXPECT_NE(button, nullptr) << "no [Button] " << caption << " in\n" << Screen();
    return button;
  }
  // Skips the press when the caption is missing, since Button has already reported that, and ticks
  // once in either case so that the checks after it see the menu a frame later.
  void Press(const std::string& caption) {
    if (engine::ui::Button* button = Button(caption)) button->Press();
    Tick();
  }
  // Reads the live balance. The saved one is the "Money" preference, which the Kitten test
  // compares separately.
  int Money() const { return currency.GetCurrencyAmount(CurrencyType::Money); }
  // Gives the saved ownership data as raw text. Tests look for a car's key in it with find, which
  // matches any part of the text, so a key contained in a longer one would match too.
  std::string Owned() const { return PlayerPrefs::GetString("BuyCarData"); }
  // Types into the nickname field as a player would, the field's rules applied.
  void Type(const std::string& text) {
    // SetText goes through the input field itself, so its length cap applies and the hint is
    // updated, which writing to the label would bypass.
    engine::ui::TextInputField* input = hub->nicknameInput.Get();
    input->SetText(text);
  }
  PhotonLobbyManager* Lobby() const { return hub->lobbyManager.Get(); }
  CreateRoomHandler* Rooms() const { return hub->createRoomHandler.Get(); }
};

// ---- what the menu shows ----

TEST_F(MenuControllerTest, AFreshMenuShowsTheOwnedCarWithItsButtonsMoneyAndNickname) {
  StartMenu();
  ASSERT_NE(hub, nullptr);
  EXPECT_EQ(Linker::Instance()->MenuController.Get(), hub) << "the hub takes its registry slot";
  EXPECT_TRUE(garage->IsActivated()) << "the hub starts the garage";
  EXPECT_EQ(ShownCar(), "Rio");
  const std::string screen = Screen();
  for (const char* line :
       {"[Button] Play (interactable) <PlayBtn>", "[Button] Tuning (interactable) <TuningBtn>",
        "[Button] Settings (interactable) <SettingsBtn>", "[Button] Sprout ● (interactable) <Car_Rio>",
        "[Label] 5,000"})
    EXPECT_THAT(screen, HasSubstr(std::string(line) + "\n"));
  // Equal first and last positions mean a single mark. A screen without any mark would pass this
  // line as well, but the loop above has already required the one beside Sprout.
  EXPECT_EQ(screen.find("●"), screen.rfind("●")) << "one car carries the mark:\n" << screen;
  // The digits after Player_ are left open, so the test does not depend on which number the fresh
  // nickname got.
  EXPECT_TRUE(std::regex_search(
      screen, std::regex(R"(\[Button\] Player_[0-9]+ \(interactable\) <NicknameHolder>\n)")))
      << screen;
  EXPECT_EQ(PlayerPrefs::GetString("SelectedCar"), "Rio") << "the owned car shown becomes the selection";
  EXPECT_FALSE(Active(hub->carBuyButton));
  EXPECT_FALSE(Active(hub->settingsPanel)) << "settings wait for their button";
  EXPECT_FALSE(MenuController::SelectModeActive());
}

// The buttons for each way of getting a car, with the default remote catalogue.
TEST_F(MenuControllerTest, EachCarNotOwnedShowsTheButtonOfItsWayOfGettingIt) {
  StartMenu();
  // The expected line stops before the object name in angle brackets, so a row fixes the caption
  // and the interactable state but not which button object shows them.
  struct Case {
    const char* car;
    std::string line;  // the one car button on screen
    std::vector<const char*> hidden;
  };
  const Case cases[] = {
      {"Kitten", "[Button] 15,000 (interactable)", {"Play", "Tuning"}},
      {"Bison", "[Button] 40,000 (interactable)", {"Play"}},
      {"BMWM3", "[Button] 0/5 (interactable)", {"Play"}},
      {"TaxiPremium", "[Button] Coming soon (interactable)", {"Play"}},
      {"BMWM1", "[Button] Career (interactable)", {"Play"}},
      {"PoliceCarPremium", "[Button] Preview (interactable)", {"Play"}},
      {"McLaren720Premium", "[Button] 120 (not interactable)", {"Play"}},
      {"AudiR8Premium", "[Button] Event (interactable)", {"Play"}},
  };
  // All the cars are visited in one menu session, which is what gives the last check its meaning:
  // after eight cars that are not owned, the saved selection must still be Rio.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.car);
    ShowCar(c.car);
    ASSERT_EQ(ShownCar(), c.car);
    EXPECT_TRUE(OnScreen(c.line)) << Screen();
    for (const char* caption : c.hidden) EXPECT_EQ(ButtonOnScreen(caption), nullptr) << caption;
  }
  EXPECT_EQ(PlayerPrefs::GetString("SelectedCar"), "Rio") << "a car not owned is never selected";
}

// ---- buying ----

TEST_F(MenuControllerTest, KittenIsBoughtWithExactlyItsPriceAndNotWithOneLess) {
  struct Case {
    int money;
    bool bought;
  };
  // The two amounts sit on either side of the price: 15000 - 15000 leaves 0 and the car is bought,
  // while 14999 is one short and must stay untouched.
  for (const Case c : {Case{15000, true}, Case{14999, false}}) {
    SCOPED_TRACE(c.money);
    Fresh();
    StartMenu(c.money);
    ShowCar("Kitten");
    // The price button can be pressed even with 14999, so the refusal has to come from the
    // purchase itself and not from a disabled button.
    Press("15,000");
    EXPECT_EQ(Money(), c.bought ? 0 : c.money);
    EXPECT_EQ(PlayerPrefs::GetInt("Money"), c.bought ? 0 : c.money);
    EXPECT_EQ(Owned().find("Kitten") != std::string::npos, c.bought) << Owned();
    // Buying also selects: Kitten becomes the saved car only when it is paid for, otherwise the
    // selection stays on Rio although Kitten is the car shown.
    EXPECT_EQ(PlayerPrefs::GetString("SelectedCar"), c.bought ? "Kitten" : "Rio");
    EXPECT_EQ(OnScreen("[Button] Play (interactable)"), c.bought);
    EXPECT_EQ(OnScreen("[Button] 15,000 (interactable)"), !c.bought);
    EXPECT_TRUE(OnScreen("[Button] Kitten ● (interactable)")) << "the strip marks the car shown";
  }
}

TEST_F(MenuControllerTest, FiveCompletedAdsUnlockTheMoneyPriceWhichStaysOnReturn) {
  StartServices();
  // Four ads are saved before the menu loads, so a single completion is enough to reach the limit
  // of five.
  PlayerPrefs::SetInt("BMWM3adShowed", 4);
  LoadMenu();
  ShowCar("BMWM3");
  EXPECT_TRUE(OnScreen("[Button] 4/5 (interactable)")) << Screen();
  Press("4/5");  // no ad is ever ready here: the ad fails and counts nothing
  EXPECT_EQ(PlayerPrefs::GetInt("BMWM3adShowed"), 4);

  // Reports a finished ad directly, since none can be played here. The count goes from 4 to 5, the
  // ad button disappears and the money price takes its place.
  hub->CompleteRewardCar();
  Tick();
  EXPECT_EQ(PlayerPrefs::GetInt("BMWM3adShowed"), 5);
  EXPECT_EQ(hub->adBtnText->text(), "5/5");
  EXPECT_FALSE(Active(hub->adBuyButton));
  EXPECT_TRUE(OnScreen("[Button] 0 (interactable)")) << "the money price:\n" << Screen();

  // A second load shows that the unlocked price comes from the saved count of 5 and not from
  // something the first menu remembered.
  LoadMenu();  // back in the menu later
  ShowCar("BMWM3");
  EXPECT_TRUE(OnScreen("[Button] 0 (interactable)")) << Screen();
  EXPECT_FALSE(Active(hub->adBuyButton));
  Press("0");
  EXPECT_NE(Owned().find("BMWM3"), std::string::npos) << "bought for its money price";
}

TEST_F(MenuControllerTest, APuzzlePriceCannotBePaidWithoutThePuzzleCurrency) {
  StartMenu();
  ShowCar("McLaren720Premium");
  EXPECT_FALSE(hub->carBuyButtonPuzzle->interactable());
  // Calls the purchase directly, past the disabled button, so the method itself must refuse. The
  // money is checked as well, because a puzzle price must not fall back on the ordinary currency.
  hub->BuyCarPuzzle();
  EXPECT_EQ(Owned().find("McLaren720Premium"), std::string::npos);
  EXPECT_EQ(Money(), 5000);
}

// ---- the nickname ----

TEST_F(MenuControllerTest, TheFirstNicknameChangeIsFreeAndTheNextCostsItsPrice) {
  StartMenu();
  EXPECT_EQ(PlayerPrefs::GetInt("FirstChangeName"), 1) << "the first start's free change";
  // The nickname button carries the current name as its caption, and a fresh name has unknown
  // digits, so the caption is read from the service.
  Press(AdditionalParamsService::Nickname());
  EXPECT_TRUE(Active(hub->nicknamePanel));
  EXPECT_EQ(hub->priceChangeNicknameText->text(), "Save");
  Type("Racer");
  Press("Save");
  EXPECT_EQ(PlayerPrefs::GetInt("FirstChangeName"), 0);
  EXPECT_EQ(Money(), 5000) << "free";
  EXPECT_EQ(PlayerPrefs::GetString("Nickname"), "Racer");
  EXPECT_FALSE(Active(hub->nicknamePanel));
  EXPECT_TRUE(OnScreen("[Button] Racer (interactable)"));

  Press("Racer");
  // With the free change used up, the same button shows the price instead of Save, and the press
  // below has to use that new caption. The change then costs 1,000: 5000 - 1000 = 4000.
  EXPECT_EQ(hub->priceChangeNicknameText->text(), "1,000 $");
  EXPECT_TRUE(hub->changeNicknameButton->interactable());
  Type("Driver");
  Press("1,000 $");
  EXPECT_EQ(Money(), 4000);
  EXPECT_EQ(AdditionalParamsService::Nickname(), "Driver");
}

TEST_F(MenuControllerTest, APaidChangeNeedsThePriceAndExactlyThePriceIsEnough) {
  struct Case {
    int money;
    bool pays;
  };
  // 1000 pays exactly and leaves 0, while 999 is one short and leaves the name, the money and the
  // open panel as they were.
  for (const Case c : {Case{1000, true}, Case{999, false}}) {
    SCOPED_TRACE(c.money);
    Fresh();
    StartServices(c.money);
    // Takes away the first start's free change before the menu loads. Otherwise both amounts would
    // get the new name for nothing.
    PlayerPrefs::SetInt("FirstChangeName", 0);
    LoadMenu();
    const std::string before = AdditionalParamsService::Nickname();
    hub->StatusNickname(true);
    EXPECT_EQ(hub->changeNicknameButton->interactable(), c.pays);
    Type("Paying");
    // Saves without pressing the button, which is disabled at 999, so the price check inside the
    // save is tested too.
    hub->SaveNickname();
    EXPECT_EQ(Money(), c.pays ? 0 : c.money);
    EXPECT_EQ(AdditionalParamsService::Nickname(), c.pays ? "Paying" : before);
    EXPECT_EQ(Active(hub->nicknamePanel), !c.pays) << "the panel stays open when nothing was bought";
  }
}

// Lengths count 16-bit units: a character beyond the basic plane takes two.
TEST_F(MenuControllerTest, NicknamesOfThreeToTwentyUnitsAreKeptAsTyped) {
  StartMenu();
  PlayerPrefs::SetInt("FirstChangeName", 100);   // every change free: only the length decides
  const std::string emoji = "\xF0\x9F\x9A\x97";  // one character, two units
  struct Case {
    std::string typed;
    bool kept;
  };
  // The emoji rows separate characters from units: 19 letters plus the emoji are 20 characters but
  // 19 + 2 = 21 units and are refused, while 18 + 2 = 20 units just fit. The short end is covered
  // by two letters against three.
  const Case cases[] = {
      {"ab", false},
      {"abc", true},
      {std::string(20, 'n'), true},
      {std::string(19, 'n') + emoji, false},  // 20 characters, 21 units
      {std::string(18, 'n') + emoji, true},   // 20 units
      {"", false},
      {"<b>x</b>", true},
      {"  a", true},  // taken as typed: no trimming
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Taken anew for each row, because a refused name must leave the last accepted one and not the
    // name the test began with.
    const std::string before = AdditionalParamsService::Nickname();
    hub->StatusNickname(true);
    Type(c.typed);
    ASSERT_EQ(hub->nicknameInput->text(), c.typed) << "within the field's cap";
    // The empty row skips the hint and checks only that saving keeps the old name.
    if (!c.typed.empty()) {
      EXPECT_EQ(Active(hub->errorTextNickname), !c.kept) << "the hint, on each edit";
    }
    hub->SaveNickname();
    EXPECT_EQ(AdditionalParamsService::Nickname(), c.kept ? c.typed : before);
    // A refused save leaves the panel open, so it is closed here in both cases. Closing also
    // empties the field, and the next row starts from a blank one.
    hub->StatusNickname(false);
  }
  // Shown as typed, never as markup.
  EXPECT_EQ(AdditionalParamsService::Nickname(), "  a");
  hub->StatusNickname(true);
  Type("<b>x</b>");
  hub->SaveNickname();
  EXPECT_EQ(hub->nicknameText->visibleText(), "<b>x</b>");
  EXPECT_TRUE(OnScreen("[Button] <b>x</b> (interactable)")) << Screen();
  // Looks at the other place where a name is drawn: the text inside the input field while it is
  // being edited, before anything is saved. Tags must stay visible there too.
  hub->StatusNickname(true);
  Type("<i>y</i>");
  EXPECT_EQ(hub->nicknameInput->textComponent()->visibleText(), "<i>y</i>");
}

TEST_F(MenuControllerTest, TheNicknameFieldTakesAtMostTwentyCharacters) {
  StartMenu();
  hub->StatusNickname(true);
  // Five characters too many are cut off, leaving 20. This cap counts characters, which is why the
  // 21-unit name of the test above gets through the field and has to be refused by the save.
  Type(std::string(25, 'z'));
  EXPECT_EQ(hub->nicknameInput->text(), std::string(20, 'z'));
  hub->StatusNickname(false);
  EXPECT_EQ(hub->nicknameInput->text(), "") << "closing empties the field";
}

// ---- modes ----

TEST_F(MenuControllerTest, PlayOpensTheOfferedModesInTheirOrderAndBackReturns) {
  StartMenu();
  Press("Play");
  EXPECT_TRUE(MenuController::SelectModeActive());
  EXPECT_FALSE(Active(hub->mainPanel));
  const std::string screen = Screen();
  // Positions in the screen text stand for drawing order, and the text lists the topmost element
  // first. The expected reading is Patrol, Chase, Online, Offline, Career, so the modes were drawn
  // in the reverse of that, Career first.
  const auto online = screen.find("[Button] Online (interactable)");
  const auto offline = screen.find("[Button] Offline (interactable)");
  const auto career = screen.find("[Button] Career (interactable)");
  ASSERT_NE(online, std::string::npos) << screen;
  EXPECT_LT(online, offline) << "drawn later, listed first";
  EXPECT_LT(offline, career);
  // Chase and Patrol follow, drawn last and so listed first.
  const auto chase = screen.find("[Button] Chase");
  const auto patrol = screen.find("[Button] Patrol");
  ASSERT_NE(patrol, std::string::npos) << screen;
  EXPECT_LT(patrol, chase);
  EXPECT_LT(chase, online);

  Press("Back");
  EXPECT_FALSE(MenuController::SelectModeActive());
  EXPECT_TRUE(Active(hub->mainPanel));
  EXPECT_TRUE(OnScreen("[Button] Play (interactable)"));
  // Opening a second time catches a screen that lists its modes on the first visit only.
  Press("Play");
  EXPECT_TRUE(OnScreen("[Button] Online (interactable)")) << "opens again";
}

// Each mode reported by the screen, with and without a connection.
TEST_F(MenuControllerTest, AChosenModeStartsItsWayIntoARoomOnlyWithTheConnectionItNeeds) {
  ConnectionFailPanel::RegisterTemplate();
  ConnectioFailService failures;
  StartServices();
  // Registered before the menu loads, and by address: the locator refers to this local object,
  // which the loop also asks for its fail panel.
  ServiceLocator::Register<ConnectioFailService>(&failures);  // no connection checker: no internet
  LoadMenu();
  struct Case {
    // The chosen mode and the mode in force afterwards are separate columns because a refused
    // choice must leave ModeType::None behind.
    ModeType mode;
    bool connected;
    ModeType currentMode;  // after the choice
    int roomPanels;        // room panel openings
    int onlineRequests;
    bool failPanel;
  };
  const Case cases[] = {
      {ModeType::Offline, false, ModeType::Offline, 1, 0, false},
      {ModeType::Online, true, ModeType::Online, 0, 1, false},  // the lobby takes the mode
      {ModeType::Online, false, ModeType::None, 0, 0, true},
      {ModeType::Chase, true, ModeType::Chase, 1, 0, false},
      {ModeType::Chase, false, ModeType::None, 0, 0, true},
      {ModeType::Patrol, false, ModeType::Patrol, 1, 0, false},
      {ModeType::Career, false, ModeType::None, 0, 0, true},
      {ModeType::TLE, true, ModeType::None, 0, 0, false},
      {ModeType::Race, true, ModeType::None, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.mode) + (c.connected ? " connected" : " offline"));
    // A listed trigger makes that step ask for a connection, and there is none in this test, so
    // listing ChoiceMode plays the offline case and an empty list the connected one. Offline and
    // Patrol pass even with the trigger listed, so they do not depend on it.
    InternetTriggerConnectionHandler::SetTriggers(
        c.connected ? std::vector<TriggersEnum>{} : std::vector<TriggersEnum>{TriggersEnum::ChoiceMode});
    // Without this reset a refused choice would show the mode accepted in an earlier row.
    AdditionalParamsService::SetMode(ModeType::None);
    // What the choice opens: the room panel, or the online lobby.
    Rooms()->createRoomObject->SetActive(false);
    // Both targets are closed before the choice, so whichever is open afterwards was opened by
    // this row. Clearing the log does the same for the TLE message.
    Lobby()->lobbyPanel->SetActive(false);
    log().Clear();
    hub->Play();
    // Raises the controller's event directly, so a row needs no button for its mode. That suits
    // TLE and Race, which must open nothing; only TLE leaves a message.
    hub->_modeSelectionPanel->OnModeSelected(c.mode);
    EXPECT_EQ(AdditionalParamsService::CurrentMode(), c.currentMode);
    EXPECT_EQ(Rooms()->createRoomObject->activeSelf(), c.roomPanels > 0);
    EXPECT_EQ(Lobby()->lobbyPanel->activeSelf(), c.onlineRequests > 0);
    EXPECT_FALSE(Active(hub->mainPanel));
    EXPECT_EQ(failures.ConnectionFailPanel()->IsShown(), c.failPanel);
    EXPECT_EQ(log().Contains("[MenuController] TLE can not be selected from modes screen!"),
              c.mode == ModeType::TLE);
    EXPECT_TRUE(MenuController::SelectModeActive()) << "the screen stays open";
    // The fail panel and the mode screen are put away before the next row, whose checks would
    // otherwise find them still open.
    failures.ConnectionFailPanel()->Hide();
    hub->StatusSelectMode(false);
  }
  hub->StatusSelectModeOffline(false);
  EXPECT_FALSE(Rooms()->createRoomObject->activeSelf());
}

TEST_F(MenuControllerTest, ACareerRaceStartsOnlyOnTheCareerMapOfTheMapList) {
  CareerManagerService career;
  TracesManagerService traces;
  StartServices();
  ServiceLocator::Register<CareerManagerService>(&career);
  ServiceLocator::Register<TracesManagerService>(&traces);
  LoadMenu();
  // Starts from true so that both outcomes can be told apart: the first start must keep it, and
  // the second must replace it with the chosen map's false.
  AdditionalParamsService::SetItsTrafficMode(true);
  hub->CareerStart();  // nothing selected, and the career names no map yet
  EXPECT_EQ(AdditionalParamsService::CurrentMode(), ModeType::Career);
  EXPECT_TRUE(AdditionalParamsService::ItsTrafficMode()) << "no selection: the run's settings stay";
  EXPECT_TRUE(
      log().Contains("[MenuController] The career's map None is not in the map list; no race is started"));
  EXPECT_FALSE(platform::mp::Network::InRoom()) << "no room is made for the race";

  // A map chosen before hands its offline settings to the run.
  TraceSettings chosen;
  chosen.NeedTraffic = false;
  chosen.NeedDamage = true;
  chosen.DamageFactor = 3.5F;
  // The handler only points at the local settings, so they must outlive the call to CareerStart.
  Rooms()->SelectedTraceSettings = &chosen;
  hub->CareerStart();
  EXPECT_FALSE(AdditionalParamsService::ItsTrafficMode());
  EXPECT_TRUE(AdditionalParamsService::NoDamage());
  EXPECT_FLOAT_EQ(AdditionalParamsService::DamageFactor(), 3.5F);
  // The settings are handed over although the race still cannot start, because the career names no
  // map in this test.
  EXPECT_FALSE(platform::mp::Network::InRoom());
  // Drops the pointer before chosen goes out of scope, so the handler is not left pointing at a
  // dead object.
  Rooms()->SelectedTraceSettings = nullptr;
}

// ---- switching cars ----

TEST_F(MenuControllerTest, CarSwitchesWaitForTheCoolDownTheLoadAndTheLock) {
  StartMenu();
  // Two calls must move one step only, from Rio to Kitten. Had the second been taken as well, the
  // car shown would be a later one.
  hub->NextCar();
  hub->NextCar();  // same instant: the cool-down and the disabled arrows refuse it
  EXPECT_FALSE(hub->CarArrowsEnabled()) << "until the car has loaded";
  WaitForCar();
  EXPECT_EQ(ShownCar(), "Kitten");
  EXPECT_TRUE(hub->CarArrowsEnabled());
  hub->NextCar();  // loaded, but within 0.35 s of the last switch
  WaitForCar();
  EXPECT_EQ(ShownCar(), "Kitten");

  // 0.4 s is just longer than the cool-down of 0.35 s, so the switch back is allowed.
  Seconds(0.4F);
  hub->BeforeCar();
  WaitForCar();
  EXPECT_EQ(ShownCar(), "Rio");

  Seconds(0.4F);
  // None of these three requests may start a cool-down or disable the arrows. The switch to Bison
  // right after them, with no wait in between, would fail if one did.
  hub->SelectCarFromStrip("Rio");  // the car shown: nothing, and no cool-down begins
  hub->SelectCarFromStrip("");
  hub->SelectCarFromStrip("CLS63Premium");  // blocked: no tile of it, and no load that would end the switch
  EXPECT_TRUE(log().Contains("[MenuController] The garage shows no car CLS63Premium"));
  EXPECT_TRUE(hub->CarArrowsEnabled());
  hub->SelectCarFromStrip("Bison");
  WaitForCar();
  EXPECT_EQ(ShownCar(), "Bison");

  Seconds(0.4F);
  // The cool-down has already run out by now, so the lock alone can be what refuses both the arrow
  // and the strip.
  hub->SetCarSwitchLocked(true);
  hub->NextCar();
  hub->SelectCarFromStrip("Rio");
  WaitForCar();
  EXPECT_EQ(ShownCar(), "Bison") << "locked";
  hub->SetCarSwitchLocked(false);
  // Called straight after unlocking. The result tells whether a switch was begun: true while Bison
  // is shown, false once Rio is back.
  EXPECT_TRUE(hub->ShowFirstCar()) << "no lock or cool-down for the first car";
  WaitForCar();
  EXPECT_EQ(ShownCar(), "Rio");
  EXPECT_FALSE(hub->ShowFirstCar()) << "already shown";
}

TEST_F(MenuControllerTest, TheHubFindsItsNextArrowAndTheBuyButtonOnScreen) {
  StartMenu();
  ASSERT_NE(hub->NextCarArrow(), nullptr);
  EXPECT_EQ(hub->NextCarArrow()->gameObject()->name(), "NextCarBtn");
  EXPECT_EQ(hub->ActiveBuyButton(), nullptr) << "an owned car";
  EXPECT_EQ(hub->FirstCarKey(), "Rio");
  ShowCar("BMWM3");
  // The button returned follows the way the shown car is obtained: none for the owned Rio, the ad
  // button for BMWM3.
  EXPECT_EQ(hub->ActiveBuyButton(), hub->adBuyButton.Get());
  EXPECT_EQ(hub->CurrentCarOpenType(), CarOpenType::Ad);
}

// ---- rewards ----

TEST_F(MenuControllerTest, TheSocialChannelPaysItsBonusOnceAndOtherLinksNothing) {
  StartMenu();
  struct Case {
    std::string link;
    int money;
  };
  // From the starting 5000 the first visit pays 2500 and gives 7500. The amount then stays put,
  // both for the same link again and for a foreign one.
  const Case cases[] = {
      {hub->socialChannelLink, 7500}, {hub->socialChannelLink, 7500}, {"https://example.org", 7500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    hub->ConfirmUrl(c.link);
    EXPECT_TRUE(Active(hub->confirmPanel));
    // The link is opened and the bonus paid on this press. ConfirmUrl by itself only brings up the
    // question.
    Press("Open");
    EXPECT_EQ(Money(), c.money);
    EXPECT_FALSE(Active(hub->confirmPanel));
    EXPECT_EQ(engine::UrlOpener::openedUrls().back(), c.link);
  }
  EXPECT_EQ(PlayerPrefs::GetInt("TelegaLink"), 1);

  // The ad reward for money is separate from the link bonus and adds 3500: 7500 + 3500 = 11000.
  hub->CompleteRewardMoney();
  EXPECT_EQ(Money(), 11000);
}

TEST_F(MenuControllerTest, OnePreviewWaitRunsAtATimeAndEndsAfterItsSeconds) {
  StartMenu();
  ShowCar("PoliceCarPremium");
  Press("Preview");
  // Keeps a copy of the first wait's handle, since the member is overwritten by the next Preview
  // and the two have to be compared.
  const engine::Coroutine first = hub->_previewRoutine;
  EXPECT_TRUE(first);
  hub->Preview(2.0F);  // replaces the running wait
  EXPECT_TRUE(hub->_previewRoutine);
  EXPECT_FALSE(hub->_previewRoutine == first);
  // Slightly more than the replacement's 2 seconds, so the handle must have been emptied by the
  // wait running out.
  Seconds(2.1F);
  EXPECT_FALSE(hub->_previewRoutine) << "over";
  hub->Preview(15.0F);
  // SkipPopUp and OffPreview each end a wait early. No time passes after either Preview(15.0F), so
  // an empty handle can only come from the call itself.
  hub->SkipPopUp();
  EXPECT_FALSE(hub->_previewRoutine);
  hub->Preview(15.0F);
  hub->OffPreview();
  EXPECT_FALSE(hub->_previewRoutine);
}

TEST_F(MenuControllerTest, SettingsOpenOverTheMenuAndCloseWithTheirBackButton) {
  StartMenu();
  Press("Settings");
  EXPECT_TRUE(Active(hub->settingsPanel));
  // The mode screen has a button with this caption too, but it was not opened here, so the caption
  // leads to the settings' own button.
  Press("Back");
  EXPECT_FALSE(Active(hub->settingsPanel));
  EXPECT_TRUE(OnScreen("[Button] Play (interactable)"));
}

}  // namespace
}  // namespace tarn
