#pragma once

namespace tarn::engine {
class Application;
}

namespace tarn {

// Registers the start-up hooks of analytics and of the ad grace with `app`: state
// resets first, the gate, the dispatcher, the device report and the ad grace before
// the first scene, the gate's watchdog and the library-level sender after it.
void InstallAnalyticsHooks(engine::Application& app);

}  // namespace tarn
