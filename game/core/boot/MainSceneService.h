#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/json/Fields.h"
#include "game/base/IService.h"

namespace tarn {

// A main-menu scene offered for a quest. Kept with the record, and the network's scene
// list admits its scene, but nothing picks one: the main menu is always the default.
struct MenuVariant {
  int QuestID = 0;
  int SceneIndex = 0;
  TARN_FIELDS(QuestID, SceneIndex)
};

// The build indexes of the intro-video and main-menu scenes.
struct LoadingMenuData {
  int _defaultMainMenuIndex = 0;
  int _videoSceneIndex = 0;
  std::vector<MenuVariant> _variants;
  TARN_FIELDS(_defaultMainMenuIndex, _videoSceneIndex, _variants)

  int GetMainMenuIndex() const { return _defaultMainMenuIndex; }
  int GetVideoSceneIndex() const { return _videoSceneIndex; }
  const std::vector<MenuVariant>& GetVariants() const { return _variants; }
};

// Holds the scene indexes the game switches between.
class MainSceneService : public IService {
  TARN_SERVICE_TYPE(MainSceneService)

 public:
  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  int VideoSceneIndex() const { return _videoSceneIndex; }
  int MainMenuSceneIndex() const { return _mainMenuSceneIndex; }
  // The main menu in force when the session type was announced; 0 until then.
  int FirstMainMenuSceneIndex() const { return _firstMainMenuSceneIndex; }

  DebugLogger Logger = IService::Create<MainSceneService>();

 private:
  void Init();

  std::shared_ptr<LoadingMenuData> _loadingMenuData;
  int _videoSceneIndex = 0;
  int _mainMenuSceneIndex = 0;
  int _firstMainMenuSceneIndex = 0;
  engine::Subscription _sessionTypeDefined;
};

}  // namespace tarn
