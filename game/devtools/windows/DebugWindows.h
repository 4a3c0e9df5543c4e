#pragma once

// Three small draggable windows of run-time facts, drawn with the immediate-mode
// interface: StatsManagerGUI (versions, scene, network round trip, frame rate),
// RegionGUI (the device's public address and what the information service says of it,
// from IpChecker; only this window ever shows them) and PhotonSynchronizeTrafficGUI
// (two synchronisation rates, for a client out of a room or the master of its room).
// At start a window at x 0 or less moves to the right edge of the screen.

#include <string>
#include <vector>

#include "engine/core/GuiDrawer.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "game/devtools/windows/IpChecker.h"
#include "platform/multiplayer/CallbackTarget.h"

namespace tarn {

// Moves a window at x <= 0 to the right edge of a screen `screenWidth` wide.
void PlaceAtRightEdge(engine::Rect& rect, float screenWidth);

class StatsManagerGUI : public engine::Component, public engine::IGuiDrawer {
 public:
  static constexpr int WindowId = 91;
  engine::Rect statsRect{0.0F, 100.0F, 200.0F, 50.0F};
  bool TestStats = false;
  float m_refreshRate = 0.1F;  // s
  std::vector<float> m_frameTimings;
  float m_counter = 0.0F;  // s
  float framerate = 0.0F;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnGUI() override;

 private:
  void Content();
  void RefreshLines();

  // The rows' texts, made at each refresh rather than in every interface pass.
  std::string apkLine_, photonLine_, sceneLine_, pingLine_, fpsLine_;
};

class RegionGUI : public engine::Component, public engine::IGuiDrawer {
 public:
  static constexpr int WindowId = 91;
  engine::Rect statsRect{0.0F, 100.0F, 300.0F, 50.0F};
  int m_refreshTime = 1;
  int time = 0;
  IpChecker::IpInfo ipInfo;

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnGUI() override;

 private:
  void Refresh();
  void TakeOver();
};

class PhotonSynchronizeTrafficGUI : public engine::Component,
                                    public engine::IGuiDrawer,
                                    public platform::mp::CallbackTarget {
 public:
  static constexpr int WindowId = 90;
  engine::Rect statsRect{0.0F, 100.0F, 200.0F, 50.0F};
  // The window only shows and keeps the two rates: nothing in the game sends at them.
  int PlayerPerSecondTime = 10;
  int TrafficPerSecondTime = 10;
  int previousPlayerPerSecond = 10;
  int previousTrafficPerSecond = 10;

  void Start() override;
  void OnGUI() override;
  // The window shows for a client out of a room or the master client of its room.
  static bool Shown();

 private:
  void Content();
};

}  // namespace tarn
