#include "game/GameInstall.h"

#include "engine/core/Application.h"
#include "game/core/BootScene.h"
#include "game/core/TimeService.h"
#include "game/ui/InputInstall.h"

namespace tarn {

void InstallGame(engine::Application& app) {
  engine::Application::Scope scope(app);
  TimeService::InstallHooks(app);
  InstallInputHooks(app);
  BootScene::Register();
}

}  // namespace tarn
