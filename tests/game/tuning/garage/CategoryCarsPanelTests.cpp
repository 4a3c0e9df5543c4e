/*
 * Drives a row of car tiles through its life: Show fills one tile per car and raises the selected
 * one, a click moves the selection and reports the car through OnCarSelected, and Hide puts the
 * tiles away for the next Show to reuse. The fixture makes the panel from bare UI objects and a
 * tile template registered under a test path, so the tests can read the tiles' parts directly.
 * Clicks and time are both simulated, with Seconds moving the scale animation on.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/player/cars/CarData.h"
#include "game/tuning/garage/CategoryCarsPanel.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::GameObject;

constexpr const char* kTilePath = "UI/Test/CategoryCarButton";

// A tile with its photo, frame, tab, highlight and label.
GameObject* BuildTile() {
  GameObject* go = engine::ui::CreateUIObject("Tile");
  auto* tile = go->AddComponent<CategoryCarButton>();
  tile->_button = go->AddComponent<engine::ui::Button>();
  auto image = [go](const char* name) {
    return engine::ui::CreateUIObject(name, go->transform())->AddComponent<engine::ui::Image>();
  };
  tile->_carImage = image("Photo");
  tile->_range = image("Range");
  tile->_tab = image("Tab");
  tile->_blick = image("Blick");
  tile->_idLabel = engine::ui::CreateUIObject("Label", go->transform())->AddComponent<engine::ui::Text>();
  return go;
}

// The panel with type data for Stock and Career only (Premium is missing), a photo of
// Rio, and three catalogue cars: Rio (Stock), BMWM1 (Career) and E36Premium (Premium).
class CategoryCarsPanelTest : public test::AppFixture {
 protected:
  CategoryCarsPanelTest() {
    // Has to come before the LoadTemplate call for the same path below.
    engine::Resources::RegisterTemplate(kTilePath, &BuildTile);
    catalogue = CarData::Load();
    // The outer loop runs over the keys, so cars has this order whatever the catalogue's: 0 is
    // Rio, 1 is BMWM1, 2 is E36Premium. The tests index by it, so each key must match exactly one
    // entry.
    for (const char* key : {"Rio", "BMWM1", "E36Premium"})
      for (const auto& entry : catalogue->AllCars())
        if (entry->Info().CarRootKey() == key) cars.push_back(entry);
    rioPhoto = engine::Sprite::Create("RioPhoto", 64, 32);
    auto photos = std::make_shared<GaragePhotoData>();
    // Photos are matched by car ID; with just this one listed, the other tiles show what happens
    // without a photo.
    photos->carsPhotos.push_back(CarsPhoto{cars[0]->Info().ID(), rioPhoto});

    app().world().BeginConstruction();
    GameObject* go = engine::ui::CreateUIObject("CategoryCarsPanel");
    root = engine::ui::CreateUIObject("Elements", go->transform())->transform();
    panel = go->AddComponent<CategoryCarsPanel>();
    panel->_elementsRoot = root;
    panel->_buttonPrefab = engine::Resources::LoadTemplate(kTilePath);
    panel->_garagePhotoData = photos;
    // The colour is the one that ends up on the tile's _range image.
    panel->_garageCarDatas = {
        GarageTypeData{CarType::Stock, nullptr, nullptr, nullptr, engine::Color(0.2f, 0.4f, 0.6f, 1.0f)},
        GarageTypeData{CarType::Career, nullptr, nullptr, nullptr, engine::Color(1.0f, 0.5f, 0.0f, 1.0f)},
    };
    app().world().EndConstruction();
    // Keeps the root key of each reported car in order, so the tests see how many events fired as
    // well as which cars they named.
    sub = panel->OnCarSelected.Subscribe(
        [this](std::shared_ptr<CarInfoSO> car) { selectedEvents.push_back(car->Info().CarRootKey()); });
  }

  // Gives the tiles in row order. The raw pointers stay comparable after Hide, since tiles are
  // deactivated rather than destroyed.
  std::vector<CategoryCarButton*> Tiles() const {
    std::vector<CategoryCarButton*> tiles;
    for (const auto& entry : panel->_activeButtons) tiles.push_back(entry.Get());
    return tiles;
  }
  // Invokes the button's event directly, with no pointer input or hit testing involved.
  static void Click(CategoryCarButton* tile) { tile->_button->onClick.Invoke(); }

  std::shared_ptr<CarData> catalogue;
  std::vector<std::shared_ptr<CarInfoSO>> cars;
  engine::SpritePtr rioPhoto;
  engine::Transform* root = nullptr;
  CategoryCarsPanel* panel = nullptr;
  engine::Subscription sub;
  std::vector<std::string> selectedEvents;
};

TEST_F(CategoryCarsPanelTest, ShowLaysOutOneTilePerCarWithTheSelectedOneRaised) {
  EXPECT_FALSE(panel->gameObject()->activeSelf()) << "hidden until shown";
  panel->Hide();  // nothing to hide before the first show
  panel->Show(cars, cars[1]);
  EXPECT_TRUE(panel->gameObject()->activeSelf());
  const std::vector<CategoryCarButton*> tiles = Tiles();
  ASSERT_EQ(tiles.size(), 3u);
  const char* labels[] = {"Stock", "Career", "Premium"};
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    SCOPED_TRACE(labels[i]);
    EXPECT_EQ(tiles[i]->Info, cars[i]);
    EXPECT_EQ(tiles[i]->_idLabel->text(), labels[i]);
    EXPECT_EQ(tiles[i]->transform()->parent(), root);
    EXPECT_EQ(tiles[i]->transform()->GetSiblingIndex(), static_cast<int>(i));
    const bool selected = i == 1;
    EXPECT_EQ(tiles[i]->_selected, selected);
    EXPECT_EQ(tiles[i]->_blick->enabled(), selected);
    // Compared exactly and with no time passed: Show sets the scale at once, while a click
    // animates it.
    EXPECT_EQ(tiles[i]->transform()->localScale(), selected ? glm::vec3(1.2f) : glm::vec3(1.0f));
    EXPECT_FLOAT_EQ(tiles[i]->animationDuration, 0.2f) << "the panel's settings";
  }
  EXPECT_EQ(tiles[0]->_carImage->sprite(), rioPhoto);
  EXPECT_EQ(tiles[1]->_carImage->sprite(), nullptr) << "no photo of BMWM1";
  EXPECT_EQ(tiles[0]->_range->color(), engine::Color(0.2f, 0.4f, 0.6f, 1.0f));
  EXPECT_EQ(tiles[1]->_range->color(), engine::Color(1.0f, 0.5f, 0.0f, 1.0f));
  // Missing type data costs a log line but not the tile: the Premium car still has its place and
  // label in the row checked above.
  EXPECT_TRUE(log().Contains("[CategoryCarsPanel] No garage type data for car type Premium"));
  // The selection passed to Show is not reported; the event comes from clicks.
  EXPECT_TRUE(selectedEvents.empty());
}

TEST_F(CategoryCarsPanelTest, AClickSelectsAnotherTileAndReportsItsCar) {
  panel->Show(cars, cars[1]);
  const std::vector<CategoryCarButton*> tiles = Tiles();
  Click(tiles[1]);  // the selected one: nothing
  EXPECT_TRUE(selectedEvents.empty());

  Click(tiles[2]);
  EXPECT_EQ(selectedEvents, std::vector<std::string>{"E36Premium"});
  EXPECT_TRUE(tiles[2]->_selected);
  EXPECT_TRUE(tiles[2]->_blick->enabled());
  EXPECT_FALSE(tiles[1]->_selected);
  EXPECT_FALSE(tiles[1]->_blick->enabled());
  // Half of the 0.2 second animation, so the scale must lie strictly between 1 and 1.2.
  Seconds(0.1f);
  EXPECT_GT(tiles[2]->transform()->localScale().x, 1.0f);
  EXPECT_LT(tiles[2]->transform()->localScale().x, 1.2f) << "the scale animates";
  // 0.1 + 0.2 = 0.3 seconds is past the end of the animation, so both tiles have settled.
  Seconds(0.2f);
  EXPECT_NEAR(tiles[2]->transform()->localScale().x, 1.2f, 1e-5f);
  EXPECT_NEAR(tiles[1]->transform()->localScale().x, 1.0f, 1e-5f);
  EXPECT_EQ(panel->_selectedButton.Get(), tiles[2]);
}

TEST_F(CategoryCarsPanelTest, HiddenTilesAreReusedPlain) {
  panel->Show(cars, cars[1]);
  // Kept to tell pooled tiles from new ones after the next Show.
  const std::vector<CategoryCarButton*> first = Tiles();
  panel->Hide();
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  EXPECT_TRUE(panel->_activeButtons.empty());
  for (CategoryCarButton* tile : first) EXPECT_FALSE(tile->gameObject()->activeSelf());

  // Two cars, nothing selected: the tiles come back from the pool, none raised.
  panel->Show({cars[0], cars[1]}, nullptr);
  const std::vector<CategoryCarButton*> again = Tiles();
  ASSERT_EQ(again.size(), 2u);
  for (CategoryCarButton* tile : again) {
    // Three tiles were put away and two are needed; which two come back, and in what order, is
    // left open.
    EXPECT_NE(std::find(first.begin(), first.end(), tile), first.end()) << "a pooled tile";
    EXPECT_FALSE(tile->_selected);
    // No time has passed since Show, so the 1.2 of a tile that was raised before must be reset at
    // once, not animated down.
    EXPECT_EQ(tile->transform()->localScale(), glm::vec3(1.0f));
  }
  EXPECT_EQ(panel->_selectedButton.Get(), nullptr);
  // A reused tile that was raised before can be selected again.
  Click(again[0]);
  Click(again[1]);
  // Both clicks report. With nothing selected the first click is a real change, not the ignored
  // click on a selected tile.
  EXPECT_EQ(selectedEvents, (std::vector<std::string>{again[0]->Info->Info().CarRootKey(),
                                                      again[1]->Info->Info().CarRootKey()}));
  EXPECT_TRUE(again[1]->_blick->enabled());

  // Showing again while shown replaces the row instead of adding to it.
  panel->Show(cars, cars[0]);
  EXPECT_EQ(Tiles().size(), 3u);
  // Counting the root's children as well catches tiles that were left in the row but dropped from
  // _activeButtons.
  EXPECT_EQ(root->childCount(), 3u);
}

TEST_F(CategoryCarsPanelTest, ATemplateWithoutATileShowsNothing) {
  // This template loads and builds normally but its object lacks the tile component, which is a
  // separate failure from the null template tested below.
  engine::Resources::RegisterTemplate("UI/Test/Plain", [] { return engine::ui::CreateUIObject("Plain"); });
  panel->_buttonPrefab = engine::Resources::LoadTemplate("UI/Test/Plain");
  panel->Show(cars, cars[0]);
  EXPECT_TRUE(Tiles().empty());
  EXPECT_TRUE(log().Contains("[CategoryCarsPanel] The button template has no CategoryCarButton"));
  // With no template at all, Show logs a different message and returns normally.
  panel->_buttonPrefab = nullptr;
  panel->Show(cars, cars[0]);
  EXPECT_TRUE(log().Contains("[CategoryCarsPanel] No button template; nothing to show"));
}

}  // namespace
}  // namespace tarn
