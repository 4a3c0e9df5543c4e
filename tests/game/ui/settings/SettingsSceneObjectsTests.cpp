/*
 * Loads real scenes and checks what they carry for the settings: graphics levels with their
 * pipelines, one settings screen in the panel registry, and a CameraDist on the camera in use. The
 * tests load a scene, reach the screen through a shared lookup, and read state that the scene or
 * the screen's start code has set. In both scenes the screen's canvas group sits on an inactive
 * object, but the menu leaves it opaque and interactable while the road scene leaves it
 * transparent and not interactable.
 */
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Device.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/RenderPipeline.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScreenView.h"
#include "engine/ui/Slider.h"
#include "game/core/boot/MenuScene.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/run/Linker.h"
#include "game/ui/settings/CameraDist.h"
#include "game/ui/settings/SettingsController.h"
#include "game/ui/settings/SettingsSceneObjects.h"
#include "game/vehicle/camera/Kestro_Camera.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/OfflineHighwayRun.h"

namespace tarn {
namespace {

// Scene index for the road-scene test, passed to LoadScene as MenuScene::BuildIndex is for the
// menu.
constexpr int kSunset = 5;

class SettingsSceneObjectsTest : public test::AppFixture {
 protected:
  // Counts the screens by dynamic cast before fetching one by type, so a second registered screen
  // fails the count instead of going unnoticed. ASSERT macros need a void function, so a failure
  // here does not stop the test; the two hidden-screen tests check the pointer themselves before
  // using it.
  static SettingsController* OnlySettings() {
    SettingsController* found = nullptr;
    // One settings screen; a road scene's pause panel is registered beside it.
    int screens = 0;
    for (const IPanel* panel : MainUIController::elements())
      if (dynamic_cast<const SettingsController*>(panel) != nullptr) ++screens;
    EXPECT_EQ(screens, 1);
    EXPECT_TRUE(MainUIController::TryGetElement(found));
    return found;
  }
};

TEST_F(SettingsSceneObjectsTest, TheGameHasFourGraphicsLevelsEachDrawingWithItsOwnPipeline) {
  SettingsSceneObjects::InstallGraphicsLevels();
  EXPECT_EQ(engine::QualitySettings::names(), (std::vector<std::string>{"Low", "Medium", "High", "Ultra"}));
  // Filled in level order, so the last comparison checks the order of the screen's pipelines as
  // well as their identity.
  std::vector<engine::RenderPipelineAssetPtr> seen;
  for (int level = 0; level < 4; ++level) {
    engine::QualitySettings::SetQualityLevel(level);
    engine::RenderPipelineAssetPtr current = engine::GraphicsSettings::currentRenderPipeline();
    ASSERT_NE(current, nullptr);
    // A level that merely drew with the default pipeline would pass the comparison with earlier
    // levels, so it is ruled out separately.
    EXPECT_NE(current, engine::GraphicsSettings::defaultRenderPipeline());
    for (const auto& earlier : seen) EXPECT_NE(current, earlier) << "level " << level;
    seen.push_back(current);
  }
  // The screens switch the very assets the levels draw with.
  MenuScene::Register();
  engine::SceneManager::LoadScene(MenuScene::BuildIndex);
  EXPECT_EQ(OnlySettings()->renderPipelines, seen);
}

TEST_F(SettingsSceneObjectsTest, TheMenuStartsItsScreenHiddenButReadyForThePlayerAndItsCameraListens) {
  MenuScene::Register();
  engine::SceneManager::LoadScene(MenuScene::BuildIndex);
  Tick();
  SettingsController* settings = OnlySettings();
  ASSERT_NE(settings, nullptr);
  EXPECT_TRUE(settings->gameObject()->activeInHierarchy())
      << "active at load, so its start applies the store";
  EXPECT_TRUE(engine::PlayerPrefs::HasKey("Graphic"));
  const engine::ui::CanvasGroup& group = *settings->settingsCanvasGroup;
  // The controller is active in the hierarchy while this object is not, so the group cannot sit on
  // the controller's own object or on a parent of it.
  EXPECT_FALSE(group.gameObject()->activeSelf());
  EXPECT_TRUE(group.interactable());
  EXPECT_FLOAT_EQ(group.alpha(), 1.0F);
  // The hub shows its own screen; nothing of the settings is on it.
  for (const engine::ui::ScreenElement& element : engine::ui::ScreenView::Capture()) {
    const engine::GameObject* shown = element.object.Get();
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->transform()->IsChildOf(group.gameObject()->transform())) << element.line();
  }

  engine::Camera* camera = engine::Camera::main();
  ASSERT_NE(camera, nullptr);
  ASSERT_NE(camera->GetComponent<CameraDist>(), nullptr);
  EXPECT_FLOAT_EQ(camera->layerCullDistances()[0], 450.0F);
}

TEST_F(SettingsSceneObjectsTest, ARoadSceneCarriesAHiddenScreenAndItsRigCameraListens) {
  test::PrepareOfflineHighwayRun(app(), 0.02F);
  engine::SceneManager::LoadScene(kSunset);
  Tick(0.02F);
  SettingsController* settings = OnlySettings();
  ASSERT_NE(settings, nullptr);
  const engine::ui::CanvasGroup& group = *settings->settingsCanvasGroup;
  EXPECT_FALSE(group.gameObject()->activeSelf());
  EXPECT_FALSE(group.interactable());
  EXPECT_FLOAT_EQ(group.alpha(), 0.0F);

  // The camera is reached through the rig here, not through Camera::main as in the menu test,
  // because it is the rig's view that must follow the slider.
  Kestro_Camera* rig = Linker::Instance()->Kestro_Camera.Get();
  ASSERT_NE(rig, nullptr);
  auto* view = rig->GetComponentInChildren<engine::Camera>(true);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetComponent<CameraDist>(), nullptr);
  // Moving the slider must reach layer 4 without a further tick, while layer 31 stays at 0: the
  // distance is not spread over all layers.
  settings->distSlider->SetValue(250.0F);
  EXPECT_FLOAT_EQ(view->layerCullDistances()[4], 250.0F);
  EXPECT_FLOAT_EQ(view->layerCullDistances()[31], 0.0F);
}

}  // namespace
}  // namespace tarn
