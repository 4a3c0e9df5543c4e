// The boot scene's own screens on a device without network, as `tarn play --probe-urls
// none` runs it: the start-up dots, the connection-failed panel once the intro has loaded,
// the loading panel of later scene changes, and what the boot keeps across loads.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/device/Device.h"
#include "engine/input/DeviceProfile.h"
#include "engine/localization/Localization.h"
#include "engine/render/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenView.h"
#include "engine/ui/Text.h"
#include "game/GameInstall.h"
#include "game/core/boot/LoadScreen.h"
#include "game/core/connectivity/ConnectioFailService.h"
#include "game/core/connectivity/ConnectionFailPanel.h"
#include "game/core/connectivity/InternetTriggerConnectionHandler.h"
#include "game/core/services/ServiceContext.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

// Runs the installed game from its boot scene and reads the screen as text lines such as "[Label]
// .". Tests call Boot first, then wait for lines with PlayUntilShown and press buttons with Tap,
// so they follow what the player sees.
class BootScreensTest : public test::AppFixture {
 protected:
  void Boot() {
    // As the runner plays it: a phone in airplane mode.
    engine::DeviceProfile::Set(engine::DeviceProfileData::Phone());
    // Set before InstallGame and Start, so that start-up finds no network from its first check on.
    engine::Network::SetInternetReachability(engine::NetworkReachability::NotReachable);
    InstallGame(app());
    app().Start(0);
    Tick();
  }
  // Ticks until the screen shows `line`; false after `seconds`.
  bool PlayUntilShown(const std::string& line, float seconds) {
    // Counts a Tick as a sixtieth of a second, so 10 seconds allow 600 frames. Looking before each
    // Tick means a line that is already there costs no frame, and the check after the loop covers
    // the last Tick.
    for (int frame = 0; frame < static_cast<int>(seconds * 60.0F); ++frame) {
      if (Shows(line)) return true;
      Tick();
    }
    return Shows(line);
  }
  static std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (const auto& e : engine::ui::ScreenView::Capture()) lines.push_back(e.line());
    return lines;
  }
  // The whole line has to match, tag and suffix included: "Retry" alone would not find "[Button]
  // Retry (interactable) <RetryBtn>".
  static bool Shows(const std::string& line) {
    const auto lines = Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // Taps the middle of the first screen entry with exactly this text, found from two opposite
  // corners: (0, 0) and (100, 40) give (50, 20). The tap goes through the event system by
  // position, so the button's handler is never called directly. If no entry matches, the test
  // fails but runs on.
  static void Tap(const std::string& text) {
    for (const auto& e : engine::ui::ScreenView::Capture()) {
      if (e.text != text) continue;
      const auto c = e.object->GetComponent<engine::ui::RectTransform>()->worldCorners();
      engine::ui::EventSystem::current()->Tap({(c[0].x + c[2].x) / 2.0F, (c[0].y + c[2].y) / 2.0F});
      return;
    }
    ADD_FAILURE() << "nothing on screen reads " << text;
  }
};

TEST_F(BootScreensTest, TheStartUpDotsGiveWayToTheConnectionFailedPanelWhichItsButtonsClose) {
  Boot();
  // After the single Tick in Boot the whole screen is one label with the first dot.
  EXPECT_EQ(Lines(), std::vector<std::string>{"[Label] ."});

  ASSERT_TRUE(PlayUntilShown("[Label] No internet connection", 10.0F)) << engine::ui::ScreenView::Render();
  EXPECT_TRUE(Shows("[Button] Retry (interactable) <RetryBtn>"));
  EXPECT_TRUE(Shows("[Button] Close (interactable) <CloseBtn>"));
  EXPECT_GE(engine::SceneManager::GetActiveScene().buildIndex(), 1) << "shown once the intro has loaded";
  ConnectionFailPanel* panel = ServiceContext::ConnectioFailService()->ConnectionFailPanel();
  ASSERT_NE(panel, nullptr);
  int hidden = 0;
  engine::Subscription onHide = panel->OnHide.Subscribe([&] { ++hidden; });

  // The boot's event system takes the taps.
  Tap("Close");
  EXPECT_FALSE(panel->IsShown());
  EXPECT_EQ(hidden, 1);

  // Close has hidden the panel, so it is brought back by hand to give Retry something to close.
  // The hide count then goes from 1 to 2.
  panel->ShowDisconnect();
  // The lookup goes by object name, RetryBtn, while Tap goes by the visible text, Retry.
  const engine::ui::Button* retry = nullptr;
  for (const auto* button : panel->GetComponentsInChildren<engine::ui::Button>(true))
    if (button->gameObject()->name() == "RetryBtn") retry = button;
  ASSERT_NE(retry, nullptr);
  // The checker probes again at once, then the panel lets the player go on.
  ASSERT_EQ(retry->onClick.GetPersistentEventCount(), 2);
  EXPECT_EQ(retry->onClick.GetPersistentMethodName(0), "ForceCheck");
  EXPECT_EQ(retry->onClick.GetPersistentMethodName(1), "Hide");
  Tap("Retry");
  EXPECT_FALSE(panel->IsShown());
  EXPECT_EQ(hidden, 2);
  // The streamed text is evaluated only when the check fails, so front() is not reached on an
  // empty list.
  EXPECT_TRUE(log().Errors().empty()) << log().Errors().front();
}

