/*
 * Polls the screen on each Update, raises Changed when its safe area or size differs from the
 * captured one, and equips root canvases with SafeAreaCanvas while tracking is on. Capture decides
 * on tracking. A scan runs on request, after start, a scene load or a screen change, and otherwise
 * at each ScanInterval, which picks up canvases created in between.
 */
#include "game/ui/widgets/SafeAreaService.h"

#include <vector>

#include "engine/core/Application.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/device/Device.h"
#include "engine/ui/Canvas.h"
#include "game/ui/widgets/SafeAreaCanvas.h"

namespace tarn {

namespace {
struct SafeAreaServiceState {
  engine::Event<> changed;
};
}  // namespace

engine::Event<>& SafeAreaService::Changed() { return engine::Statics<SafeAreaServiceState>().changed; }

void SafeAreaService::Bootstrap() {
  engine::GameObject* go = engine::GameObject::Create("SafeAreaService");
  engine::DontDestroyOnLoad(go);
  go->AddComponent<SafeAreaService>();
}

void InstallSafeAreaHooks(engine::Application& app) {
  app.AddStartupHook(engine::StartupStage::AfterSceneLoad, &SafeAreaService::Bootstrap);
}

void SafeAreaService::Capture() {
  _safeArea = engine::Screen::safeArea();
  _width = engine::Screen::width();
  _height = engine::Screen::height();
  const auto w = static_cast<float>(_width);
  const auto h = static_cast<float>(_height);
  const bool partial =
      _safeArea.xMin() > 0.0F || _safeArea.yMin() > 0.0F || _safeArea.xMax() < w || _safeArea.yMax() < h;
  const float aspect = w / h;
  // The lower limit has a tolerance: an aspect of 1.77 still counts as phone-shaped, 1.6 does not.
  _tracking = partial || aspect < PhoneMinAspect - AspectEpsilon || aspect > PhoneMaxAspect;
}

void SafeAreaService::Awake() {
  Capture();
  _scanRequested = true;
  _sceneLoaded = engine::SceneManager::sceneLoaded().Subscribe(
      [this](engine::Scene, engine::LoadSceneMode) { _scanRequested = true; });
}

void SafeAreaService::OnDestroy() { _sceneLoaded.Reset(); }

void SafeAreaService::Update() {
  const engine::Rect safe = engine::Screen::safeArea();
  if (safe.x != _safeArea.x || safe.y != _safeArea.y || safe.width != _safeArea.width ||
      safe.height != _safeArea.height || engine::Screen::width() != _width ||
      engine::Screen::height() != _height) {
    // Capture comes before Invoke, so the stored values are current when listeners run. The event
    // is raised before the tracking test, so canvases already equipped can still take back their
    // shifts when tracking ends.
    Capture();
    _scanRequested = true;
    Changed().Invoke();
  }
  if (!_tracking) {
    // Dropping the request loses nothing: a screen change that turns tracking on makes a new one.
    _scanRequested = false;
    return;
  }
  const float now = engine::Time::unscaledTime();
  if (_scanRequested || now >= _nextScanTime) {
    _scanRequested = false;
    _nextScanTime = now + ScanInterval;
    Scan();
  }
}

void SafeAreaService::Scan() {
  for (engine::ui::CanvasScaler* scaler : engine::FindObjectsOfType<engine::ui::CanvasScaler>()) {
    engine::GameObject* go = scaler->gameObject();
    // Skipping equipped canvases is what lets the scan repeat without adding a second component.
    if (go->GetComponent<SafeAreaCanvas>() != nullptr) continue;
    const engine::ui::Canvas* canvas = go->GetComponent<engine::ui::Canvas>();
    if (canvas == nullptr || !canvas->isRootCanvas() ||
        canvas->renderMode() == engine::ui::RenderMode::WorldSpace) {
      continue;
    }
    go->AddComponent<SafeAreaCanvas>();
  }
}

}  // namespace tarn
