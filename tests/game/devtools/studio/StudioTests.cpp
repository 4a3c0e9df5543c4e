/*
 * Exercises the studio tools from their buttons inwards: the car turntable, the photo it takes,
 * the localisation tester, the utility panel and the traffic toggle. The fixture builds a small
 * scene, links the components while their objects are inactive and then wakes them, because they
 * expect their fields to be set by that time. Tests then invoke onClick or call a method directly
 * and read the result from labels, public fields, the log or files under the data path. Cars come
 * from a made-up catalogue whose models are templates registered with Resources.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/localization/Localization.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/devtools/studio/CarPhoto.h"
#include "game/devtools/studio/GameTrafficToggle.h"
#include "game/devtools/studio/SpawnCar.h"
#include "game/devtools/studio/TestLocalization.h"
#include "game/devtools/studio/UtilityPanel.h"
#include "game/player/cars/CarData.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/Process.h"

namespace tarn {
namespace {

using engine::GameObject;

// Holds the scene pieces that MakeStudio creates, so that a test can press buttons and read the
// name without searching for them. The pointers are null until MakeStudio has run, and they do not
// own what they point to.
class StudioTest : public test::AppFixture {
 protected:
  // A catalogue of cars keyed `keys`, each a small drawn box registered as its menu model.
  std::shared_ptr<CarData> Catalogue(const std::vector<std::string>& keys) {
    auto data = std::make_shared<CarData>();
    // One key serves as the car's id, its object name and part of its template path: A is
    // registered under Test/AMenu. The path stored in the entry and the one registered must match,
    // or the turntable would find no model.
    for (const std::string& key : keys) {
      auto id = std::make_shared<ScriptableID>();
      id->_id = key;
      auto entry = std::make_shared<CarInfoSO>();
      entry->_info._id = id;
      entry->_info.pathForMenu = "Test/" + key + "Menu";
      // The key is captured by value because the template runs later, on a button press for
      // instance, when the caller's list of keys may be gone.
      engine::Resources::RegisterTemplate(entry->_info.pathForMenu, [key] {
        GameObject* car = GameObject::Create(key);
        car->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::CreateBoxMesh(key, glm::vec3(2.0F)));
        car->AddComponent<engine::MeshRenderer>();
        return car;
      });
      data->_allCars.push_back(entry);
    }
    return data;
  }

  engine::ui::Button* MakeButton(const std::string& name) {
    return engine::ui::CreateUIObject(name)->AddComponent<engine::ui::Button>();
  }

  // The studio's turntable over `keys`, with its camera; components wake together, as in a scene.
  SpawnCar* MakeStudio(const std::vector<std::string>& keys) {
    left_ = MakeButton("LeftBtn");
    right_ = MakeButton("RightBtn");
    photo_ = MakeButton("PhotoBtn");
    name_ = engine::ui::CreateUIObject("carNameText")->AddComponent<engine::ui::TextLabel>();
    GameObject* cameraObject = GameObject::Create("targetCamera");
    // Six units from the spawn point along z, which itself stays where it was created. This leaves
    // the car in the middle of the picture and background in the corners, which the photo test
    // relies on.
    cameraObject->transform()->SetPosition({0.0F, 0.0F, -6.0F});
    camera_ = cameraObject->AddComponent<engine::Camera>();
    // Opaque black, the exact colour the photo test compares the corner and centre pixels with.
    camera_->SetBackgroundColor({0.0F, 0.0F, 0.0F, 1.0F});
    camera_->gameObject()->SetActive(false);  // woken below, with its photo button set
    auto* photo = cameraObject->AddComponent<CarPhoto>();
    photo->targetCamera = camera_;
    photo->renderTexture = std::make_shared<engine::Texture2D>(64, 64);
    photo->photoButton = photo_;
    GameObject* spawn = GameObject::Create("SpawnPoint");
    // Inactive before the component is added, since the turntable needs its catalogue, label and
    // buttons when it wakes.
    spawn->SetActive(false);
    auto* turntable = spawn->AddComponent<SpawnCar>();
    turntable->carPhoto = photo;
    turntable->carNameText = name_;
    turntable->left = left_;
    turntable->right = right_;
    turntable->carData = Catalogue(keys);
    turntable->spawnPoint = spawn->transform();
    turntable->YRotationSpawnposition = 150.0F;
    // The photo and the turntable refer to each other, so both must exist and be linked before
    // either of them is woken.
    photo->spawnCar = turntable;
    cameraObject->SetActive(true);
    // Waking the turntable puts the first car on show at once: tests read its name and index
    // straight after MakeStudio, with no frame run between.
    spawn->SetActive(true);
    return turntable;
  }

  engine::ui::Button* left_ = nullptr;
  engine::ui::Button* right_ = nullptr;
  engine::ui::Button* photo_ = nullptr;
  engine::ui::TextLabel* name_ = nullptr;
  engine::Camera* camera_ = nullptr;
};

TEST_F(StudioTest, TheButtonsStepThroughTheCatalogueWrappingAtBothEnds) {
  SpawnCar* studio = MakeStudio({"A", "B", "C"});
  EXPECT_EQ(studio->currentCarIndex, 0);
  EXPECT_EQ(name_->text(), "A");
  EXPECT_NEAR(studio->spawnPoint->eulerAngles().y, 150.0F, 1e-3F);
  struct Step {
    bool next;
    int index;
    const char* shown;
  };
  // Each step goes on from the index the one before it left. From 0 the presses give 1, 2, then 0
  // past the upper end; going back from 0 gives 2 past the lower end, then 1.
  for (const Step step : {Step{true, 1, "B"}, Step{true, 2, "C"}, Step{true, 0, "A"}, Step{false, 2, "C"},
                          Step{false, 1, "B"}}) {
    (step.next ? right_ : left_)->onClick.Invoke();
    EXPECT_EQ(studio->currentCarIndex, step.index);
    EXPECT_EQ(name_->text(), step.shown);
    EXPECT_EQ(studio->CarName, step.shown);
    // One car on show at a time: a car without CarRoot and CarTuning leaves no settings,
    // so the next one is added beside it, as the studio has always done.
    EXPECT_FALSE(studio->carPhotoSettings.has_value());
  }
}

// With no cars there is no index to wrap to, so both directions have to leave the index at 0 and
// the spawn point without a child.
TEST_F(StudioTest, AnEmptyCatalogueShowsNoCarAndTheButtonsDoNothing) {
  SpawnCar* studio = MakeStudio({});
  right_->onClick.Invoke();
  left_->onClick.Invoke();
  EXPECT_EQ(studio->currentCarIndex, 0);
  EXPECT_EQ(studio->spawnPoint->childCount(), 0U);
  EXPECT_EQ(name_->text(), "");
}

TEST_F(StudioTest, ThePhotoButtonWritesTheShownCarsPictureDurablyUnderItsKey) {
  MakeStudio({"Rio", "Kitten"});
  // One step moves from Rio to Kitten, so a photo stored under the first key instead of the shown
  // one would be noticed.
  right_->onClick.Invoke();
  photo_->onClick.Invoke();
  const CarPhoto* photo = engine::FindObjectOfType<CarPhoto>();
  ASSERT_TRUE(photo->lastPhoto().has_value());
  EXPECT_EQ(photo->lastPhoto()->key, "Kitten");
  EXPECT_EQ(photo->lastPhoto()->path, "photos/Kitten.png");
  EXPECT_EQ(photo->lastPhoto()->error, "");
  const std::string png = test::ReadFile(dataPath() / "photos" / "Kitten.png");
  // A PNG file opens with an eight-byte signature whose second to fourth bytes spell PNG. The size
  // check comes first, so that substr has those bytes to read.
  ASSERT_GT(png.size(), 8U);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_FALSE(std::filesystem::exists(dataPath() / "photos" / "Rio.png"));
  // The car fills the middle of the render texture, the background the corners.
  EXPECT_NE(engine::Color32(photo->renderTexture->GetPixel(32, 32)), engine::Color32(0, 0, 0, 255));
  EXPECT_EQ(engine::Color32(photo->renderTexture->GetPixel(0, 0)), engine::Color32(0, 0, 0, 255));
}

TEST_F(StudioTest, APhotoIsKeptOnlyUnderAFileKeyAndNeedsItsCameraAndTexture) {
  struct Case {
    const char* key;
    bool kept;
  };
  for (const Case c : {Case{"Car_1-x", true}, Case{"../prefs", false}, Case{"a b", false}, Case{"", false}}) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(CarPhoto::IsFileKey(c.key), c.kept);
  }
  // The length limit is inclusive: 64 characters pass and 65 do not.
  EXPECT_TRUE(CarPhoto::IsFileKey(std::string(64, 'k')));
  EXPECT_FALSE(CarPhoto::IsFileKey(std::string(65, 'k')));

  MakeStudio({"../prefs"});
  // The key has a slash and dots, so the photo is recorded with an error and no path. Neither the
  // file it would name one level up nor the photos directory may appear.
  photo_->onClick.Invoke();
  auto* photo = engine::FindObjectOfType<CarPhoto>();
  ASSERT_TRUE(photo->lastPhoto().has_value());
  EXPECT_EQ(photo->lastPhoto()->path, "");
  EXPECT_NE(photo->lastPhoto()->error.find("A-Z, a-z, 0-9, _ and -"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dataPath() / "prefs.png"));
  EXPECT_FALSE(std::filesystem::exists(dataPath() / "photos"));

  photo->renderTexture.reset();
  // Cleared so that the message looked for can come only from the TakePhoto call that follows.
  log().Clear();
  photo->TakePhoto();
  EXPECT_TRUE(log().Contains("Camera or RenderTexture is not assigned"));
  // Two pictures were asked for, one with the refused key and one without a texture, and the count
  // is 1.
  EXPECT_EQ(photo->photosTaken(), 1);
}

TEST_F(StudioTest, ResetLanguageTwiceSwitchesTheLanguageAndCreatesTheTextsOnce) {
  GameObject::Create("Localization")->AddComponent<engine::LocalizationManager>();
  // The template carries both components because the tester's texts expose a key, which
  // LocalizedLabel provides, and need a label to write to. It must be registered before
  // LoadTemplate asks for it below.
  engine::Resources::RegisterTemplate("Test/LocalizedText", [] {
    GameObject* text = engine::ui::CreateUIObject("LocalizedText");
    text->AddComponent<engine::ui::TextLabel>();
    text->AddComponent<engine::ui::LocalizedLabel>();
    return text;
  });
  auto* tester = engine::ui::CreateUIObject("Tester")->AddComponent<TestLocalization>();
  tester->_currentLanguage = SettingsController::Languages::German;
  tester->textLanguage = engine::ui::CreateUIObject("Language")->AddComponent<engine::ui::TextLabel>();
  tester->obj = engine::Resources::LoadTemplate("Test/LocalizedText");
  tester->parent = engine::ui::CreateUIObject("Texts")->transform();

  tester->ResetLanguage();
  // Read after the first reset and used as the expected count, so the test does not depend on how
  // many keys the localisation holds. The assertion after it also keeps the front() calls from
  // running on an empty list.
  const std::size_t keys = engine::Localization::Keys().size();
  ASSERT_GT(keys, 0U);
  EXPECT_EQ(engine::Localization::CurrentLanguage(), "German");
  EXPECT_EQ(tester->textLanguage->text(), "German");
  EXPECT_EQ(tester->texts.size(), keys);
  EXPECT_EQ(tester->parent->childCount(), keys);
  EXPECT_EQ(tester->texts.front()->key(), engine::Localization::Keys().front());
  EXPECT_EQ(log().Count("Key " + engine::Localization::Keys().front()), 1U);

  // The counts must stay equal to the number of keys; a second round of creation would double both
  // the list and the parent's children.
  tester->ResetLanguage();
  EXPECT_EQ(tester->texts.size(), keys);
  EXPECT_EQ(tester->parent->childCount(), keys);
}

TEST_F(StudioTest, TheUtilityPanelAndTheTrafficToggleWithoutATrafficManager) {
  GameObject* holderOfPanel = GameObject::Create("Panel");
  holderOfPanel->SetActive(false);  // it wakes with its buttons set
  auto* panel = holderOfPanel->AddComponent<UtilityPanel>();
  GameObject* visible = GameObject::Create("Visible");
  GameObject* hidden = GameObject::Create("Hidden");
  panel->_openButton = MakeButton("Open");
  panel->_closeButton = MakeButton("Close");
  panel->_visibleState = visible;
  panel->_hiddenState = hidden;
  panel->gameObject()->SetActive(true);
  panel->_openButton->onClick.Invoke();
  EXPECT_TRUE(visible->activeSelf());
  EXPECT_FALSE(hidden->activeSelf());
  panel->_closeButton->onClick.Invoke();
  EXPECT_FALSE(visible->activeSelf());
  EXPECT_TRUE(hidden->activeSelf());

  auto* toggle = engine::ui::CreateUIObject("Traffic")->AddComponent<engine::ui::Toggle>();
  // Switched on beforehand without telling any listener, so the off state checked below has to
  // come from the component waking with no traffic manager.
  toggle->SetIsOnWithoutNotify(true);
  GameObject* holder = GameObject::Create("TrafficToggle");
  holder->SetActive(false);
  holder->AddComponent<GameTrafficToggle>()->_toggle = toggle;
  holder->SetActive(true);
  EXPECT_FALSE(toggle->isOn());
  EXPECT_FALSE(toggle->interactable());
}

}  // namespace
}  // namespace tarn
