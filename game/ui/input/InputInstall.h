#pragma once

namespace tarn::engine {
class Application;
}

namespace tarn {

// Connects the interface to the input layer and registers the input start-up hooks:
// the car-input gate is reset at the earliest stage, the device tracker is made
// before the first scene, the back key guard, the race hotkeys and the controller
// navigation after it.
void InstallInputHooks(engine::Application& app);

}  // namespace tarn
