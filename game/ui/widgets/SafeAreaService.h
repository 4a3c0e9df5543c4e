#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace tarn {

// Watches the screen's safe area and size, announces their changes and gives every
// root canvas in a screen mode a SafeAreaCanvas. On a phone-shaped screen whose safe
// area is the whole screen it never scans: nothing there needs adjusting.
class SafeAreaService : public engine::Component {
 public:
  static constexpr float PhoneMinAspect = 1.7777778F;  // 16:9
  static constexpr float PhoneMaxAspect = 2.24F;
  static constexpr float ScanInterval = 0.5F;  // s, unscaled
  static constexpr float AspectEpsilon = 0.01F;

  // The safe area or the screen size changed.
  static engine::Event<>& Changed();

  // Start-up hook after the first scene's load: the service on a kept object.
  static void Bootstrap();

  engine::Rect _safeArea;
  int _width = 0;
  int _height = 0;
  bool _tracking = false;
  bool _scanRequested = false;
  float _nextScanTime = 0.0F;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Capture();
  static void Scan();

  engine::Subscription _sceneLoaded;
};

// Registers the service's start-up hook.
void InstallSafeAreaHooks(engine::Application& app);

}  // namespace tarn
