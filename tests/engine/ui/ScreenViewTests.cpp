/*
 * Checks the text listing that ScreenView makes of what is on screen: canvas elements top-most
 * first, then world texts once a main camera exists. A test builds its scene with the UIFixture
 * builders, then compares the whole string from Render or looks at single elements from Capture.
 * Three tests share the scene of BuildMenu, and their expected lines and indices depend on the
 * order in which it makes its pieces. The last test drives ScreenViewWatcher with times passed in
 * by hand, so no real clock is involved.
 */
#include <gtest/gtest.h>

#include <string>

#include "UITestSupport.h"
#include "engine/camera/Camera.h"
#include "engine/text/Format.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/FocusFrameMarker.h"
#include "engine/ui/ScreenView.h"

namespace tarn::test {
namespace {

using namespace engine;
using namespace engine::ui;

class ScreenViewTest : public UIFixture {
 protected:
  // A main menu and a reward pop-up over it.
  void BuildMenu() {
    // Creation order is draw order, so the expected listing reads this function from the bottom
    // up. A visible piece added after the Play button moves Play from index 3 of the captured
    // elements.
    Canvas* menu = MakeCanvas("Menu", 0);
    MakeImage(menu, "Background", {0, 0}, {1920, 1080}, "menu_bg");
    MakeLabel(menu, "Title", "Tarn <b>Racing</b>", {0, 400});
    MakeLabel(menu, "Money", "Money: " + FormatN0(1000), {700, 480});
    play = MakeButton(menu, "PlayButton", {0, 0}, {300, 100}, "Play");
    MakeButton(menu, "ShopButton", {0, -150}, {300, 100}, "Shop")->SetInteractable(false);

    // A control takes one line and names itself by its child label: this one is listed as Sound,
    // with SoundToggle in the angle brackets. The check image and the label get no lines of their
    // own.
    Image* toggleBg = MakeImage(menu, "SoundToggle", {-300, -300}, {60, 60}, "box");
    auto* sound = toggleBg->gameObject()->AddComponent<Toggle>();
    sound->SetGraphic(MakeImage(toggleBg, "Check", {0, 0}, {40, 40}, "check"));
    MakeLabel(toggleBg, "Label", "Sound", {100, 0});
    sound->SetIsOn(true);

    // No label is put on the slider, so its line falls back on the object name, Volume.
    Image* track = MakeImage(menu, "Volume", {200, -300}, {300, 20}, "track");
    auto* volume = track->gameObject()->AddComponent<Slider>();
    volume->SetValue(0.8F);

    // Nothing a player could see: transparent, faded out, empty, switched off.
    MakeImage(menu, "Glow", {0, 0}, {100, 100}, "glow")->SetColor({1, 1, 1, 0});
    RectTransform* faded = Place(menu, "Faded", {0, 0}, {100, 100});
    faded->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0.005F);
    // No colour is set on this label. The alpha of 0.005 on the group above it is what hides it.
    MakeLabel(faded, "Secret", "secret");
    MakeLabel(menu, "Empty", "");
    MakeImage(menu, "Plain", {0, 0}, {50, 50});  // no sprite
    MakeLabel(menu, "Off", "off")->gameObject()->SetActive(false);

    // Sorting order 5 beats the menu's 0, which puts the reward text on the first line.
    popup = MakeCanvas("Popup", 5);
    MakeLabel(popup, "Reward", "Daily reward!", {0, 200});
  }

