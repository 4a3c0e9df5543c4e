#pragma once

// The developer switch. The developer tools are reachable only in a developer build
// (CMake's TARN_DEVTOOLS, on in the `dev` and `asan` presets) run with `tarn play --dev`;
// every place that shows one asks IsOn(). A build without the tools has no way to turn it
// on: IsOn() is a constant false there.

#include <string>
#include <utility>

#include "TarnDevtoolsBuild.h"
#include "engine/core/Application.h"

namespace tarn {

class DeveloperSwitch {
 public:
  DeveloperSwitch() = delete;

  static constexpr bool BuildHasDevtools = TARN_DEVTOOLS != 0;

  struct State {
    bool on = false;
    // The public-address and address-information endpoints of the region window; both
    // empty unless the run gave them, and then nothing is asked of the outside.
    std::string publicIpUrl;
    std::string infoIpUrl;
  };

  // A developer build with the switch set for this application.
  static bool IsOn() {
    if constexpr (BuildHasDevtools) {
      return engine::Statics<State>().on;
    } else {
      return false;
    }
  }

  // Set before the application starts. False (and nothing set) in a build without the tools.
  static bool Set(bool on) {
    if constexpr (BuildHasDevtools) {
      engine::Statics<State>().on = on;
      return true;
    } else {
      return !on;
    }
  }

  // The region window's endpoints (checked by the runner); only read with the switch on.
  static void SetIpUrls(std::string publicUrl, std::string infoUrl) {
    if constexpr (BuildHasDevtools) {
      State& state = engine::Statics<State>();
      state.publicIpUrl = std::move(publicUrl);
      state.infoIpUrl = std::move(infoUrl);
    }
  }
  static bool HasIpUrls() { return IsOn() && !engine::Statics<State>().publicIpUrl.empty(); }
  static const std::string& PublicIpUrl() { return engine::Statics<State>().publicIpUrl; }
  static const std::string& InfoIpUrl() { return engine::Statics<State>().infoIpUrl; }
};

}  // namespace tarn