TEST_F(BootScreensTest, TheConnectionPanelDrawsUnderTheLoadingScreenWhoseReferencesAreAllSet) {
  Boot();
  LoadScreen* screen = LoadScreen::Instance();
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->localizationText && screen->backgroundImage && screen->fadeCanvas &&
              screen->loadingImage && screen->loadingProscentText && screen->loadingObject &&
              screen->mainBackImage && screen->animator && screen->loadingInitObject && screen->loadingText &&
              screen->textMeshPro);
  EXPECT_TRUE(screen->animator->enabled()) << "the start-up panel animates";
  auto* top = screen->GetComponent<engine::ui::Canvas>();
  ASSERT_NE(top, nullptr);
  // These parts must sit under the very canvas whose sorting order is compared below; under
  // another canvas the comparison would say nothing about them.
  const std::vector<const engine::Component*> parts{
      screen->localizationText.Get(), screen->backgroundImage.Get(), screen->loadingImage.Get(),
      screen->loadingProscentText.Get(), screen->textMeshPro.Get()};
  for (const engine::Component* part : parts)
    EXPECT_EQ(part->GetComponentInParent<engine::ui::Canvas>(true), top);

  ConnectionFailPanel* panel = ServiceContext::ConnectioFailService()->ConnectionFailPanel();
  ASSERT_NE(panel, nullptr);
  auto* under = panel->GetComponent<engine::ui::Canvas>();
  ASSERT_NE(under, nullptr);
  EXPECT_LT(under->sortingOrder(), top->sortingOrder());
  // The panel needs an image named Blocker that takes raycasts, so that taps beside its buttons
  // stop there instead of reaching what lies beneath.
  bool blocker = false;
  for (const auto* image : panel->GetComponentsInChildren<engine::ui::Image>(true))
    blocker = blocker || (image->gameObject()->name() == "Blocker" && image->raycastTarget());
  EXPECT_TRUE(blocker);
}

TEST_F(BootScreensTest, TheLoadingPanelShowsATranslatedTipWithItsPictureAndTheProgress) {
  Boot();
  // Waits until the start-up has run its course, so that the loading panel opened next is the one
  // for later scene changes.
  ASSERT_TRUE(PlayUntilShown("[Label] No internet connection", 10.0F));
  LoadScreen* screen = LoadScreen::Instance();
  screen->ShowPanel();
  Tick();
  const LoadingSettings* tip = screen->CurrentSettings();
  ASSERT_NE(tip, nullptr);
  ASSERT_NE(tip->Sprite, nullptr);
  EXPECT_TRUE(Shows("[Label] " + engine::Localization::GetTranslation(tip->Key)))
      << engine::ui::ScreenView::Render();
  // If a missing translation came back as the key itself, the check above would still pass with
  // the raw key on screen. This one rules that out.
  EXPECT_NE(engine::Localization::GetTranslation(tip->Key), tip->Key);
  EXPECT_TRUE(Shows("[Image] " + tip->Sprite->name));
  bool progress = false;
  // Any label ending in " %" will do, such as "[Label] 40 %"; the number itself is not checked.
  for (const std::string& line : Lines())
    progress = progress || (line.rfind("[Label] ", 0) == 0 && line.ends_with(" %"));
  EXPECT_TRUE(progress) << engine::ui::ScreenView::Render();

  screen->Hide();
  // Hiding is given 90 frames, a second and a half at 60 a second, before the panel must be gone.
  // The tip pointer is read again afterwards, so it has to stay valid past Hide.
  for (int frame = 0; frame < 90; ++frame) Tick();
  EXPECT_FALSE(screen->IsVisible());
  EXPECT_FALSE(Shows("[Image] " + tip->Sprite->name));
}

TEST_F(BootScreensTest, TheTriggerListenerAndTheEventSystemOutliveTheBootScene) {
  Boot();
  ASSERT_TRUE(PlayUntilShown("[Label] No internet connection", 10.0F));
  // Scene 0 is the boot scene. Being past it is what makes the checks below mean that the objects
  // survived a load.
  EXPECT_NE(engine::SceneManager::GetActiveScene().buildIndex(), 0);
  FakeInternetConnectionHandler* triggers = FakeInternetConnectionHandler::instance();
  ASSERT_NE(triggers, nullptr);
  EXPECT_TRUE(triggers->isActiveAndEnabled());
  EXPECT_NE(triggers->internecConnectionTrigger, nullptr) << "it heard remote configuration complete";
  ASSERT_NE(engine::ui::EventSystem::current(), nullptr);
  // Exactly one: the boot's event system has to survive, and the scene loaded after it must not
  // leave a second beside it.
  EXPECT_EQ(engine::FindObjectsOfType<engine::ui::EventSystem>(true).size(), 1U);
}

TEST_F(BootScreensTest, EveryTipAndPanelTextIsInEveryLanguagesTable) {
  Boot();
  std::vector<std::string> keys;
  for (const LoadingSettings& tip : LoadScreen::Instance()->screenData->screens) keys.push_back(tip.Key);
  EXPECT_EQ(keys, (std::vector<std::string>{"loading_tip_1", "loading_tip_2", "loading_tip_3"}));
  for (const auto* label : ServiceContext::ConnectioFailService()
                               ->ConnectionFailPanel()
                               ->GetComponentsInChildren<engine::ui::LocalizedLabel>(true))
    keys.push_back(label->key());
  // Three tips plus three labels of the panel. Adding a label or a tip changes this number, and
  // its key then has to be in every language's table.
  EXPECT_EQ(keys.size(), 6U);
  // The tables are read from the source tree as plain JSON, which covers every language without
  // switching the current one.
  const auto folder = std::filesystem::path(TARN_SOURCE_DIR) / "assets" / "Localization";
  for (const std::string& language : engine::Localization::LanguageNames()) {
    // Each language name doubles as a file name. If the file is missing, the parse throws and the
    // test fails.
    std::ifstream in(folder / (language + ".json"));
    const auto table = nlohmann::json::parse(in);
    for (const std::string& key : keys) EXPECT_TRUE(table.contains(key)) << language << ": " << key;
  }
}

}  // namespace
}  // namespace tarn