  // Both pointers stay null until BuildMenu has run.
  Button* play = nullptr;
  Canvas* popup = nullptr;
};

TEST_F(ScreenViewTest, ListsWhatAPlayerSeesTopMostFirst) {
  BuildMenu();
  // Comparing the whole string also proves absence: a line for Glow, Secret, Empty, Plain or Off
  // would break the match.
  EXPECT_EQ(ScreenView::Render(),
            "[Label] Daily reward!\n"
            "[Slider] Volume (0.8) <Volume>\n"
            "[Toggle] Sound (on) <SoundToggle>\n"
            "[Button] Shop (not interactable) <ShopButton>\n"
            "[Button] Play (interactable) <PlayButton>\n"
            "[Label] Money: 1,000\n"
            "[Label] Tarn Racing\n"
            "[Image] menu_bg\n");

  // The control the focus frame surrounds is marked; closing the pop-up takes its line away.
  MakeEventSystem();
  // The listing above, taken before this test made an event system, shows Play without the covered
  // mark although the same images already lay over it.
  GameObject::Create("FocusFrame")->AddComponent<FocusFrameMarker>()->Surround(play->gameObject());
  popup->gameObject()->SetActive(false);
  const auto elements = ScreenView::Capture();
  // Eight lines less the pop-up's one. The assert ends the test if the list is short, so index 3
  // below is valid; it counts Volume, SoundToggle, Shop, Play.
  ASSERT_EQ(elements.size(), 7U);
  // The unseen images drawn over its centre still take its taps, as a screen's do.
  EXPECT_EQ(elements[3].line(), "> [Button] Play (interactable) (covered) <PlayButton>");
  EXPECT_EQ(elements[3].object.Get(), play->gameObject());
}

// The frame counts while its object is active, its component enabled and its target alive. The
// test takes these away one at a time and restores the first two before going on, so each null
// from Current has a single cause.
TEST_F(ScreenViewTest, OnlyAShownFocusFrameMarksAControl) {
  BuildMenu();
  popup->gameObject()->SetActive(false);
  const auto playLine = [] {
    for (const ScreenElement& e : ScreenView::Capture())
      if (e.text == "Play") return e.line();
    // With no such element the result is empty, so the prefix checks below fail instead of reading
    // something that is not there.
    return std::string();
  };
  // A tap's selection draws no frame.
  MakeEventSystem()->SetSelectedGameObject(play->gameObject());
  // A search with rfind from position 0 matches at the very start or not at all. A leading focus
  // mark would shift the text and fail this, while marks at the end of the line are ignored.
  EXPECT_EQ(playLine().rfind("[Button] Play", 0), 0U);

  GameObject* frameObject = GameObject::Create("FocusFrame");
  auto* frame = frameObject->AddComponent<FocusFrameMarker>();
  frame->Surround(play->gameObject());
  EXPECT_EQ(FocusFrameMarker::Current(), play->gameObject());
  EXPECT_EQ(playLine().rfind("> [Button] Play", 0), 0U);

  frameObject->SetActive(false);  // the frame hidden: touch play
  EXPECT_EQ(FocusFrameMarker::Current(), nullptr);
  frameObject->SetActive(true);
  frame->SetEnabled(false);
  EXPECT_EQ(FocusFrameMarker::Current(), nullptr);
  frame->SetEnabled(true);
  Destroy(play->gameObject());
  Tick();
  EXPECT_EQ(FocusFrameMarker::Current(), nullptr);  // what it surrounded is gone
}

// A tab of a screen: a click handler, not a Selectable, that says what it is.
class TabOfTest : public Component, public IPointerClickHandler, public IScreenViewDescribed {
 public:
  // Public so that a test can select the tab without sending it a click.
  bool chosen = false;
  void OnPointerClick(PointerEventData&) override { chosen = true; }
  // Becomes the tag at the start of the line. ClickOnly, which does not describe itself, is tagged
  // Clickable instead.
  std::string ScreenKind() const override { return "Tab"; }
  bool ScreenSelected() const override { return chosen; }
};

// A click handler that says nothing of itself.
class ClickOnly : public Component, public IPointerClickHandler {
 public:
  void OnPointerClick(PointerEventData&) override {}
};

TEST_F(ScreenViewTest, ControlLinesNameTheirObjectAndMarkWhatIsSelectedCoveredOrOpen) {
  Canvas* menu = MakeCanvas("Menu", 0);
  MakeButton(menu, "PlayButton", {0, 0}, {300, 100}, "Play");
  // The controls stand apart from one another, so none starts out covered and the mark can appear
  // later through the panel alone.
  Image* tabImage = MakeImage(menu, "GraphicsTab", {-500, 0}, {200, 80}, "tab");
  MakeLabel(tabImage, "Label", "Graphics", {0, 0});
  tabImage->gameObject()->AddComponent<TabOfTest>()->chosen = true;
  MakeImage(menu, "Plain", {500, 0}, {200, 80}, "plain")->gameObject()->AddComponent<ClickOnly>();
  Image* listImage = MakeImage(menu, "LanguageDropdown", {0, -300}, {300, 80}, "list");
  auto* list = listImage->gameObject()->AddComponent<Dropdown>();
  list->AddOptions(std::vector<std::string>{"English", "Deutsch"});
  // The open list adds a line per option ahead of the dropdown's own, in option order, and those
  // lines carry the dropdown's object name. English is the chosen one because no other value was
  // set.
  list->Show();
  MakeEventSystem();
  EXPECT_EQ(ScreenView::Render(),
            "[Option] English (chosen) <LanguageDropdown>\n"
            "[Option] Deutsch (interactable) <LanguageDropdown>\n"
            "[Dropdown] LanguageDropdown (English, open) <LanguageDropdown>\n"
            "[Clickable] Plain (interactable) <Plain>\n"
            "[Tab] Graphics (interactable) [selected] <GraphicsTab>\n"
            "[Button] Play (interactable) <PlayButton>\n");

  // A panel over the menu takes the taps: what is under it is covered, not gone.
  Canvas* panel = MakeCanvas("Panel", 5);
  // Having no sprite, the shade gets no line, yet it still blocks taps across the full screen.
  MakeImage(panel, "Shade", {0, 0}, {1920, 1080});
  MakeLabel(panel, "Notice", "No internet connection", {0, 200});
  const std::string covered = ScreenView::Render();
  EXPECT_EQ(covered.rfind("[Label] No internet connection\n", 0), 0U) << covered;
  // The newlines at both ends pin a complete line, which fixes the order of the marks: state, then
  // selected, then covered.
  EXPECT_NE(covered.find("\n[Tab] Graphics (interactable) [selected] (covered) <GraphicsTab>\n"),
            std::string::npos)
      << covered;
  EXPECT_NE(covered.find("\n[Button] Play (interactable) (covered) <PlayButton>\n"), std::string::npos)
      << covered;
}

// World-space texts in front of the main camera follow the canvases, nearest first,
// without their markup; hidden, transparent and behind-the-camera ones are not seen.
TEST_F(ScreenViewTest, WorldTextsInFrontOfTheMainCameraFollowTheCanvasesNearestFirst) {
  Canvas* hud = MakeCanvas("Hud", 0);
  MakeLabel(hud, "Money", "120", {0, 0});
  const auto worldText = [](const std::string& name, const std::string& text, glm::vec3 at, float alpha) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(at);
    auto* label = go->AddComponent<WorldText>();
    label->SetText(text);
    label->SetColor({1, 1, 1, alpha});
    // Returned so that a caller can switch off either the object or just the component.
    return label;
  };
  // The camera made below is not moved, so z serves as the distance: 8 is listed before 30, and
  // -10 lies behind it. An alpha of 0.5 still counts as seen, 0.01 does not.
  worldText("Far", "<b>+200</b> Near miss", {0, 1, 30}, 1.0F);
  worldText("Near", "<b>+133</b> Near miss", {2, 1, 8}, 0.5F);
  worldText("Behind", "+100 Near miss", {0, 1, -10}, 1.0F);
  worldText("Faded", "+300 Near miss", {0, 1, 12}, 0.01F);
  worldText("Off", "+400 Near miss", {0, 1, 14}, 1.0F)->gameObject()->SetActive(false);
  worldText("Disabled", "+500 Near miss", {0, 1, 16}, 1.0F)->SetEnabled(false);
  const std::string canvasOnly = "[Label] 120\n";
  EXPECT_EQ(ScreenView::Render(), canvasOnly) << "no main camera, no world";

