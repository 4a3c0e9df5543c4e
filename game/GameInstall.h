#pragma once

namespace tarn::engine {
class Application;
}

namespace tarn {

// Registers the game's scenes and start-up hooks with `app`; call before app.Start(0).
void InstallGame(engine::Application& app);

}  // namespace tarn
