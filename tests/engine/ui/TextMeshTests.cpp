#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "UITestSupport.h"

namespace tarn::test {
namespace {

using namespace engine;
using namespace engine::ui;

// Adds a shadow copy of every vertex, as an outline or shadow effect does; it can
// also force one more rebuild of its graphic from inside its own.
class ShadowModifier : public Component, public IMeshModifier {
 public:
  void ModifyMesh(VertexHelper& vh) override {
    ++calls;
    if (rebuildInside) {
      rebuildInside = false;
      gameObject()->GetComponent<RichText>()->ForceMeshUpdate();
    }
    const int count = vh.currentVertCount();
    for (int i = 0; i < count; ++i) {
      UIVertex v;
      vh.PopulateUIVertex(v, i);
      v.position += glm::vec3(2.0F, -2.0F, 0.0F);
      vh.AddVert(v);
    }
  }
  bool WantsFrameCallbacks() const override { return false; }
  int calls = 0;
  bool rebuildInside = false;
};

// Fills its helper without clearing it first, trusting it to come empty.
class Marker : public MaskableGraphic {
 protected:
  void OnPopulateMesh(VertexHelper& vh) override {
    const Rect r = GetPixelAdjustedRect();
    vh.AddVert({r.xMin(), r.yMin(), 0.0F}, Color32{255, 0, 0, 255}, glm::vec2(0.0F));
    vh.AddVert({r.xMax(), r.yMax(), 0.0F}, Color32{255, 0, 0, 255}, glm::vec2(1.0F));
    vh.AddVert({r.xMax(), r.yMin(), 0.0F}, Color32{255, 0, 0, 255}, glm::vec2(1.0F, 0.0F));
    vh.AddTriangle(0, 1, 2);
  }
};

class TextMeshTest : public UIFixture {
 protected:
  // The mesh a label that has only ever shown `text` builds.
  UIMesh FreshMesh(const std::string& text, bool shadow = false) {
    TextLabel* fresh = MakeLabel(canvas, "Fresh", text);
    if (shadow) fresh->gameObject()->AddComponent<ShadowModifier>();
    Tick();
    UIMesh mesh = fresh->mesh();
    DestroyImmediate(fresh->gameObject());
    return mesh;
  }
  static void ExpectSameMesh(const UIMesh& actual, const UIMesh& expected, const std::string& what) {
    ASSERT_EQ(actual.vertices.size(), expected.vertices.size()) << what;
    EXPECT_EQ(actual.indices, expected.indices) << what;
    for (std::size_t i = 0; i < actual.vertices.size(); ++i) {
      EXPECT_EQ(actual.vertices[i].position, expected.vertices[i].position) << what << " vertex " << i;
      EXPECT_EQ(actual.vertices[i].color, expected.vertices[i].color) << what << " vertex " << i;
      EXPECT_EQ(actual.vertices[i].uv0, expected.vertices[i].uv0) << what << " vertex " << i;
    }
  }

  Canvas* canvas = MakeCanvas("Canvas");
};

TEST_F(TextMeshTest, ARewrittenLabelBuildsTheMeshOfItsCurrentTextOnly) {
  // Longer, shorter, empty and longer again: storage kept from an earlier text must
  // never leave its quads behind.
  const std::vector<std::string> texts{"4249", "12345.67", "7", "", "N", "1.00 km", "60"};
  for (bool shadow : {false, true}) {
    TextLabel* label = MakeLabel(canvas, "Label", "0");
    if (shadow) label->gameObject()->AddComponent<ShadowModifier>();
    Tick();
    for (const std::string& text : texts) {
      label->SetText(std::string_view(text));
      Tick();
      const std::string what = "\"" + text + "\"" + (shadow ? " with a shadow" : "");
      ExpectSameMesh(label->mesh(), FreshMesh(text, shadow), what);
      const auto glyphs =
          static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return c != ' '; }));
      EXPECT_EQ(label->mesh().vertices.size(), glyphs * 4 * (shadow ? 2 : 1)) << what;
    }
    DestroyImmediate(label->gameObject());
  }
}

TEST_F(TextMeshTest, ALabelGrowingAGlyphAtATimeTakesNewStorageOnlyAFewTimes) {
  // A counter gaining a digit per rebuild: storage sized to each mesh exactly would be
  // replaced at every step.
  TextLabel* label = MakeLabel(canvas, "Counter", "");
  Tick();
  std::vector<const UIVertex*> storages;
  std::string text;
  for (int glyphs = 1; glyphs <= 64; ++glyphs) {
    text += '7';
    label->SetText(std::string_view(text));
    Tick();
    ASSERT_EQ(label->mesh().vertices.size(), text.size() * 4);
    const UIVertex* storage = label->mesh().vertices.data();
    if (std::find(storages.begin(), storages.end(), storage) == storages.end()) storages.push_back(storage);
  }
  EXPECT_LE(storages.size(), 14U);
}

