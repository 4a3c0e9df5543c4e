/*
 * Draws the debug windows and gathers the values they show. Each window passes its rectangle to
 * Gui::Window() and stores the returned one, so a dragged position carries over to the next pass.
 * The statistics are collected in Update() and turned into text at intervals, the region data is
 * copied from IpChecker's shared result once it arrives, and the synchronisation rates are edited
 * in place by sliders.
 */
#include "game/devtools/windows/DebugWindows.h"

#include <numeric>
#include <string>

#include "engine/core/SceneManager.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "engine/device/Device.h"
#include "engine/text/Format.h"
#include "engine/ui/Gui.h"
#include "platform/multiplayer/Network.h"

namespace tarn {

namespace mp = platform::mp;
using engine::ui::Gui;
using engine::ui::GuiLayout;

namespace {
constexpr float kShrunkHeight = 50.0F;  // a window shrinks back to its content
}

// A positive x counts as a chosen position and is kept. On a screen 1920 wide, a window 200 wide
// at x 0 moves to 1720.
void PlaceAtRightEdge(engine::Rect& rect, float screenWidth) {
  if (rect.x <= 0.0F) rect.x = screenWidth - rect.width;
}

// ---- StatsManagerGUI ----------------------------------------------------------

void StatsManagerGUI::Awake() { m_frameTimings.reserve(static_cast<std::size_t>(1.0F / m_refreshRate) + 30); }

void StatsManagerGUI::Start() {
  PlaceAtRightEdge(statsRect, static_cast<float>(engine::Screen::width()));
  RefreshLines();
}

// The strings are members filled with assign and append, so their buffers can be reused from one
// refresh to the next.
void StatsManagerGUI::RefreshLines() {
  apkLine_.assign("APK Version: ").append(engine::ApplicationInfo::version());
  photonLine_.assign("Photon Version: ").append(mp::Network::settings().appVersion);
  sceneLine_.assign("Scene: ").append(engine::SceneManager::GetActiveScene().name());
  pingLine_.assign("Ping: ")
      .append(std::to_string(mp::Network::RoundTripTimeVariance()))
      .append("[+/-")
      .append(std::to_string(mp::Network::ResentReliableCommands()))
      .append("]");
  fpsLine_.assign("FPS: ").append(engine::FormatCustom(static_cast<double>(framerate), "0.0"));
}

void StatsManagerGUI::Update() {
  const float frame = engine::Time::unscaledDeltaTime();
  m_frameTimings.push_back(frame);
  m_counter += frame;
  if (m_counter < m_refreshRate) return;
  // Keeps the remainder, so the time past the interval counts towards the next one. A single frame
  // of 0.35 s leaves about 0.05 and causes one refresh, not three.
  m_counter = std::fmod(m_counter, m_refreshRate);
  const float total = std::accumulate(m_frameTimings.begin(), m_frameTimings.end(), 0.0F);
  // Frame count over summed time, so long frames weigh by their length; a sum of zero gives 0
  // instead of a division by zero.
  framerate = total > 0.0F ? static_cast<float>(m_frameTimings.size()) / total : 0.0F;
  m_frameTimings.clear();
  // The rate is measured even while the rows are hidden, but their texts are not rebuilt then.
  if (TestStats) RefreshLines();
}

void StatsManagerGUI::OnGUI() {
  statsRect = Gui::Window(
      WindowId, statsRect, [this](int) { Content(); }, "StatsManagerGUI");
}

void StatsManagerGUI::Content() {
  const bool shown = TestStats;
  TestStats = GuiLayout::Toggle(TestStats, "TestingStats");
  // Update() skips the texts while the rows are hidden, so they are rebuilt at the moment of
  // opening; otherwise old or empty rows would show until the next refresh.
  if (TestStats && !shown) RefreshLines();
  if (TestStats) {
    GuiLayout::Label(apkLine_);
    GuiLayout::Label(photonLine_);
    GuiLayout::Label(sceneLine_);
    GuiLayout::Label(pingLine_);
    GuiLayout::Label(fpsLine_);
  }
  if (Gui::changed()) statsRect.height = kShrunkHeight;
  Gui::DragWindow();
}

// ---- RegionGUI ----------------------------------------------------------------

void RegionGUI::Awake() { engine::StartCoroutine(*this, IpChecker::GetExternalIPAddress()); }

void RegionGUI::Start() {
  PlaceAtRightEdge(statsRect, static_cast<float>(engine::Screen::width()));
  IpChecker::GetLocalIPAddress();  // for its log line
  Refresh();
}

// Copies the shared answer once. While the window has no address it keeps looking, and an answer
// with an empty ip is passed over; after a copy with an address, later changes of the shared value
// are not taken.
void RegionGUI::TakeOver() {
  const std::optional<IpChecker::IpInfo>& received = IpChecker::ipInfo();
  if (ipInfo.ip.empty() && received && !received->ip.empty()) ipInfo = *received;
}

void RegionGUI::Refresh() {
  TakeOver();
  time = 0;
}

void RegionGUI::FixedUpdate() {
  // Counts fixed steps, not seconds: at the default m_refreshTime of 1 the count reaches the limit
  // on each step and Refresh() sets it back to 0.
  ++time;
  if (time >= m_refreshTime) Refresh();
  TakeOver();
}

void RegionGUI::OnGUI() {
  statsRect = Gui::Window(
      WindowId, statsRect,
      [this](int) {
        GuiLayout::BeginHorizontal();
        GuiLayout::Label("   IP Address:  " + ipInfo.ip);
        GuiLayout::Label("   HostName:    " + ipInfo.hostname);
        GuiLayout::Label("   City:        " + ipInfo.city);
        GuiLayout::Label("   Region:      " + ipInfo.region);
        GuiLayout::Label("   Country:     " + ipInfo.country);
        GuiLayout::Label("   Location:    " + ipInfo.loc);
        GuiLayout::Label("   Organization:" + ipInfo.org);
        GuiLayout::Label("   Postal:      " + ipInfo.postal);
        GuiLayout::Label("   Timezone:    " + ipInfo.timezone);
        GuiLayout::EndHorizontal();
        Gui::DragWindow();
      },
      "RegionInfoGUI");
}

// ---- PhotonSynchronizeTrafficGUI ----------------------------------------------

bool PhotonSynchronizeTrafficGUI::Shown() { return !mp::Network::InRoom() || mp::Network::IsMasterClient(); }

void PhotonSynchronizeTrafficGUI::Start() {
  PlaceAtRightEdge(statsRect, static_cast<float>(engine::Screen::width()));
  previousPlayerPerSecond = PlayerPerSecondTime;
  previousTrafficPerSecond = TrafficPerSecondTime;
}

void PhotonSynchronizeTrafficGUI::OnGUI() {
  // Asked in every pass, so the window disappears once the client is in a room it is not master
  // of, and returns when that changes.
  if (!Shown()) return;
  statsRect = Gui::Window(
      WindowId, statsRect, [this](int) { Content(); }, "PhotonPerSecondTimeGUI");
}

void PhotonSynchronizeTrafficGUI::Content() {
  GuiLayout::Label("PlayersSynchronizePerSecond - " + std::to_string(PlayerPerSecondTime));
  // The slider works in floats from 5 to 60 and the cast drops the fraction, so 12.9 is kept as
  // 12.
  PlayerPerSecondTime =
      static_cast<int>(GuiLayout::HorizontalSlider(static_cast<float>(PlayerPerSecondTime), 5, 60));
  GuiLayout::Space(10.0F);
  GuiLayout::Label("TrafficSynchronizePerSecond - " + std::to_string(TrafficPerSecondTime));
  TrafficPerSecondTime =
      static_cast<int>(GuiLayout::HorizontalSlider(static_cast<float>(TrafficPerSecondTime), 5, 60));
  if (PlayerPerSecondTime != previousPlayerPerSecond) previousPlayerPerSecond = PlayerPerSecondTime;
  if (TrafficPerSecondTime != previousTrafficPerSecond) previousTrafficPerSecond = TrafficPerSecondTime;
  if (Gui::changed()) statsRect.height = kShrunkHeight;
  Gui::DragWindow();
}

}  // namespace tarn
