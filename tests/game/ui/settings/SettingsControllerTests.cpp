/*
 * Drives the settings screen through whole scene loads and checks what each choice does to the
 * preference store, the render pipelines, the frame rate, the audio, the cameras and the analytics
 * events. A test describes the device first, then loads a scene and ticks a frame so the screen
 * applies its stored or default values, and then acts through taps, sliders or direct calls. The
 * scene builders write the new screen into the fixture, so the accessors follow the latest load.
 * Preferences outlive a scene load within a test, which lets a table of cases reload the same
 * scene with one value changed.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/device/Device.h"
#include "engine/localization/Localization.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/RenderPipeline.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/player/ConstValue.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/remote/analytics/FirebaseGate.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/run/Linker.h"
#include "game/ui/settings/CameraDist.h"
#include "game/ui/settings/SettingsController.h"
#include "game/ui/settings/SettingsSceneObjects.h"
#include "game/ui/settings/SimpleToggleSettings.h"
#include "game/vehicle/Kestro_Settings.h"
#include "platform/testing/FakeAnalyticsClient.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::PlayerPrefs;
using engine::SystemLanguage;
using platform::FakeAnalyticsClient;

constexpr int kMenu = 0;  // without the scene service, index 0 reads as the main menu
// Any load under this index gets race behaviour, such as the uncapped 120 frame rate, because the
// index is not 0.
constexpr int kRoad = 5;

// The first launch of an install (analytics open, so the player's changes report), with
// the localisation running, an event system kept across loads, the game's graphics
// levels, and two scenes: the menu with its settings screen, and a road scene with its
// registry, main UI, a camera rig's camera and the hidden screen.
class SettingsTest : public test::AppFixture {
 protected:
  // Member initialisers run before this body, so `fake` already exists although it is declared
  // near the end of the class. It is installed before the analytics start, so what they send is
  // recorded there.
  SettingsTest() {
    FakeAnalyticsClient::Install(fake);
    FirebaseAnalytic::Start();
    FirebaseGate::OnResult(true, "Available");
    FirebaseAnalytic::FirstOpen();
    FirebaseAnalytic::NewUser();
    SettingsSceneObjects::InstallGraphicsLevels();
    engine::GameObject* kept = engine::GameObject::Create("Kept");
    kept->AddComponent<engine::LocalizationManager>();
    // The pointer is taken once and stays good after a load, because its object is marked to
    // survive one.
    events = kept->AddComponent<engine::ui::EventSystem>();
    engine::DontDestroyOnLoad(kept);

    // The builder runs at each load, not here. It replaces `screen`, so a reference to the
    // previous controller must not be used after another Open.
    engine::SceneManager::RegisterScene(kMenu, "Menu",
                                        [this] { screen = SettingsSceneObjects::AddTo(nullptr); });
    engine::SceneManager::RegisterScene(kRoad, "Road", [this] {
      engine::GameObject::Create("Linker")->AddComponent<Linker>();
      engine::GameObject* rig = engine::GameObject::Create("Camera");
      // The tag is what lets Camera::main find this camera, and the bloom checks reach its data
      // through that lookup.
      rig->SetTag(engine::Camera::kMainCameraTag);
      rig->AddComponent<engine::Camera>();
      rig->AddComponent<engine::UniversalAdditionalCameraData>();
      rig->AddComponent<CameraDist>();
      engine::GameObject* ui = engine::GameObject::Create("MainUI");
      mainUi = ui->AddComponent<MainUIController>();
      screen = SettingsSceneObjects::AddHidden(ui->transform());
    });
  }

  // A device as the player parameters class it on its first start.
  void Device(int memoryMb, SystemLanguage language, bool weak = false) {
    // Memory and language have to be in place before Prepare, and the whole call before Open,
    // since the screen's first frame picks its defaults from this classing.
    engine::SystemInfo::Data().systemMemorySize = memoryMb;
    engine::SystemInfo::Data().systemLanguage = language;
    // The flag is written just for a weak device, so otherwise the key stays absent. With it set,
    // even 8192 MB ends at the 0.8 scale without anti-aliasing.
    if (weak) PlayerPrefs::SetInt(ConstValue::_lowDeviceKey, 1);
    params.Prepare();
  }

  // Loads a scene; its settings start on the first frame.
  void Open(int scene) {
    engine::SceneManager::LoadScene(scene);
    // Loading builds the objects, but the screen applies its settings in this frame. A test that
    // wants the state before that calls LoadScene itself.
    Tick();
  }

  // Dereferences the latest screen without a check, so a scene that builds one must have been
  // loaded first.
  SettingsController& settings() { return *screen.controller; }
  engine::Camera* MainCamera() { return engine::Camera::main(); }

  // Gives the player's reported actions in the order sent. The action is the second parameter of a
  // first-session event; events with other names are passed over.
  std::vector<std::string> Funnel() const {
    std::vector<std::string> actions;
    for (const auto& e : fake->events())
      if (e.name == "FirstSessionEvent") actions.push_back((*e.parameters)[1].Text());
    return actions;
  }

  // Taps the middle of what shows `text`, as a finger would.
  void TapOn(const std::string& text) {
    // The first element with exactly this text wins. Corners 0 and 2 are opposite, so their
    // average is the centre: (100, 40) and (300, 80) give (200, 60). The tap goes through the
    // event system rather than calling a handler.
    for (const engine::ui::ScreenElement& e : engine::ui::ScreenView::Capture()) {
      if (e.text != text || !e.object) continue;
      const auto corners = e.object->GetComponent<engine::ui::RectTransform>()->worldCorners();
      events->Tap({(corners[0].x + corners[2].x) / 2.0F, (corners[0].y + corners[2].y) / 2.0F});
      return;
    }
    // The failure is recorded without ending the test, and the rendered screen in the message
    // shows what could have been tapped.
    ADD_FAILURE() << "nothing on screen reads " << text << "\n" << engine::ui::ScreenView::Render();
  }

  // Turns a row of toggles into its marks in row order, to be compared with Only. A wrong mark and
  // a second mark both show up.
  static std::vector<bool> Marks(const std::vector<engine::Ref<SimpleToggleSettings>>& row) {
    std::vector<bool> marks;
    marks.reserve(row.size());
    for (const auto& toggle : row) marks.push_back(toggle->clicked);
    return marks;
  }
  // Builds a row with a single mark: Only(1, 4) is {false, true, false, false}. The index must be
  // below `count`, as the access is not checked.
  static std::vector<bool> Only(int index, std::size_t count) {
    std::vector<bool> marks(count, false);
    marks[static_cast<std::size_t>(index)] = true;
    return marks;
  }

  // Shared with the installed client, so the events sent by the game can be read here.
  std::shared_ptr<FakeAnalyticsClient> fake = std::make_shared<FakeAnalyticsClient>();
  AdditionalParamsService params;
  engine::ui::EventSystem* events = nullptr;
  SettingsScreen screen;
  MainUIController* mainUi = nullptr;
};

// ---- first start ----

struct FirstStart {
  // Also becomes the suffix of the generated test's name, so it must be unique and hold just
  // letters, digits or underscores.
  const char* name;
  int memoryMb;
  bool weak;
  SystemLanguage system;
  // Position in the game's own language list, as stored under "Language"; it is not the
  // SystemLanguage value.
  int language;
  const char* languageName;
  // Position in the row of four scales. In the table 3 goes with a scale of 1.0 and 2 with 0.8.
  int resolution;
  float scale;
  // Position in the anti-aliasing row, not a sample count: 0 means 1 sample and 1 means 2 samples.
  int antialiasing;
  int samples;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const FirstStart& c, std::ostream* out) { *out << c.name; }

class SettingsFirstStartTest : public SettingsTest, public ::testing::WithParamInterface<FirstStart> {};

TEST_P(SettingsFirstStartTest, FollowsTheDeviceAndStoresOnlyTheIndexedChoices) {
  const FirstStart& c = GetParam();
  Device(c.memoryMb, c.system, c.weak);
  Open(kMenu);

  const std::vector<std::pair<std::string_view, int>> stored{{"Graphic", 1},
                                                             {"Resolution", c.resolution},
                                                             {"Antialiasing", c.antialiasing},
                                                             {"FpsStatus", 1},
                                                             {"Input", 1},
                                                             {"ViewDist", 450},
                                                             {"Language", c.language}};
  // The default of -99 is no valid choice, so a key that was never written fails here instead of
  // passing as a real value.
  for (const auto& [key, value] : stored) EXPECT_EQ(PlayerPrefs::GetInt(key, -99), value) << key;
  // These three are applied at their defaults, as the volume, sensitivity and bloom checks below
  // show, but stay out of the store until the player changes them.
  for (const char* key : {"SoundF", "Sens", "Bloom"}) EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;

  // Scale, samples and HDR are checked on all four assets though level 1 is active, so that a
  // later change of level finds them set. The count is asserted first because an empty list would
  // pass the loop.
  ASSERT_EQ(settings().renderPipelines.size(), 4U);
  for (const auto& asset : settings().renderPipelines) {
    EXPECT_FLOAT_EQ(asset->renderScale, c.scale) << asset->name;
    EXPECT_EQ(asset->msaaSampleCount, c.samples) << asset->name;
    EXPECT_FALSE(asset->supportsHDR) << asset->name;
  }
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 1);
  EXPECT_EQ(app().targetFrameRate, 60);
  Kestro_Settings* kit = Kestro_Settings::Instance();
  EXPECT_EQ(kit->mobileController, MobileController::TouchScreen);
  EXPECT_EQ(kit->sensCamera, 100);
  EXPECT_FALSE(kit->effectsCar);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1.0F);
  EXPECT_FALSE(settings().postProcess->gameObject()->activeSelf());
  EXPECT_FALSE(MainCamera()->GetComponent<engine::UniversalAdditionalCameraData>()->renderPostProcessing());
  EXPECT_EQ(engine::Localization::CurrentLanguage(), c.languageName);
  EXPECT_EQ(settings().languageDropdown->value(), c.language);

  EXPECT_EQ(settings().distText->text(), "450 m");
  EXPECT_EQ(settings().soundText->text(), "1.0");
  EXPECT_EQ(settings().sensText->text(), "100");
  // The marks must agree with the stored positions. The frame rate row has three choices, the
  // others four.
  EXPECT_EQ(Marks(settings().graphicsToggle), Only(1, 4));
  EXPECT_EQ(Marks(settings().resolutionToggle), Only(c.resolution, 4));
  EXPECT_EQ(Marks(settings().antialiasingToggle), Only(c.antialiasing, 4));
  EXPECT_EQ(Marks(settings().fpsToggle), Only(1, 3));
  EXPECT_EQ(Marks(settings().inputToggle), Only(1, 4));
  EXPECT_TRUE(Funnel().empty()) << "the start-up apply is not the player's";
}

INSTANTIATE_TEST_SUITE_P(
    Devices, SettingsFirstStartTest,
    ::testing::Values(
        FirstStart{"German6GB", 6144, false, SystemLanguage::German, 5, "German", 3, 1.0F, 1, 2},
        FirstStart{"Swedish6GB", 6144, false, SystemLanguage::Swedish, 1, "English", 3, 1.0F, 1, 2},
        FirstStart{"Weak", 2048, false, SystemLanguage::German, 5, "German", 2, 0.8F, 0, 1},
        FirstStart{"WeakWithMemory", 8192, true, SystemLanguage::English, 1, "English", 2, 0.8F, 0, 1},
        FirstStart{"Exactly4GB", 4096, false, SystemLanguage::Russian, 0, "Russian", 3, 1.0F, 1, 2},
        FirstStart{"JustUnder4GB", 4095, false, SystemLanguage::Ukrainian, 13, "Ukrainian", 2, 0.8F, 1, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// With true the lookup knows all fourteen game languages; with false it knows Russian as 0 and
// gives 1, English, for the rest. Ukrainian is therefore 13 or 1. An unlisted system language is
// English either way.
TEST_F(SettingsTest, TheSystemLanguageMapsOntoTheGameLanguages) {
  struct Case {
    SystemLanguage system;
    int extended;
    int plain;
  };
  const Case cases[] = {{SystemLanguage::Arabic, 2, 1},      {SystemLanguage::Dutch, 3, 1},
                        {SystemLanguage::French, 4, 1},      {SystemLanguage::German, 5, 1},
                        {SystemLanguage::Italian, 6, 1},     {SystemLanguage::Japanese, 7, 1},
                        {SystemLanguage::Korean, 8, 1},      {SystemLanguage::Polish, 9, 1},
                        {SystemLanguage::Portuguese, 10, 1}, {SystemLanguage::Russian, 0, 0},
                        {SystemLanguage::Spanish, 11, 1},    {SystemLanguage::Turkish, 12, 1},
                        {SystemLanguage::Ukrainian, 13, 1},  {SystemLanguage::English, 1, 1},
                        {SystemLanguage::Swedish, 1, 1},     {SystemLanguage::ChineseSimplified, 1, 1},
                        {SystemLanguage::Unknown, 1, 1}};
  for (const Case& c : cases) {
    engine::SystemInfo::Data().systemLanguage = c.system;
    EXPECT_EQ(SettingsController::GetLanguageFromSystem(true), c.extended) << static_cast<int>(c.system);
    EXPECT_EQ(SettingsController::GetLanguageFromSystem(false), c.plain) << static_cast<int>(c.system);
  }
}

// ---- what the store brings back ----

TEST_F(SettingsTest, StoredChoicesOutsideTheirRowsFallBackAndTheFallbackIsStored) {
  // The device decides the fallback as well: with 6144 MB a bad "Resolution" returns to 3, where a
  // weak device would start from 2.
  Device(6144, SystemLanguage::English);
  struct Case {
    const char* key;
    int stored;
    int kept;
  };
  // Every choice re-applies each time a scene's screen starts, so one scene load per case.
  const Case cases[] = {{"Resolution", 7, 3},   {"Resolution", -1, 3}, {"Language", 20, 13},
                        {"Language", -4, 0},    {"Graphic", 4, 1},     {"Graphic", -1, 1},
                        {"FpsStatus", 3, 1},    {"FpsStatus", -2, 1},  {"Input", 9, 1},
                        {"Antialiasing", 4, 1}, {"Graphic", 2, 2},     {"Language", 12, 12}};
  // The store is not emptied between cases. Each fallback is written back, so the next load has
  // one bad value at most, and one warning.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
    PlayerPrefs::SetInt(c.key, c.stored);
    Open(kRoad);
    EXPECT_EQ(PlayerPrefs::GetInt(c.key), c.kept);
    // A language is clamped to the nearest end without a warning: 20 becomes 13 and -4 becomes 0.
    // The other keys return to their default and warn, even when the value is one step past the
    // row. Values in range are kept silently.
    const bool replaced = c.stored != c.kept && std::string(c.key) != "Language";
    const auto warnings = log().Warnings();
    EXPECT_EQ(warnings.size(), replaced ? 1U : 0U);
    if (replaced && !warnings.empty()) {
      // For a stored "Resolution" of 7 the line ends "7 is not one of its 4 choices: 3 is used".
      // "FpsStatus" names 3 choices.
      EXPECT_EQ(warnings[0], "[Settings] " + std::string(c.key) + " " + std::to_string(c.stored) +
                                 " is not one of its " +
                                 std::to_string(std::string(c.key) == "FpsStatus" ? 3 : 4) +
                                 " choices: " + std::to_string(c.kept) + " is used");
    }
    // Clearing here makes the warning count of the next case its own.
    log().Clear();
  }
  // The last row of the table stored 12, which is Turkish. The next lines check that the clamped
  // 13 is really applied as well as stored.
  EXPECT_EQ(engine::Localization::CurrentLanguage(), "Turkish");
  PlayerPrefs::SetInt("Language", 20);
  Open(kRoad);
  EXPECT_EQ(engine::Localization::CurrentLanguage(), "Ukrainian");
  EXPECT_EQ(settings().languageDropdown->value(), 13);
}

TEST_F(SettingsTest, FrameRateShadowsAndCarEffectsFollowTheLevelAndTheScene) {
  Device(6144, SystemLanguage::English);
  struct Case {
    int fps;
    int graphic;
    int scene;
    int target;
    float shadow;  // of the level's own pipeline
    bool effects;
  };
  // Choices 0, 1 and 2 ask for 30, 60 and 120 frames. The menu caps the rate at 60, so 120 drops
  // while 30 stays, and it shortens the shadows to 15 at the levels tried. Car effects depend on
  // the level alone: on at 2 and 3, off at 0 and 1.
  const Case cases[] = {
      {2, 3, kRoad, 120, 100.0F, true}, {2, 3, kMenu, 60, 15.0F, true},  {0, 2, kRoad, 30, 60.0F, true},
      {0, 2, kMenu, 30, 15.0F, true},   {1, 0, kRoad, 60, 20.0F, false}, {1, 1, kRoad, 60, 35.0F, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("fps " + std::to_string(c.fps) + " graphic " + std::to_string(c.graphic) + " scene " +
                 std::to_string(c.scene));
    // Each level's asset starts from its authored distance.
    for (const auto& [level, shadow] :
         std::vector<std::pair<int, float>>{{0, 20.0F}, {1, 35.0F}, {2, 60.0F}, {3, 100.0F}})
      engine::QualitySettings::Data().renderPipelines[static_cast<std::size_t>(level)]->shadowDistance =
          shadow;
    // Written straight to the store, past the screen's handlers, so the load itself has to bring
    // both choices into effect.
    PlayerPrefs::SetInt("FpsStatus", c.fps);
    PlayerPrefs::SetInt("Graphic", c.graphic);
    Open(c.scene);
    EXPECT_EQ(app().targetFrameRate, c.target);
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), c.graphic);
    EXPECT_EQ(engine::GraphicsSettings::currentRenderPipeline(),
              engine::QualitySettings::Data().renderPipelines[static_cast<std::size_t>(c.graphic)]);
    EXPECT_FLOAT_EQ(engine::GraphicsSettings::currentRenderPipeline()->shadowDistance, c.shadow);
    EXPECT_EQ(Kestro_Settings::Instance()->effectsCar, c.effects);
    // The rate saved for the menu is the same whichever scene is loaded: choice 2 gives 60 even on
    // the road, where the target is 120.
    EXPECT_EQ(SettingsController::GetSavedMenuTargetFps(), c.fps == 0 ? 30 : 60);
  }
}

TEST_F(SettingsTest, ASavedVolumeAndSensitivityComeBackAtStartWithoutBeingWrittenAgain) {
  Device(6144, SystemLanguage::English);
  // All three are stored before the scene loads, since the screen reads them when it starts.
  PlayerPrefs::SetFloat("SoundF", 0.3F);
  PlayerPrefs::SetInt("Sens", 150);
  PlayerPrefs::SetInt("Bloom", 1);
  Open(kRoad);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.3F);
  EXPECT_EQ(Kestro_Settings::Instance()->sensCamera, 150);
  // Bringing the value back also moves the slider and its text, so the screen and the sound agree
  // before the player touches anything.
  EXPECT_FLOAT_EQ(settings().soundSlider->value(), 0.3F);
  EXPECT_EQ(settings().soundText->text(), "0.3");
  EXPECT_FLOAT_EQ(settings().sensSlider->value(), 150.0F);
  EXPECT_EQ(settings().sensText->text(), "150");
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("SoundF"), 0.3F);
  // A stored bloom comes back on every asset, the volume and the camera.
  for (const auto& asset : settings().renderPipelines) EXPECT_TRUE(asset->supportsHDR);
  EXPECT_TRUE(settings().postProcess->gameObject()->activeSelf());
  EXPECT_TRUE(MainCamera()->GetComponent<engine::UniversalAdditionalCameraData>()->renderPostProcessing());
  EXPECT_TRUE(settings().checkmarkBloom->enabled());

  // The sliders' own handlers write what the player sets.
  settings().soundSlider->SetValue(0.75F);
  // SetValue runs the slider's change handler, so one call has to store the value, apply it and
  // refresh the text.
  settings().sensSlider->SetValue(55.0F);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("SoundF"), 0.75F);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.75F);
  // The text has one decimal, so 0.75 reads "0.8", while the store and the listener keep 0.75.
  EXPECT_EQ(settings().soundText->text(), "0.8");
  EXPECT_EQ(PlayerPrefs::GetInt("Sens"), 55);
  EXPECT_EQ(Kestro_Settings::Instance()->sensCamera, 55);
}

// ---- view distance ----

TEST_F(SettingsTest, TheViewDistanceReachesEveryListeningCameraButItsFarLayer) {
  Device(6144, SystemLanguage::English);
  Open(kRoad);
  engine::GameObject* second = engine::GameObject::Create("MirrorCamera");
  auto* mirror = second->AddComponent<engine::Camera>();
  // This one names its camera explicitly. The rig's component has no target assigned and still
  // drives the camera on its own object, so both ways are covered.
  second->AddComponent<CameraDist>()->cameraTarget = mirror;
  engine::GameObject* off = engine::GameObject::Create("OffCamera");
  auto* offCamera = off->AddComponent<engine::Camera>();
  auto* offDist = off->AddComponent<CameraDist>();
  // Disabled after it was added, so it already took the stored 450 and will miss the slider's
  // change below.
  offDist->SetEnabled(false);

  settings().distSlider->SetValue(300.0F);
  EXPECT_EQ(settings().distText->text(), "300 m");
  EXPECT_EQ(PlayerPrefs::GetInt("ViewDist"), 300);
  for (engine::Camera* camera : {MainCamera(), mirror}) {
    // The far plane stays at 6000 whatever the slider says. The chosen distance goes into the
    // per-layer culling of layers 0 to 30, and layer 31 keeps 0.
    EXPECT_FLOAT_EQ(camera->farClipPlane(), 6000.0F);
    for (int layer = 0; layer < 32; ++layer)
      EXPECT_FLOAT_EQ(camera->layerCullDistances()[static_cast<std::size_t>(layer)],
                      layer == 31 ? 0.0F : 300.0F)
          << layer;
  }
  EXPECT_FLOAT_EQ(offCamera->layerCullDistances()[0], 450.0F) << "taken when made, then deaf while disabled";
  // Enabled again it takes the stored distance at once.
  offDist->SetEnabled(true);
  EXPECT_FLOAT_EQ(offCamera->layerCullDistances()[0], 300.0F);
}

TEST_F(SettingsTest, WithoutAStoredDistanceACameraKeepsItsOwnUntilTheScreenStarts) {
  Device(6144, SystemLanguage::English);
  std::array<float, 32> own{};
  own.fill(75.0F);
  // The builder holds `own` by reference, so this scene may be loaded only while the test is
  // running.
  engine::SceneManager::RegisterScene(7, "Own", [&] {
    engine::GameObject* go = engine::GameObject::Create("Camera");
    auto* camera = go->AddComponent<engine::Camera>();
    camera->SetLayerCullDistances(own);
    go->AddComponent<CameraDist>();
    screen = SettingsSceneObjects::AddHidden(nullptr);
  });
  // There is no tick after this load, so the camera component is made but the settings screen has
  // not started or stored a distance yet.
  engine::SceneManager::LoadScene(7);
  engine::Camera* camera = engine::FindObjectOfType<engine::Camera>();
  ASSERT_NE(camera, nullptr);
  // With nothing stored the component leaves the camera alone: both the 75 set by the builder and
  // the far plane of 1000 survive.
  EXPECT_FLOAT_EQ(camera->layerCullDistances()[3], 75.0F);
  EXPECT_FLOAT_EQ(camera->farClipPlane(), 1000.0F);
  // Now the screen starts, stores its default of 450 and sends it out, and the camera takes both
  // the distance and the far plane of 6000.
  Tick();
  EXPECT_FLOAT_EQ(camera->layerCullDistances()[3], 450.0F);
  EXPECT_FLOAT_EQ(camera->farClipPlane(), 6000.0F);
  EXPECT_EQ(PlayerPrefs::GetInt("ViewDist"), 450);
}

// ---- the player's changes ----

TEST_F(SettingsTest, ThePlayersTapsApplyStoreAndReportWhileTheMenuShowsTheScreen) {
  Device(6144, SystemLanguage::English);
  Open(kMenu);
  EXPECT_TRUE(engine::ui::ScreenView::Capture().empty()) << "the menu shows its panel when asked";
  screen.settingsPanel->SetActive(true);  // as the menu's settings button does

  // The tab has to be opened first, because TapOn finds just what is on screen and "Ultra" is on
  // this page.
  TapOn("Graphics");
  EXPECT_TRUE(settings().panelsSettings[1]->activeSelf());
  EXPECT_FALSE(settings().panelsSettings[0]->activeSelf());
  EXPECT_TRUE(settings().togglePart[1]->clicked);
  EXPECT_FALSE(settings().togglePart[0]->clicked);

  TapOn("Ultra");
  EXPECT_EQ(PlayerPrefs::GetInt("Graphic"), 3);
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 3);
  EXPECT_TRUE(Kestro_Settings::Instance()->effectsCar);
  EXPECT_EQ(Marks(settings().graphicsToggle), Only(3, 4));
  // The level's re-apply of resolution and anti-aliasing keeps their marks and reports nothing.
  EXPECT_EQ(Marks(settings().resolutionToggle), Only(3, 4));
  EXPECT_EQ(Marks(settings().antialiasingToggle), Only(1, 4));
  // The mark guards against repeats: this tap must add no second "SettingsChangeGraphics" to the
  // list checked below.
  TapOn("Ultra");  // marked already: nothing

  TapOn("60%");
  EXPECT_EQ(PlayerPrefs::GetInt("Resolution"), 1);
  for (const auto& asset : settings().renderPipelines) EXPECT_FLOAT_EQ(asset->renderScale, 0.6F);
  TapOn("Off");
  EXPECT_EQ(PlayerPrefs::GetInt("Antialiasing"), 0);
  for (const auto& asset : settings().renderPipelines) EXPECT_EQ(asset->msaaSampleCount, 1);
  TapOn("120");
  // The choice is stored as the player made it, though the menu does not run at it, so a race can
  // use the full 120.
  EXPECT_EQ(PlayerPrefs::GetInt("FpsStatus"), 2);
  EXPECT_EQ(app().targetFrameRate, 60) << "the menu is capped";
  TapOn("BloomBtn");
  EXPECT_EQ(PlayerPrefs::GetInt("Bloom"), 1);

  TapOn("Controls");
  TapOn("Tilt");
  EXPECT_EQ(PlayerPrefs::GetInt("Input"), 0);
  EXPECT_EQ(Kestro_Settings::Instance()->mobileController, MobileController::Gyro);

  // One entry for each effective tap, in order. The two tab changes count, the second tap on
  // "Ultra" does not, and that makes eight.
  EXPECT_EQ(Funnel(), (std::vector<std::string>{"SettingsTogglePanels", "SettingsChangeGraphics",
                                                "SettingsChangeResolution", "SettingsChangeAntialiasing",
                                                "SettingsChangeFPS", "SettingsChangeBloom",
                                                "SettingsTogglePanels", "SettingsChangeInput"}));

  // Hidden again, a change made by code is not the player's.
  screen.settingsPanel->SetActive(false);
  // The calls still apply and store, as the resolution of 2 shows, but with the panel hidden the
  // count stays at eight.
  settings().ChangeGraphicQuality(settings().graphicsToggle[0].Get());
  settings().ChangeRenderScale(settings().resolutionToggle[2].Get());
  // A null toggle is ignored, so the resolution chosen just before stays at 2.
  settings().ChangeRenderScale(nullptr);
  EXPECT_EQ(PlayerPrefs::GetInt("Resolution"), 2);
  EXPECT_EQ(Funnel().size(), 8U);
}

TEST_F(SettingsTest, TheLanguageListRunsInTheGameLanguagesOrderAndRetextsTheScreen) {
  Device(6144, SystemLanguage::English);
  Open(kMenu);
  screen.settingsPanel->SetActive(true);
  engine::ui::DropdownBase& list = *settings().languageDropdown;
  // Asserted because option 13 is read below. An option's position is the number stored under
  // "Language", so reordering the list would change what stored choices mean.
  ASSERT_EQ(list.options().size(), 14U);
  EXPECT_EQ(list.options()[0].text, "Русский");
  EXPECT_EQ(list.options()[1].text, "English");
  EXPECT_EQ(list.options()[13].text, "Українська");

  list.Show();
  list.SelectOption(5);
  EXPECT_EQ(engine::Localization::CurrentLanguage(), "German");
  EXPECT_EQ(PlayerPrefs::GetInt("Language"), 5);
  EXPECT_EQ(Funnel(), std::vector<std::string>{"SettingsChangeLanguage"});
  bool retexted = false;
  // One visible element with the German word is enough: the labels must change on the open screen,
  // without another load.
  for (const auto& e : engine::ui::ScreenView::Capture()) retexted = retexted || e.text == "Einstellungen";
  EXPECT_TRUE(retexted) << engine::ui::ScreenView::Render();

  list.Show();
  // Position 0 is a real choice, Russian, and must not be mistaken for an unset value.
  list.SelectOption(0);
  EXPECT_EQ(engine::Localization::CurrentLanguage(), "Russian");
  EXPECT_EQ(PlayerPrefs::GetInt("Language"), 0);
}

// ---- the race's screen ----

TEST_F(SettingsTest, InARaceTheScreenOpensOnRequestAndItsCloseEndsThePause) {
  Device(6144, SystemLanguage::English);
  Open(kRoad);
  // This reference belongs to the road scene's screen and must not be used after the menu is
  // loaded further down.
  engine::ui::CanvasGroup& group = *settings().settingsCanvasGroup;
  EXPECT_FALSE(group.gameObject()->activeSelf());
  EXPECT_FALSE(group.interactable());
  EXPECT_TRUE(engine::ui::ScreenView::Capture().empty());

  SettingsController* registered = nullptr;
  // The pointer's type selects the element to look up, so the pause menu needs no direct link to
  // the screen.
  ASSERT_TRUE(MainUIController::TryGetElement(registered));
  EXPECT_EQ(registered, &settings()) << "the pause menu finds it through the registry";

  // Both parts of a pause are set by hand, so the checks after "Back" can tell that closing
  // released the time and the sound.
  engine::Time::SetTimeScale(0.0F);  // opened from the pause of an offline game
  engine::AudioListener::SetPause(true);
  registered->StatusSettings(true);
  EXPECT_TRUE(group.gameObject()->activeSelf());
  EXPECT_TRUE(group.interactable());
  EXPECT_TRUE(group.blocksRaycasts());
  EXPECT_FLOAT_EQ(group.alpha(), 1.0F);
  // The tap has to work with the time scale at 0, and it closes the group fully: inactive,
  // transparent, and neither interactable nor blocking touches.
  TapOn("Back");
  EXPECT_FALSE(group.gameObject()->activeSelf());
  EXPECT_FALSE(group.interactable());
  EXPECT_FALSE(group.blocksRaycasts());
  EXPECT_FLOAT_EQ(group.alpha(), 0.0F);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0F) << "the main UI ended the pause";
  EXPECT_FALSE(engine::AudioListener::pause());
  EXPECT_EQ(Funnel(), (std::vector<std::string>{"SettingsOpen", "SettingsClose"}));

  // Without a main UI (the menu) closing touches nothing else.
  Open(kMenu);
  // `settings()` now means the menu's controller. Closing must cope with having no main UI to
  // tell.
  settings().StatusSettings(false);
  EXPECT_FALSE(settings().settingsCanvasGroup->gameObject()->activeSelf());
}

TEST_F(SettingsTest, BloomSwitchesEveryAssetTheVolumeAndAMainCameraWhenThereIsOne) {
  Device(6144, SystemLanguage::English);
  Open(kRoad);
  auto* cameraData = MainCamera()->GetComponent<engine::UniversalAdditionalCameraData>();
  // ChangeBloom takes no value, it flips the present state: off at first, so this call stores 1
  // and the next one 0.
  settings().ChangeBloom();
  EXPECT_EQ(PlayerPrefs::GetInt("Bloom"), 1);
  EXPECT_TRUE(cameraData->renderPostProcessing());
  EXPECT_TRUE(settings().postProcess->gameObject()->activeSelf());
  EXPECT_TRUE(settings().checkmarkBloom->enabled());

  // Removed at once, so the next call already finds no main camera. `cameraData` went with it and
  // is not read again.
  engine::DestroyImmediate(MainCamera()->gameObject());
  settings().ChangeBloom();
  EXPECT_EQ(PlayerPrefs::GetInt("Bloom"), 0);
  // The missing camera must not cut the switch short: the assets, the volume and the checkmark all
  // still turn off.
  for (const auto& asset : settings().renderPipelines) EXPECT_FALSE(asset->supportsHDR);
  EXPECT_FALSE(settings().postProcess->gameObject()->activeSelf());
  EXPECT_FALSE(settings().checkmarkBloom->enabled());
}

TEST_F(SettingsTest, TabsShowTheirPageAndAnUnknownNameHidesThemAll) {
  Device(6144, SystemLanguage::English);
  Open(kRoad);
  // Reads the pages' flags in list order, Game, Graphics, Input, so that a page left open beside
  // the right one is seen too.
  auto shown = [&] {
    std::vector<bool> pages;
    for (const auto& page : settings().panelsSettings) pages.push_back(page->activeSelf());
    return pages;
  };
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
  settings().ChangePart("Input");
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
  // No page has this name. The open one is hidden all the same, and a known name afterwards brings
  // its page back.
  settings().ChangePart("Audio");
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
  settings().ChangePart("Game");
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
}

TEST_F(SettingsTest, EveryLabelOfTheScreenIsInEveryLanguagesTable) {
  Open(kMenu);
  const auto folder = std::filesystem::path(TARN_SOURCE_DIR) / "assets" / "Localization";
  std::vector<std::string> keys;
  // True includes inactive objects. The menu's panel starts hidden, and without it the labels
  // inside would be missed.
  for (const auto* label : screen.controller->GetComponentsInChildren<engine::ui::LocalizedLabel>(true))
    keys.push_back(label->key());
  // A lower bound, because with no keys collected the loops below would pass without checking
  // anything.
  ASSERT_GE(keys.size(), 20U);
  for (const std::string& language : engine::Localization::LanguageNames()) {
    std::ifstream in(folder / (language + ".json"));
    // A missing or malformed file makes the parse throw, which fails the test instead of skipping
    // that language.
    const auto table = nlohmann::json::parse(in);
    for (const std::string& key : keys) EXPECT_TRUE(table.contains(key)) << language << ": " << key;
  }
}

}  // namespace
}  // namespace tarn
