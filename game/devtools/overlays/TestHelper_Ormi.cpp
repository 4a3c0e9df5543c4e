/*
 * Draws a test overlay with immediate-mode calls and collects the errors logged while it is
 * enabled. SetActive creates the single instance; OnEnable then lays out the rectangles and
 * subscribes HandleLog, which fills entries_. LateUpdate moves the button and refreshes the
 * figures once a second, while OnGUI draws them and turns clicks into OpenLog, CloseLog or a copy.
 * The log view shows a text built when it opens, and additionalLine, kept in step with entries_,
 * gives it its height.
 */
#include "game/devtools/overlays/TestHelper_Ormi.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogTrace.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/device/Clipboard.h"
#include "engine/device/Device.h"
#include "engine/input/Input.h"
#include "engine/text/Format.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Gui.h"

namespace tarn {

namespace {

struct OverlayState {
  engine::Ref<TestHelper_Ormi> instance;
};

// Clamping the search result to the text's size lets the last line end without a newline, and
// start then passes the size and ends the loop. "a\n\nb" gives "a" and "b"; an empty text gives no
// lines.
std::vector<std::string> NonEmptyLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The primary pointer in interface pixels (from the top left): the first touch, else the mouse.
bool PointerHeld(glm::vec2& at) {
  const float height = static_cast<float>(engine::Screen::height());
  if (engine::Input::touchCount() > 0) {
    const glm::vec2 p = engine::Input::GetTouch(0).position;
    // Input counts y from the bottom and the interface from the top: on a screen 1080 high, 1000
    // becomes 80.
    at = {p.x, height - p.y};
    return true;
  }
  const glm::vec3 mouse = engine::Input::mousePosition();
  at = {mouse.x, height - mouse.y};
  return engine::Input::GetMouseButton(0);
}

}  // namespace

TestHelper_Ormi* TestHelper_Ormi::Instance() { return engine::Statics<OverlayState>().instance.Get(); }

bool TestHelper_Ormi::IsActive() {
  const TestHelper_Ormi* overlay = Instance();
  return overlay != nullptr && overlay->gameObject()->activeSelf();
}

// The overlay is made even when the first call passes false; it is then switched off straight
// away.
void TestHelper_Ormi::SetActive(bool isActive) {
  if (Instance() == nullptr) {
    engine::GameObject* holder = engine::GameObject::Create(ObjectName);
    engine::Statics<OverlayState>().instance = holder->AddComponent<TestHelper_Ormi>();
    engine::DontDestroyOnLoad(holder);
  }
  Instance()->gameObject()->SetActive(isActive);
}

// Runs at each enabling, so a dragged button goes back to its starting place and the sizes follow
// the current screen. At 1920 x 1080 the button is 124.8 by 64.8 pixels at (19.2, 540).
void TestHelper_Ormi::OnEnable() {
  const auto width = static_cast<float>(engine::Screen::width());
  const auto height = static_cast<float>(engine::Screen::height());
  maxLogLineCount = width < height ? 55 : 110;
  mainBtnRect = {width * 0.01F, height * 0.5F, std::max(width, height) * 0.065F,
                 std::min(width, height) * 0.06F};
  systemInfoRect = {5.0F, 0.0F, width * 0.5F, height * 0.5F};
  // The callback holds a bare this, so the subscription must not outlive the component; OnDisable
  // resets it. Entries collected earlier stay across a switch off and on.
  logSubscription_ = engine::Application::Require().logMessageReceived.Subscribe(
      [this](engine::LogType type, const std::string& text, const engine::Object*) {
        HandleLog(type, text);
      });
}

void TestHelper_Ormi::OnDisable() { logSubscription_.Reset(); }

void TestHelper_Ormi::HandleLog(engine::LogType type, const std::string& text) {
  if (type == engine::LogType::Warning || type == engine::LogType::Log) return;
  ++errorsCount;
  const std::vector<std::string> lines = NonEmptyLines(text);
  // The log keeps no stack trace: a logged exception's nested causes stand for its lines.
  const std::vector<std::string> trace = NonEmptyLines(engine::CurrentLogTrace());
  Entry entry;
  // At least 1, because it is the divisor below.
  const int perLine = std::max(1, maxLogLineCount);
  const std::string first = lines.empty() ? std::string() : lines.front();
  entry.text = "-- " + first + "\n";
  // Estimates the wrapped lines by character count: 120 characters at 55 to a line add 2. The
  // prefix is not counted.
  entry.extraLines = static_cast<int>(first.size()) / perLine;
  for (std::size_t i = 0; i < trace.size() && i < static_cast<std::size_t>(TraceLines); ++i) {
    entry.text += " > " + trace[i] + "\n";
    entry.extraLines += static_cast<int>(trace[i].size()) / perLine;
  }
  entry.text += "\n";
  // additionalLine must equal the sum of extraLines over entries_, so what is added here is taken
  // off again when an entry is dropped.
  additionalLine += entry.extraLines;
  entries_.push_back(std::move(entry));
  // A long run keeps its newest errors only; the count still tells how many there were.
  while (entries_.size() > MaxEntries) {
    // Subtracted first, since pop_front destroys the entry that holds the number.
    additionalLine -= entries_.front().extraLines;
    entries_.pop_front();
  }
}

std::string TestHelper_Ormi::errorsList() const {
  std::string text;
  for (const Entry& entry : entries_) text += entry.text;
  return text;
}

// A colour tag returned here stays open; SystemInfo closes it, so the limit of 50 must be the same
// in both.
std::string_view TestHelper_Ormi::FpsColor(int fps) {
  if (fps < 15) return "<color=red>";
  if (fps < 50) return "<color=orange>";
  return {};
}

// The slider counts half steps: 3.7 is cut to 3 and gives 1.5, and the top position 6 gives 3.
float TestHelper_Ormi::TimeScaleForSlider(float value) { return std::trunc(value) * 0.5F; }

// The time since start loses its fraction before it is split: 3725.9 s becomes 3725 and shows as
// 62:05.
std::string TestHelper_Ormi::SystemInfo(std::string_view scene, float sinceLoad, double sinceStart, int fps) {
  const auto whole = static_cast<long long>(sinceStart);
  std::string text =
      "Scene: <b>" + std::string(scene) + "</b> : " + engine::ToStringShortest(sinceLoad) + " sec";
  // Minutes are not capped at 59.
  text += "\nTime: " + engine::FormatD(whole / 60, 2) + ":" + engine::FormatD(whole % 60, 2);
  text += std::string(FpsColor(fps)) + " FPS: " + std::to_string(fps);
  if (fps < 50) text += "</color>";
  return text;
}

// A drag starts only on the frame of the press and inside the button, so a held pointer that
// slides over it does not pick it up. It lasts until release, even if the pointer leaves the
// rectangle.
void TestHelper_Ormi::Drag() {
  glm::vec2 pointer{0.0F};
  const bool held = PointerHeld(pointer);
  const glm::vec2 centre{mainBtnRect.x + mainBtnRect.width * 0.5F, mainBtnRect.y + mainBtnRect.height * 0.5F};
  if (!drag && held && engine::Input::GetMouseButtonDown(0) && mainBtnRect.Contains(pointer)) {
    drag = true;
    // Keeps the distance from pointer to centre, so the button does not jump when gripped off
    // centre. Gripped at (90, 45) with its centre at (100, 50), it keeps (10, 5); a pointer at
    // (190, 45) then puts the centre at (200, 50).
    startTouch = centre - pointer;
  }
  if (drag && held) {
    const glm::vec2 to = pointer + startTouch;
    mainBtnRect.x = to.x - mainBtnRect.width * 0.5F;
    mainBtnRect.y = to.y - mainBtnRect.height * 0.5F;
  }
  if (!held) drag = false;
}

void TestHelper_Ormi::Refresh() {
  const double now = engine::Time::realtimeSinceStartupAsDouble();
  if (now <= nextUpdateTime) return;
  nextUpdateTime = static_cast<float>(now + 1.0);
  const float frame = engine::Time::unscaledDeltaTime();
  // The rate comes from this one frame, not from a mean over the second: 0.016 s gives 62.5, cut
  // to 62. A zero duration gives 0.
  lastFPS = frame > 0.0F ? static_cast<int>(1.0F / frame) : 0;
  // While closed, the button's caption needs only lastFPS, so the text is not built.
  if (open)
    totalSystemInfo = SystemInfo(engine::SceneManager::GetActiveScene().name(),
                                 engine::Time::timeSinceLevelLoad(), now, lastFPS);
}

void TestHelper_Ormi::LateUpdate() {
  Drag();
  Refresh();
}

// Takes a copy of the collected text, so errors that arrive while the log is open show at the next
// opening. It needs labelStyle_, which OnGUI sets up before it can call this.
void TestHelper_Ormi::OpenLog() {
  errorContent = errorsList();
  const auto breaks = static_cast<float>(std::count(errorContent.begin(), errorContent.end(), '\n'));
  // The huge width keeps the sample from wrapping, so this is the height of a single line.
  const float lineHeight = labelStyle_.CalcHeight("Ag", 1e6F);
  errorContentRect = {0.0F, 0.0F, static_cast<float>(engine::Screen::width()) * 0.95F,
                      lineHeight * (breaks + static_cast<float>(additionalLine))};
  // Starts at the full height, because the newest entries stand last.
  scrollPosition = {0.0F, errorContentRect.height};
  openErrorsLog = true;
  // The game's interface ignores touches while the log is open.
  if (engine::ui::EventSystem* current = engine::ui::EventSystem::current()) {
    // Remembered so that CloseLog enables the very system that was disabled here.
    eventSystem = current;
    current->SetEnabled(false);
  }
}

// The reference is null when no event system was current at opening; there is then nothing to
// enable.
void TestHelper_Ormi::CloseLog() {
  errorContent.clear();
  if (engine::ui::EventSystem* saved = eventSystem.Get()) saved->SetEnabled(true);
  eventSystem = nullptr;
  openErrorsLog = false;
}

void TestHelper_Ormi::OnGUI() {
  using engine::ui::Gui;
  if (!stylesMade_) {
    btnStyle_ = Gui::skin().GetStyle("Button");
    labelStyle_ = Gui::skin().GetStyle("label");
    // The font follows the button's height, which OnEnable has set by now; the styles are made
    // once and keep that size.
    btnStyle_.fontSize = static_cast<int>(mainBtnRect.height * 0.5F);
    labelStyle_.fontSize = btnStyle_.fontSize;
    stylesMade_ = true;
  }
  const auto width = static_cast<float>(engine::Screen::width());
  const auto height = static_cast<float>(engine::Screen::height());
  if (openErrorsLog) {
    scrollPosition =
        Gui::BeginScrollView({5.0F, 0.0F, width - 15.0F, height}, scrollPosition, errorContentRect);
    const engine::Rect closer{0.0F, 0.0F, errorContentRect.width - 20.0F, errorContentRect.height};
    // The whole text is one button, so a click anywhere on it closes the log. CloseLog empties
    // errorContent, so the label below draws nothing in that pass, and EndScrollView still pairs
    // with its begin.
    if (Gui::Button(closer, "", btnStyle_)) CloseLog();
    Gui::Label(closer, errorContent, labelStyle_);
    Gui::EndScrollView();
    return;
  }
  const std::string caption = open ? std::string("Hide") : std::to_string(lastFPS);
  if (Gui::Button(mainBtnRect, caption, btnStyle_)) open = !open;
  if (open) {
    Gui::Label(systemInfoRect, totalSystemInfo, labelStyle_);
    const engine::Rect slider{mainBtnRect.x + mainBtnRect.width * 1.1F, mainBtnRect.y,
                              mainBtnRect.width * 3.0F, mainBtnRect.height};
    const float shown = engine::Time::timeScale() * 2.0F;
    const float moved = Gui::HorizontalSlider(slider, shown, 0.0F, 6.0F);
    // Set only when the slider has moved, so a scale chosen elsewhere is not rounded. A scale of
    // 0.3 shows at 0.6, and writing that back each pass would cut it to 0 and pause the game.
    if (moved != shown) engine::Time::SetTimeScale(TimeScaleForSlider(moved));
    Gui::Label({slider.x, slider.y - mainBtnRect.height, slider.width, mainBtnRect.height},
               "<b>Scale x" + engine::ToStringShortest(engine::Time::timeScale()) + "</b>", labelStyle_);
  }
  if (errorsCount > 0) {
    const engine::Rect errors{mainBtnRect.x, mainBtnRect.y + mainBtnRect.height + 3.0F,
                              mainBtnRect.width * 2.0F, mainBtnRect.height};
    if (Gui::Button(errors, "ERRORS: " + std::to_string(errorsCount), btnStyle_)) OpenLog();
    const engine::Rect copy{errors.x, errors.y + errors.height + 3.0F, errors.width, errors.height};
    // Builds the text anew, since errorContent is filled only while the log is open.
    if (Gui::Button(copy, "Click to copy", btnStyle_)) engine::GUIUtility::SetSystemCopyBuffer(errorsList());
  }
}

}  // namespace tarn
