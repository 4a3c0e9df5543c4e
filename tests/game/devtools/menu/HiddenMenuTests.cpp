// The hidden menu: its root at every start, the window's rows of blocks, a failing
// block, and the OnClosed blocks.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/device/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenView.h"
#include "engine/ui/Text.h"
#include "game/devtools/kit/CanvasConstructor.h"
#include "game/devtools/menu/HiddenMenu.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::ui::RectTransform;

// Tests set the screen size and the blocks before they call Open, because the window lays out its
// rows while it is being built.
class HiddenMenuTest : public test::AppFixture {
 protected:
  // Changes only the size and the safe area, which is made to cover the whole screen so that no
  // inset shifts the layout. The other screen data stays as it was.
  void SetScreen(int width, int height) {
    engine::ScreenData screen = engine::Screen::Data();
    screen.width = width;
    screen.height = height;
    screen.safeArea = {0.0F, 0.0F, static_cast<float>(width), static_cast<float>(height)};
    engine::Screen::Set(screen);
  }

  // The class and method names serve to identify the block in the log, as in TestBlocks.Fails. The
  // function is handed the row it should add its widgets to.
  static StaticExtension Utility(std::string method, std::function<void(RectTransform*)> row) {
    StaticExtension block;
    block.type = HiddenMenuStaticExtensionType::Utility;
    block.className = "TestBlocks";
    block.methodName = std::move(method);
    block.row = std::move(row);
    return block;
  }

  // Opens the window and runs its six build frames.
  HiddenMenu::HiddenWindow& Open() {
    HiddenMenu::SetVisibility(true);
    // Two frames more than the build takes, so the window is complete when Built is checked.
    Frames(8);
    HiddenMenu::HiddenWindow* window = HiddenMenu::CurrentWindow();
    EXPECT_NE(window, nullptr);
    EXPECT_TRUE(window->Built());
    return *window;
  }

  // The rows of the list under "Close" and the number of widgets in each.
  static std::vector<int> RowSizes(const HiddenMenu::HiddenWindow& window) {
    std::vector<int> sizes;
    engine::Transform* list = window.Rows()->transform();
    // Starts at 1 because child 0 is the row of the close button.
    for (std::size_t i = 1; i < list->childCount(); ++i)
      sizes.push_back(static_cast<int>(list->GetChild(i)->childCount()));
    return sizes;
  }
};

TEST_F(HiddenMenuTest, InitializeMakesTheRootAndItsEmptyCanvasSortedByTheSettings) {
  HiddenMenu::Initialize();
  engine::GameObject* root = engine::GameObject::Find(HiddenMenu::ROOT_NAME);
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->GetComponent<HiddenMenuBehaviour>(), nullptr);
  engine::ui::Canvas* canvas = HiddenMenu::RootCanvas();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->gameObject()->name(), "HidenMenuCanvas");
  EXPECT_EQ(canvas->transform()->parent(), root->transform());
  EXPECT_EQ(canvas->sortingOrder(), 30000);
  // Initialize stops at the canvas; the window is made only when the menu is first shown.
  EXPECT_EQ(canvas->transform()->childCount(), 0U);
  EXPECT_FALSE(HiddenMenu::IsOpened());
}

// The height includes the close row, at 70 a row. In landscape, rows of 7 and 2 plus that one make
// 3 x 70 = 210; in portrait, rows of 4, 4 and 1 plus that one make 4 x 70 = 280.
struct RowCase {
  int width, height;
  std::vector<int> rows;
  float listHeight;
};

