/*
 * Creates the developer menu's window on the first visibility call and fills it over several
 * frames from a list of registered blocks. The window's constructor nests a canvas under the root
 * canvas and starts Build, which makes the scroll view and then stacks the information text, the
 * button rows and the free-form blocks. A running height, measured down from the top of the
 * content, passes from stage to stage so that each starts where the last one ended. Settings, root
 * canvas, coroutine host and window live in the per-application HiddenMenuState, which Initialize
 * has to fill first.
 */
#include "game/devtools/menu/HiddenMenu.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/device/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/devtools/kit/CanvasConstructor.h"
#include "game/devtools/menu/HiddenMenuState.h"

namespace tarn {

// The registration table of the blocks (game/devtools/blocks), standing for finding them
// by reflection over the game's code.
std::vector<StaticExtension> HiddenMenuRegistrations();

namespace {

using engine::ui::RectTransform;

HiddenMenuState& State() { return engine::Statics<HiddenMenuState>(); }

// With anchors at the parent's corners, a zero size delta means exactly the parent's size. The
// pivot is left as it was.
void Stretch(RectTransform* rect) {
  rect->SetAnchorMin({0.0F, 0.0F});
  rect->SetAnchorMax({1.0F, 1.0F});
  rect->SetAnchoredPosition({0.0F, 0.0F});
  rect->SetSizeDelta({0.0F, 0.0F});
}

// Runs one block; a failure is logged with the block's own error as its cause.
template <class Call>
bool RunBlock(const StaticExtension& block, Call&& call) {
  // Nothing a block throws gets past here, so one failing block cannot stop the build or the
  // blocks after it. The false result lets callers leave the failed block out of their counts and
  // heights.
  try {
    call();
    return true;
  } catch (const std::exception& e) {
    // The failure's line, then its cause.
    engine::Debug::LogError("Hidden menu attach " + std::string(ToString(block.type)) +
                            " extension failed. Target: " + block.className + "." + block.methodName);
    engine::Debug::LogException(e);
  } catch (...) {
    // A thrown value that is not a std::exception has no message to log, so only the target is
    // named.
    engine::Debug::LogError("Hidden menu attach " + std::string(ToString(block.type)) +
                            " extension failed. Target: " + block.className + "." + block.methodName);
  }
  return false;
}

}  // namespace

std::string_view ToString(HiddenMenuStaticExtensionType type) {
  switch (type) {
    case HiddenMenuStaticExtensionType::BuildInfo:
      return "BuildInfo";
    case HiddenMenuStaticExtensionType::Utility:
      return "Utility";
    case HiddenMenuStaticExtensionType::GUILine:
      return "GUILine";
    case HiddenMenuStaticExtensionType::GUIBlock:
      return "GUIBlock";
    case HiddenMenuStaticExtensionType::OnClosed:
      return "OnClosed";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "Unknown";
}

void HiddenMenu::SetVisibility(bool isVisible) {
  HiddenMenuState& state = State();
  if (!state._currentWindow) {
    engine::ui::Canvas* root = state.RootCanvas.Get();
    if (root == nullptr) return;  // no root canvas: Initialize has not run
    // Without a settings asset the order comes from a default-made settings object, which gives
    // 32766.
    const int order = state._settings ? state._settings->MainWindowSortingOrder()
                                      : HiddenMenuSettings{}._mainWindowSortingOrder;
    // The window is made even when the call asks to hide it; it is then hidden straight away while
    // its build is still pending.
    state._currentWindow = std::make_shared<HiddenWindow>(root->rectTransform(), order);
  }
  state._currentWindow->SetVisible(isVisible);
}

// Answers false before the first window exists, and does not create one.
bool HiddenMenu::IsOpened() {
  const HiddenMenuState& state = State();
  return state._currentWindow && state._currentWindow->IsVisible();
}

HiddenMenu::HiddenWindow* HiddenMenu::CurrentWindow() { return State()._currentWindow.get(); }

std::vector<StaticExtension> HiddenMenu::Extensions() {
  HiddenMenuState& state = State();
  // An override that was set but is empty still counts, and gives a window without blocks; only an
  // unset one falls back to the table.
  return state.extensions ? *state.extensions : HiddenMenuRegistrations();
}

// A window copies the list once, in FindBlocks, so a later call here does not change a window
// already built.
void HiddenMenu::SetExtensions(std::vector<StaticExtension> extensions) {
  State().extensions = std::move(extensions);
}

// ---- the window ----

HiddenMenu::HiddenWindow::HiddenWindow(RectTransform* parent, int sortingOrder) {
  auto [canvas, rect] =
      CanvasConstructor::CreateCanvas(std::string(NAME), engine::ui::RenderMode::ScreenSpaceOverlay);
  rect->transform()->SetParent(parent->transform(), false);
  // Made at the top, it was scaled as a root canvas; nested, it takes its parent's scale.
  rect->transform()->SetLocalScale({1.0F, 1.0F, 1.0F});
  Stretch(rect);
  // Lets the nested canvas be ordered by its own number instead of the root canvas's.
  canvas->SetOverrideSorting(true);
  canvas->SetSortingOrder(sortingOrder);
  if (auto* scaler = canvas->gameObject()->GetComponent<engine::ui::CanvasScaler>()) engine::Destroy(scaler);
  _canvas = canvas;
  _constructor = std::make_shared<CanvasConstructor>("Root", rect);
  const float screenHeight = static_cast<float>(std::max(1, engine::Screen::height()));
  _safeAreaTopOffset = rect->sizeDelta().y * (engine::Screen::safeArea().y / screenHeight);
  // Without the behaviour that Initialize adds, the coroutine has no host: the window exists but
  // stays empty.
  if (HiddenMenuBehaviour* behaviour = State()._behaviour.Get()) engine::StartCoroutine(*behaviour, Build());
}

void HiddenMenu::HiddenWindow::SetVisible(bool isVisible) {
  // Switches the "Root" object inside the window and leaves the canvas object active; IsVisible
  // reads the same flag back.
  if (_constructor && _constructor->RootObject != nullptr) _constructor->RootObject->SetActive(isVisible);
  for (const StaticExtension& block : _staticExtensions)
    if (block.type == HiddenMenuStaticExtensionType::OnClosed && block.closed)
      RunBlock(block, [&] { block.closed(); });
}

bool HiddenMenu::HiddenWindow::IsVisible() const {
  return _constructor && _constructor->RootObject != nullptr && _constructor->RootObject->activeSelf();
}

// Runs as a coroutine that uses this window's members after every wait, so the window must outlive
// it; the shared pointer in the state keeps it alive. The waits between stages give the progress
// bar frames in which to show.
engine::Task<void> HiddenMenu::HiddenWindow::Build() {
  // By the time anything below runs, the constructor has returned and SetVisibility has stored the
  // window, so blocks can reach it through CurrentWindow.
  co_await engine::NextFrame{};
  float h = _safeAreaTopOffset + 5.0F;
  RectTransform* root = _constructor->Root;
  root->gameObject()->AddComponent<engine::ui::Image>()->SetColor({0.0F, 0.208F, 0.208F, 1.0F});
  // The height of 1000 is provisional; SetContentHeight replaces it after each stage.
  const CanvasConstructor::RectView view = CanvasConstructor::AddRectView(root, 1000.0F);
  const engine::Rect safe = engine::Screen::safeArea();
  const float width = static_cast<float>(std::max(1, engine::Screen::width()));
  // Turns the safe area's pixels into fractions of the screen width: a safe area starting at 100
  // and 1800 wide on a 2000 pixel screen gives anchors 0.05 and 0.95.
  view.view->SetAnchorMin({safe.x / width, 0.0F});
  view.view->SetAnchorMax({(safe.x + safe.width) / width, 1.0F});
  view.view->SetSizeDelta({0.0F, 0.0F});
  view.view->SetAnchoredPosition({0.0F, 0.0F});
  // Pairs with the width of -25 in SetContentHeight: for a horizontally centred pivot, a shift of
  // 12.5 to the left puts the whole gap on the right, under the scrollbar.
  view.content->SetAnchoredPosition({-rightScrollOffset / 2.0F, 0.0F});
  _contentRoot = view.content;
  _scrollRect = view.view->gameObject()->GetComponent<engine::ui::ScrollRect>();

  // Both anchors and the pivot sit at the right edge, so the 25 wide strip grows inwards and spans
  // the view's height.
  CanvasConstructor::Created scroll = CanvasConstructor::AddObject(
      "Scroll", view.view, {1.0F, 0.0F}, {1.0F, 1.0F}, {0.0F, 0.0F}, {rightScrollOffset, 0.0F}, {1.0F, 0.5F});
  scroll.object->AddComponent<engine::ui::Image>()->SetColor({1.0F, 1.0F, 1.0F, 0.7F});
  auto* bar = scroll.object->AddComponent<engine::ui::Scrollbar>();
  bar->SetDirection(engine::ui::Scrollbar::Direction::BottomToTop);
  CanvasConstructor::Created handle = CanvasConstructor::AddObject("Handle", scroll.rect);
  Stretch(handle.rect);
  auto* handleImage = handle.object->AddComponent<engine::ui::Image>();
  handleImage->SetColor({0.63F, 1.0F, 0.63F, 1.0F});
  bar->SetHandleRect(handle.rect);
  bar->SetTargetGraphic(handleImage);
  if (engine::ui::ScrollRect* scrollRect = _scrollRect.Get()) {
    scrollRect->SetVerticalScrollbar(bar);
    scrollRect->SetVerticalScrollbarVisibility(engine::ui::ScrollRect::ScrollbarVisibility::AutoHide);
  }

  // Added after the content and the scrollbar, so as a later sibling it is drawn over them while
  // the blocks fill in.
  CanvasConstructor::Created loading = CanvasConstructor::AddObject("Loading", view.view);
  Stretch(loading.rect);
  loading.object->AddComponent<engine::ui::Image>()->SetColor({0.6F, 0.6F, 0.6F, 0.7F});
  CanvasConstructor::Created progress = CanvasConstructor::AddObject(
      "Progress", loading.rect, {0.1F, 0.5F}, {0.2F, 0.5F}, {0.0F, 0.0F}, {0.0F, 70.0F}, {0.5F, 0.5F});
  progress.object->AddComponent<engine::ui::Image>()->SetColor({0.3F, 1.0F, 0.3F, 1.0F});
  _loadProgressRect = progress.rect;
  co_await engine::NextFrame{};

  // Must come before the stages below, which all walk the sorted list it leaves in
  // _staticExtensions.
  FindBlocks();
  SetProgress(0.4F);
  co_await engine::NextFrame{};

  // BuildInformation and BuildRows return their own height, which is added to h.
  h += BuildInformation(h);
  SetContentHeight(h);
  SetProgress(0.5F);
  co_await engine::NextFrame{};

  h += BuildRows(h);
  SetContentHeight(h);
  SetProgress(0.7F);
  co_await engine::NextFrame{};

  // Assigned, not added: CallBlocks returns the new running height itself.
  h = CallBlocks(h);
  SetContentHeight(h);
  // The progress bar is a child of this object and goes with it, so its reference is cleared too.
  engine::Destroy(loading.object);
  _loadProgressRect = nullptr;
  _built = true;
}

void HiddenMenu::HiddenWindow::FindBlocks() {
  _staticExtensions = HiddenMenu::Extensions();
  // Highest priority first; equal priorities keep the table's order.
  std::stable_sort(
      _staticExtensions.begin(), _staticExtensions.end(),
      [](const StaticExtension& a, const StaticExtension& b) { return a.priority > b.priority; });
}

void HiddenMenu::HiddenWindow::SetProgress(float right) {
  // Only the right edge moves: at 0.4 the bar covers the view from 0.1 to 0.4 of its width. Once
  // the reference is cleared, this does nothing.
  if (RectTransform* bar = _loadProgressRect.Get()) bar->SetAnchorMax({right, 0.5F});
}

void HiddenMenu::HiddenWindow::SetContentHeight(float h) {
  // The size delta is set as a whole, so the scrollbar's gap has to be repeated with each new
  // height.
  if (RectTransform* content = _contentRoot.Get()) content->SetSizeDelta({-rightScrollOffset, h});
}

float HiddenMenu::HiddenWindow::BuildInformation(float h) {
  engine::ui::Text* text = CanvasConstructor::AddText(_contentRoot.Get(), {0.0F, 1.0F}, {1.0F, 1.0F}, 0.0F);
  RectTransform* rect = text->rectTransform();
  // With the pivot on the top edge, -h puts the top of the text h below the top of the content,
  // and the text grows downwards.
  rect->SetPivot({0.5F, 1.0F});
  rect->SetAnchoredPosition({0.0F, -h});
  text->SetAlignment(engine::ui::TextAnchor::UpperCenter);
  text->SetColor(engine::Color::white());
  text->gameObject()->AddComponent<engine::ui::Outline>();
  text->SetRichText(true);
  text->SetResizeTextMaxSize(30);
  auto* fitter = text->gameObject()->AddComponent<engine::ui::ContentSizeFitter>();
  fitter->SetVerticalFit(engine::ui::ContentSizeFitter::FitMode::PreferredSize);

  std::string info = engine::ApplicationInfo::identifier() + ": <b>" + engine::ApplicationInfo::version() +
                     "</b>\n" + engine::ApplicationInfo::engineName() + ": <b>" +
                     engine::ApplicationInfo::engineVersion() +
                     "</b>\nCore: " + std::to_string(engine::SystemInfo::processorCount()) + "x" +
                     std::to_string(engine::SystemInfo::processorFrequency()) + "hz " +
                     engine::SystemInfo::operatingSystem() +
                     " RAM: " + std::to_string(engine::SystemInfo::systemMemorySize()) +
                     " GPU: " + std::to_string(engine::SystemInfo::graphicsMemorySize()) + "\n";
  // Each block edits the same string in place, so what one appends is seen by the next, in
  // priority order.
  for (const StaticExtension& block : _staticExtensions)
    if (block.type == HiddenMenuStaticExtensionType::BuildInfo && block.buildInfo)
      RunBlock(block, [&] { block.buildInfo(info); });
  // Drops one closing line break so that it does not count as an empty line. The built-in text
  // alone then has two breaks, three lines, and a height of 90.
  if (!info.empty() && info.back() == '\n') info.pop_back();
  const auto lines = static_cast<float>(std::count(info.begin(), info.end(), '\n') + 1);
  text->SetText(info);
  rect->SetSizeDelta({0.0F, 30.0F * lines});
  return text->preferredHeight();
}

float HiddenMenu::HiddenWindow::BuildRows(float h) {
  RectTransform* list = CanvasConstructor::AddVertical(_contentRoot.Get());
  list->SetPivot({0.0F, 1.0F});
  list->SetAnchorMin({0.0F, 1.0F});
  list->SetAnchorMax({1.0F, 1.0F});
  list->SetAnchoredPosition({0.0F, -h});
  _rows = list;
  RectTransform* close = CanvasConstructor::AddHorizontal(list);
  CanvasConstructor::AddButton(close, "Close", [] { HiddenMenu::SetVisibility(false); });

  // Landscape screens take seven buttons to a row; portrait and square ones take four.
  const int rowWidth = engine::Screen::width() > engine::Screen::height() ? 7 : 4;
  int placed = 0;
  int rows = 0;
  RectTransform* row = nullptr;
  for (const StaticExtension& block : _staticExtensions) {
    if (block.type != HiddenMenuStaticExtensionType::Utility || !block.row) continue;
    // A new row starts whenever the placed count is a multiple of the width: at seven to a row,
    // the eighth button opens the second one.
    if (placed % rowWidth == 0) {
      row = CanvasConstructor::AddHorizontal(list);
      ++rows;
    }
    if (RunBlock(block, [&] { block.row(row); })) ++placed;
  }
  int lines = 0;
  // Line blocks go straight into the vertical list, each taking a full line, and count only if
  // they succeed.
  for (const StaticExtension& block : _staticExtensions)
    if (block.type == HiddenMenuStaticExtensionType::GUILine && block.row &&
        RunBlock(block, [&] { block.row(list); }))
      ++lines;
  // The 1 is the row of the Close button. Two button rows and three lines make six lines of 70, a
  // height of 420.
  const float height = singleControllLineHeight * static_cast<float>(1 + rows + lines);
  list->SetSizeDelta({0.0F, height});
  return height;
}

float HiddenMenu::HiddenWindow::CallBlocks(float h) {
  for (const StaticExtension& block : _staticExtensions) {
    if (block.type != HiddenMenuStaticExtensionType::GUIBlock || !block.block) continue;
    float next = h;
    // A block receives the height where it starts and returns the height where it ends, such as
    // 400 in and 550 out. If it throws, next still equals h, so the following block starts at the
    // same place.
    if (RunBlock(block, [&] { next = block.block(_contentRoot.Get(), h); })) h = next;
  }
  return h;
}

}  // namespace tarn
