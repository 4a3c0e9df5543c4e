/*
 * Checks how graphics build their meshes, snap to pixels, share materials and show text. A custom
 * four-colour quad makes the rebuild cycle visible: setters mark it dirty, and the next tick
 * rebuilds the mesh once, which the tests follow through a rebuild counter. The remaining tests
 * use ready-made images and labels, and the last one registers a lookup function that supplies
 * label texts by key.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "UITestSupport.h"

namespace tarn::test {
namespace {

using namespace engine;
using namespace engine::ui;

// One quad whose corners carry their own colours, as the colour picker's bars do.
class CornerGradient : public MaskableGraphic {
 public:
  // Stores the four colours and asks for a rebuild just when at least one differs from what was
  // there. Each corner is compared before it is overwritten, and the copy runs for all four even
  // after a difference has been found.
  void SetCorners(Color bottomLeft, Color topLeft, Color topRight, Color bottomRight) {
    const Color next[4] = {bottomLeft, topLeft, topRight, bottomRight};
    bool changed = false;
    for (int i = 0; i < 4; ++i) {
      changed = changed || !(corners_[i] == next[i]);
      corners_[i] = next[i];
    }
    if (changed) SetVerticesDirty();
  }

 protected:
  void OnPopulateMesh(VertexHelper& vh) override {
    const Rect r = GetPixelAdjustedRect();
    // Positions, texture coordinates and corners_ share one order: bottom left, top left, top
    // right, bottom right. Changing one of them alone would put colours or texture on the wrong
    // corners.
    const glm::vec2 at[4] = {
        {r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    const glm::vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // The triangle indices below assume that the first vertex added is number 0, so the helper has
    // to start empty.
    vh.Clear();
    // The tint is multiplied in as floating point and the product is rounded to 8 bits once, at
    // the end.
    for (int i = 0; i < 4; ++i)
      vh.AddVert(glm::vec3(at[i], 0), static_cast<Color32>(corners_[i] * color()), uv[i]);
    // The two triangles share the diagonal from bottom left to top right and wind the same way.
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
  }

 private:
  Color corners_[4] = {Color::white(), Color::white(), Color::white(), Color::white()};
};

class GraphicTest : public UIFixture {
 protected:
  Canvas* canvas = MakeCanvas("Canvas");
};

TEST_F(GraphicTest, DirtyVerticesAreRebuiltOnceLateInTheFrame) {
  auto* bar = Place(canvas, "Bar", {0, 0}, {200, 100})->gameObject()->AddComponent<CornerGradient>();
  Tick();
  ASSERT_EQ(bar->meshRebuildCount(), 1);

  // Two changes in one frame: one rebuild, at the end of it.
  bar->SetColor({0.5F, 1.0F, 1.0F, 1.0F});
  // Under the red tint of 0.5 the reds become 4.5 / 2 = 2.25 and 6.5 / 2 = 3.25. The same corners
  // under a white tint, further down, land exactly on halves.
  bar->SetCorners(Color::white(), {4.5F / 255.0F, 0, 0, 1}, {6.5F / 255.0F, 1, 0, 1},
                  {5.5F / 255.0F, 0, 1, 0.5F});
  EXPECT_EQ(bar->meshRebuildCount(), 1);
  Tick();
  EXPECT_EQ(bar->meshRebuildCount(), 2);
  bar->SetCorners(Color::white(), {4.5F / 255.0F, 0, 0, 1}, {6.5F / 255.0F, 1, 0, 1},
                  {5.5F / 255.0F, 0, 1, 0.5F});
  Tick();
  EXPECT_EQ(bar->meshRebuildCount(), 2) << "an unchanged colour must not dirty the graphic";

  const UIMesh& mesh = bar->mesh();
  ASSERT_EQ(mesh.vertices.size(), 4U);
  EXPECT_EQ(mesh.indices, (std::vector<int>{0, 1, 2, 2, 3, 0}));
  // Positions are local to the pivot at the centre, so a 200 by 100 rectangle runs from -100,-50
  // to 100,50.
  EXPECT_EQ(mesh.vertices[0].position, glm::vec3(-100, -50, 0));
  EXPECT_EQ(mesh.vertices[2].position, glm::vec3(100, 50, 0));
  // Corner times tint, to 8 bits with halves going to the even neighbour.
  EXPECT_EQ(mesh.vertices[0].color, (Color32{128, 255, 255, 255}));  // 127.5
  EXPECT_EQ(mesh.vertices[1].color.r, 2);                            // 2.25
  EXPECT_EQ(mesh.vertices[2].color.r, 3);                            // 3.25
  EXPECT_EQ(mesh.vertices[3].color.a, 128);                          // 127.5
  // Third rebuild: the corners stay as they are and the tint alone changes. Rounding halves
  // upwards would give 5 and 7 below instead of 4 and 6.
  bar->SetColor(Color::white());
  Tick();
  EXPECT_EQ(bar->mesh().vertices[1].color.r, 4);  // 4.5
  EXPECT_EQ(bar->mesh().vertices[2].color.r, 6);  // 6.5

  // Inactive graphics wait; they rebuild once they are back.
  bar->gameObject()->SetActive(false);
  // The new corners are stored while the object is inactive; the count stays at 3, and the black
  // appears with the fourth rebuild.
  bar->SetCorners(Color::black(), Color::black(), Color::black(), Color::black());
  Tick();
  EXPECT_EQ(bar->meshRebuildCount(), 3);
  bar->gameObject()->SetActive(true);
  Tick();
  EXPECT_EQ(bar->meshRebuildCount(), 4);
  EXPECT_EQ(bar->mesh().vertices[0].color, (Color32{0, 0, 0, 255}));
}

TEST_F(GraphicTest, PixelPerfectCanvasesSnapTheRectangleToPixels) {
  Image* image = MakeImage(canvas, "Icon", {0.3F, 0.6F}, {100.2F, 50});
  EXPECT_NEAR(image->GetPixelAdjustedRect().xMin(), -50.1F, 1e-3F);
  canvas->SetPixelPerfect(true);
  // The result is relative to the pivot at 960.3, 540.6, hence the subtractions below. Snapping
  // moves the left edge from -50.1 to -50.3, well beyond the tolerance of 0.001.
  const Rect r = image->GetPixelAdjustedRect();
  // World 910.2 .. 1010.4 and 515.6 .. 565.6 snap to 910 .. 1010 and 516 .. 566.
  EXPECT_NEAR(r.xMin(), 910.0F - 960.3F, 1e-3F);
  EXPECT_NEAR(r.xMax(), 1010.0F - 960.3F, 1e-3F);
  EXPECT_NEAR(r.yMin(), 516.0F - 540.6F, 1e-3F);
  EXPECT_NEAR(r.yMax(), 566.0F - 540.6F, 1e-3F);
}

TEST_F(GraphicTest, MaterialsByShaderNameCopyAndDestroy) {
  Image* a = MakeImage(canvas, "A", {0, 0}, {10, 10});
  Image* b = MakeImage(canvas, "B", {0, 0}, {10, 10});
  ASSERT_NE(a->material(), nullptr);
  EXPECT_EQ(a->material(), b->material());  // one default material for all
  EXPECT_EQ(a->material()->shader()->name, "UI/Default");
  EXPECT_EQ(Shader::Find("UI/Missing"), nullptr);

  MaterialPtr shared = Material::Create("UI/Unlit/Desaturate");
  shared->SetName("Grey");
  EXPECT_FLOAT_EQ(shared->GetFloat("_Saturation"), 1.0F);
  a->SetMaterial(shared);
  b->SetMaterial(shared);
  // B still renders with the shared material here, so the copy takes over its name and values; the
  // name check below relies on that.
  MaterialPtr own = Material::Copy(*b->materialForRendering());
  own->SetName(own->name() + " (Clone)");
  b->SetMaterial(own);
  own->SetFloat("_Saturation", 0.0F);
  EXPECT_FLOAT_EQ(a->material()->GetFloat("_Saturation"), 1.0F);  // the copy does not reach A
  EXPECT_EQ(b->material()->name(), "Grey (Clone)");

  // The test still holds its pointer to the material, so it is the explicit destroy, not the loss
  // of the last owner, that sends B back to the default.
  Material::Destroy(own);
  EXPECT_EQ(b->material(), Canvas::GetDefaultCanvasMaterial());
}

TEST_F(GraphicTest, TextShowsItsVisiblePartAndFitsItsRectangle) {
  TextLabel* speed = MakeLabel(canvas, "Speed", "");
  speed->SetText("{0:0.0} km/h", 123.46F);
  EXPECT_EQ(speed->text(), "123.5 km/h");
  const char buffer[] = "P 12/20";
  // Takes a start and a length: five characters from index 2 on.
  speed->SetCharArray(buffer, 2, 5);
  EXPECT_EQ(speed->text(), "12/20");

  // Markup is not read; a typewriter shows the first characters.
  speed->SetText("<color=#FF0000>Game</color> over<br>now");
  // The colour tags count for nothing and the break counts as one: 9 + 1 + 3 = 13.
  EXPECT_EQ(speed->characterCount(), 13);  // "Game over", a line break, "now"
  speed->SetMaxVisibleCharacters(6);
  EXPECT_EQ(speed->visibleText(), "Game o");
  // The limit of 6 still applies, but the characters of the tag now count as text.
  speed->SetRichText(false);
  EXPECT_EQ(speed->visibleText(), "<color");

  // Best fit: "Hello" needs 2.5 sizes across and 1.2 down; 100 x 30 allows 25.
  Text* label = Place(canvas, "Fit", {0, 0}, {100, 30})->gameObject()->AddComponent<Text>();
  label->SetText("Hello");
  label->SetResizeTextForBestFit(true);
  // The width would allow 100 / 2.5 = 40 and the height 30 / 1.2 = 25; the smaller one wins, so
  // this maximum does not bind.
  label->SetResizeTextMaxSize(40);
  EXPECT_EQ(label->fontSizeUsedForBestFit(), 25);
  // At 28 a line needs 33.6 units and no longer fits the height of 30; the minimum takes
  // precedence over fitting.
  label->SetResizeTextMinSize(28);
  EXPECT_EQ(label->fontSizeUsedForBestFit(), 28);  // never below the minimum
  label->SetResizeTextForBestFit(false);
  EXPECT_EQ(label->fontSizeUsedForBestFit(), 14);
}

TEST_F(GraphicTest, LocalizedLabelsAreTextedByTheRegisteredResolver) {
  auto* title = MakeLabel(canvas, "Title", "Title");
  auto* titleKey = title->gameObject()->AddComponent<LocalizedLabel>();
  titleKey->SetKey("GameOverTitle");
  auto* hint = MakeLabel(canvas, "Hint", "hint");
  hint->gameObject()->AddComponent<LocalizedLabel>()->SetKey("NoSuchKey");
  EXPECT_EQ(title->text(), "Title");  // nothing resolves before the resolver exists

  // The transparent comparator lets find() take the string_view key without building a
  // std::string.
  std::map<std::string, std::string, std::less<>> table{{"GameOverTitle", "Game over"},
                                                        {"Finished", "Finished"}};
  // The table is captured by reference, so the edit further down reaches later lookups without
  // registering the resolver again.
  LocalizedLabel::SetResolver([&](std::string_view key) -> std::optional<std::string> {
    if (auto it = table.find(key); it != table.end()) return it->second;
    return std::nullopt;
  });
  LocalizedLabel::RetextAll();
  EXPECT_EQ(title->text(), "Game over");
  EXPECT_EQ(hint->text(), "hint");  // unknown key: left as it was

  // A language switch re-texts the labels; a disabled one catches up when enabled.
  titleKey->SetEnabled(false);
  table["GameOverTitle"] = "Fin de partie";
  LocalizedLabel::RetextAll();
  EXPECT_EQ(title->text(), "Game over");
  titleKey->SetEnabled(true);
  EXPECT_EQ(title->text(), "Fin de partie");
  // On an enabled label a new key is looked up at once, with no call to RetextAll().
  titleKey->SetKey("Finished");
  EXPECT_EQ(title->text(), "Finished");
}

}  // namespace
}  // namespace tarn::test