TEST_F(HiddenMenuTest, NineUtilityBlocksFillRowsOfSevenInLandscapeAndFourInPortrait) {
  for (const RowCase& c : {RowCase{1920, 1080, {7, 2}, 210.0F}, RowCase{1080, 1920, {4, 4, 1}, 280.0F}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    // Each shape starts afresh, so the second window is built for its own screen and not carried
    // over from the first.
    Restart();
    SetScreen(c.width, c.height);
    HiddenMenu::Initialize();
    std::vector<StaticExtension> blocks;
    blocks.reserve(9);
    // Every block adds exactly one button, so the widgets counted in a row equal the blocks placed
    // there.
    for (int i = 0; i < 9; ++i)
      blocks.push_back(Utility("Block" + std::to_string(i),
                               [](RectTransform* row) { CanvasConstructor::AddButton(row, "B"); }));
    HiddenMenu::SetExtensions(blocks);
    HiddenMenu::HiddenWindow& window = Open();
    EXPECT_EQ(RowSizes(window), c.rows);
    EXPECT_FLOAT_EQ(window.Rows()->sizeDelta().y, c.listHeight);
    // "Close" is the first row, on screen and pressable.
    const auto screen = engine::ui::ScreenView::Capture();
    auto close = std::find_if(screen.begin(), screen.end(), [](const auto& e) { return e.text == "Close"; });
    ASSERT_NE(close, screen.end());
    EXPECT_GE(close->point.x, 0.0F);
    EXPECT_GE(close->point.y, 0.0F);
    EXPECT_LE(close->point.y, static_cast<float>(c.height));
    // Being within the screen is not enough: nothing may lie over the button and take the press.
    EXPECT_FALSE(close->covered);
  }
}

TEST_F(HiddenMenuTest, AFailingBlockIsLoggedWithItsTargetAndSkipped) {
  // Landscape has room for seven in a row, so the two blocks would share one if the first did not
  // fail.
  SetScreen(1920, 1080);
  HiddenMenu::Initialize();
  int built = 0;
  HiddenMenu::SetExtensions({
      Utility("Fails", [](RectTransform*) { throw std::runtime_error("no controller"); }),
      Utility("Works",
              [&built](RectTransform* row) {
                CanvasConstructor::AddButton(row, "Works");
                ++built;
              }),
  });
  HiddenMenu::HiddenWindow& window = Open();
  EXPECT_TRUE(log().Contains("Hidden menu attach Utility extension failed. Target: TestBlocks.Fails"));
  EXPECT_TRUE(log().Contains("no controller"));
  // The exception stays with the block that threw it; the one after it still runs, and runs once.
  EXPECT_EQ(built, 1);
  // The failing block, first of its row, leaves the row empty; the next starts another.
  EXPECT_EQ(RowSizes(window), (std::vector<int>{0, 1}));
}

TEST_F(HiddenMenuTest, CloseHidesTheWindowAndRunsTheOnClosedBlocksAsShowingDoes) {
  HiddenMenu::Initialize();
  int closed = 0;
  StaticExtension onClosed;
  onClosed.type = HiddenMenuStaticExtensionType::OnClosed;
  onClosed.className = "TestBlocks";
  onClosed.methodName = "Closed";
  onClosed.closed = [&closed] { ++closed; };
  HiddenMenu::SetExtensions({onClosed});
  Open();
  EXPECT_TRUE(HiddenMenu::IsOpened());
  // Opening the menu runs the OnClosed blocks as well, so the later counts are taken from this
  // value and not from 0: hiding adds one and showing again adds another.
  const int afterOpen = closed;
  engine::ui::Button* close = nullptr;
  for (auto* button : engine::FindObjectsOfType<engine::ui::Button>())
    if (auto* text = button->gameObject()->GetComponentInChildren<engine::ui::Text>();
        text && text->text() == "Close")
      close = button;
  ASSERT_NE(close, nullptr);
  close->Press();
  EXPECT_FALSE(HiddenMenu::IsOpened());
  EXPECT_EQ(closed, afterOpen + 1);
  HiddenMenu::SetVisibility(true);
  // True as soon as the menu is shown again, with no build frames in between.
  EXPECT_TRUE(HiddenMenu::IsOpened());
  EXPECT_EQ(closed, afterOpen + 2);
}

TEST_F(HiddenMenuTest, TheBuildInformationIsWhiteOutlinedText) {
  HiddenMenu::Initialize();
  // With no blocks, the texts on screen are the menu's own.
  HiddenMenu::SetExtensions({});
  Open();
  engine::ui::Text* info = nullptr;
  // The text is recognised by its line beginning with Core, since the rest depends on the build.
  for (auto* text : engine::FindObjectsOfType<engine::ui::Text>())
    if (text->text().find("\nCore: ") != std::string::npos) info = text;
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->color(), engine::Color::white());
  EXPECT_NE(info->gameObject()->GetComponent<engine::ui::Outline>(), nullptr);
}

}  // namespace
}  // namespace tarn