TEST_F(TextMeshTest, ANewLabelSizesItsMeshToItsTextAtOnce) {
  // Grown a vertex at a time, storage would double past the mesh (200 vertices: 256).
  for (const std::size_t glyphs : {1U, 13U, 50U}) {
    TextLabel* label = MakeLabel(canvas, "Label", std::string(glyphs, 'A'));
    Tick();
    EXPECT_EQ(label->mesh().vertices.capacity(), glyphs * 4) << glyphs;
    EXPECT_EQ(label->mesh().indices.capacity(), glyphs * 6) << glyphs;
    DestroyImmediate(label->gameObject());
  }
}

TEST_F(TextMeshTest, EveryRebuildStartsFromAnEmptyHelper) {
  auto* marker = Place(canvas, "Marker", {0, 0}, {10, 10})->gameObject()->AddComponent<Marker>();
  for (int i = 0; i < 3; ++i) {
    marker->SetVerticesDirty();
    Tick();
    EXPECT_EQ(marker->mesh().vertices.size(), 3U) << "rebuild " << marker->meshRebuildCount();
    EXPECT_EQ(marker->mesh().indices, (std::vector<int>{0, 1, 2}));
  }
}

TEST_F(TextMeshTest, EveryWayOfSettingTextMarksItDirtyOnlyForANewText) {
  TextLabel* label = MakeLabel(canvas, "Label", "0");
  Tick();
  const int built = label->meshRebuildCount();
  label->SetText("0");
  label->SetText(std::string_view("0"));
  label->SetText(std::string("0"));
  const char digits[] = "90";
  label->SetCharArray(digits, 1, 1);
  Tick();
  EXPECT_EQ(label->meshRebuildCount(), built) << "the same text must not rebuild the mesh";

  label->SetText(std::string_view("12"));
  Tick();
  EXPECT_EQ(label->meshRebuildCount(), built + 1);
  EXPECT_EQ(label->text(), "12");
  label->SetText(static_cast<const char*>(nullptr));  // no text, not a crash
  Tick();
  EXPECT_EQ(label->text(), "");
  EXPECT_TRUE(label->mesh().vertices.empty());

  // A view into the label's own text.
  label->SetText("km/h");
  label->SetText(std::string_view(label->text()).substr(3));
  EXPECT_EQ(label->text(), "h");
}

TEST_F(TextMeshTest, TheMeshFollowsTheParsedAndVisibleCharacters) {
  TextLabel* label = MakeLabel(canvas, "Label", "");
  // Markup goes; two-byte, three-byte and malformed characters count as one each.
  label->SetText(
      std::string_view("<b>Gr\xC3\xBC\xC3\x9F"
                       "e</b> 5\xE2\x82\xAC\xFF"));
  Tick();
  EXPECT_EQ(label->parsedText(),
            "Gr\xC3\xBC\xC3\x9F"
            "e 5\xE2\x82\xAC\xFF");
  EXPECT_EQ(label->characterCount(), 9);
  EXPECT_EQ(label->mesh().vertices.size(), 8U * 4U);  // one space
  label->SetMaxVisibleCharacters(4);
  Tick();
  EXPECT_EQ(label->visibleText(), "Gr\xC3\xBC\xC3\x9F");
  EXPECT_EQ(label->mesh().vertices.size(), 4U * 4U);
  // Markup read as text once rich text is off, and parsed again when it comes back.
  label->SetMaxVisibleCharacters(99999);
  label->SetRichText(false);
  Tick();
  EXPECT_EQ(label->characterCount(), 16);
  EXPECT_EQ(label->textInfo().characterCount, 16);
  label->SetRichText(true);
  EXPECT_EQ(label->characterCount(), 9);
}

TEST_F(TextMeshTest, ARebuildForcedFromInsideARebuildLeavesTheOuterMesh) {
  TextLabel* label = MakeLabel(canvas, "Label", "88");
  auto* shadow = label->gameObject()->AddComponent<ShadowModifier>();
  Tick();
  shadow->rebuildInside = true;
  label->SetText("123");
  Tick();
  EXPECT_EQ(shadow->calls, 3);  // the first build, then the outer and the inner one
  ExpectSameMesh(label->mesh(), FreshMesh("123", true), "after the nested rebuild");
  label->SetText("45");
  Tick();
  ExpectSameMesh(label->mesh(), FreshMesh("45", true), "the next rebuild");
}

}  // namespace
}  // namespace tarn::test