  GameObject* eye = GameObject::Create("Camera");
  eye->SetTag(Camera::kMainCameraTag);
  eye->AddComponent<Camera>();
  EXPECT_EQ(ScreenView::Render(), canvasOnly +
                                      "[WorldText] +133 Near miss\n"
                                      "[WorldText] +200 Near miss\n");
}

TEST_F(ScreenViewTest, MaskedOutElementsAreNotListed) {
  Canvas* shop = MakeCanvas("Shop");
  Image* list = MakeImage(shop, "List", {0, 0}, {400, 200});
  list->gameObject()->AddComponent<RectMask2D>();
  Image* shown = MakeImage(list, "Shown", {0, 0}, {100, 100}, "car_a");
  // The list is 200 high, so it clips at y -100 and 100. This image spans -250 to -150 and lies
  // wholly outside, while Shown spans -50 to 50.
  Image* below = MakeImage(list, "Below", {0, -200}, {100, 100}, "car_b");
  Image* window = MakeImage(shop, "Window", {0, 300}, {400, 100});
  window->gameObject()->AddComponent<Mask>()->SetShowMaskGraphic(false);
  MakeImage(window, "Inside", {0, 0}, {50, 50}, "badge");
  // The window reaches x 200 and this image starts at 375, so the mask hides it.
  MakeImage(window, "Outside", {400, 0}, {50, 50}, "ghost");
  std::vector<bool> culls;
  below->onCullStateChanged.AddListener([&](bool culled) { culls.push_back(culled); });

  // No Tick has run yet, so the listing and the cull flags read after it must be right without
  // waiting for a frame.
  EXPECT_EQ(ScreenView::Render(), "[Image] badge\n[Image] car_a\n");
  EXPECT_TRUE(below->canvasRenderer().cull());
  EXPECT_FALSE(shown->canvasRenderer().cull());
  // Scrolled into the clip rectangle, it is drawn again.
  below->rectTransform()->SetAnchoredPosition({150, 0});
  Tick();
  // One event per change: true when the image was first culled, false once its new place, x 100 to
  // 200 and y -50 to 50, fell inside the list.
  EXPECT_EQ(culls, (std::vector<bool>{true, false}));
  EXPECT_EQ(ScreenView::Render(), "[Image] badge\n[Image] car_b\n[Image] car_a\n");
}

// Poll returns the listing when it differs from the last one reported and a second has passed
// since that report. The second runs from the report at 0.0: the silent polls at 0.5 and 0.9 do
// not restart it, and exactly 1.0 is late enough. A change held back is delivered by a later poll.
TEST_F(ScreenViewTest, TheWatcherReportsChangesAtMostOncePerSecond) {
  BuildMenu();
  ScreenViewWatcher watcher;
  const std::optional<std::string> first = watcher.Poll(0.0);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first, ScreenView::Render());
  EXPECT_FALSE(watcher.Poll(0.5).has_value());  // nothing changed

  popup->gameObject()->SetActive(false);
  EXPECT_FALSE(watcher.Poll(0.9).has_value());  // changed, but within the second
  const auto second = watcher.Poll(1.0);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->find("Daily reward"), std::string::npos);
  EXPECT_FALSE(watcher.Poll(5.0).has_value());  // unchanged since
}

}  // namespace
}  // namespace tarn::test
