/*
 * Builds a two-letter label, adds an outline and compares the label's mesh before and after,
 * vertex by vertex, then checks the disabled effect and a huge distance. Each change to the effect
 * needs a Tick before the mesh shows it.
 */
#include <gtest/gtest.h>

#include <string>

#include "UITestSupport.h"
#include "engine/ui/Outline.h"

namespace tarn::test {
namespace {

using namespace engine;
using namespace engine::ui;

class OutlineTest : public UIFixture {
 protected:
  Canvas* canvas = MakeCanvas("Canvas");
};

TEST_F(OutlineTest, FourOffsetCopiesInTheEffectColourSitUnderTheGraphicsOwnMesh) {
  TextLabel* label = MakeLabel(canvas, "Label", "ab");
  Tick();
  // Taken by value, so it stays the mesh without the outline once the label rebuilds.
  const UIMesh plain = label->mesh();
  ASSERT_EQ(plain.vertices.size(), 8U);  // two glyph quads

  auto* outline = label->gameObject()->AddComponent<Outline>();
  outline->SetEffectColor({1.0F, 0.0F, 0.0F, 0.5F});
  outline->SetEffectDistance({2.0F, -3.0F});
  Tick();
  const UIMesh& mesh = label->mesh();
  ASSERT_EQ(mesh.vertices.size(), 5 * plain.vertices.size());
  ASSERT_EQ(mesh.indices.size(), 5 * plain.indices.size());
  // The sign combinations of the distance (2, -3), in the order the copies lie in the mesh.
  const glm::vec3 offsets[] = {
      {2.0F, -3.0F, 0.0F}, {2.0F, 3.0F, 0.0F}, {-2.0F, -3.0F, 0.0F}, {-2.0F, 3.0F, 0.0F}};
  const std::size_t n = plain.vertices.size();
  for (std::size_t copy = 0; copy < 4; ++copy) {
    SCOPED_TRACE("copy " + std::to_string(copy));
    for (std::size_t i = 0; i < n; ++i) {
      const UIVertex& v = mesh.vertices[copy * n + i];
      EXPECT_EQ(v.position, plain.vertices[i].position + offsets[copy]);
      EXPECT_EQ(v.color, (Color32{255, 0, 0, 128}));  // half, times the label's full alpha
    }
    // Indices are rebased per copy: with 8 vertices each, copy 2 starts at 16 plus the plain
    // index.
    EXPECT_EQ(mesh.indices[copy * plain.indices.size()], static_cast<int>(copy * n) + plain.indices[0]);
  }
  // The graphic itself last, so it is drawn on top, unchanged.
  for (std::size_t i = 0; i < n; ++i) {
    EXPECT_EQ(mesh.vertices[4 * n + i].position, plain.vertices[i].position);
    EXPECT_EQ(mesh.vertices[4 * n + i].color, plain.vertices[i].color);
  }

  // Switched off, the graphic rebuilds without it; an outrageous distance is held in.
  outline->SetEnabled(false);
  Tick();
  EXPECT_EQ(label->mesh().vertices.size(), n);
  // The limit keeps each axis's sign and shows in the getter without a Tick.
  outline->SetEffectDistance({1e9F, -1e9F});
  EXPECT_EQ(outline->effectDistance(), glm::vec2(600.0F, -600.0F));
}

}  // namespace
}  // namespace tarn::test
