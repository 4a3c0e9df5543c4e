/*
 * Tests two components that work on canvas graphics. GradientGraphic builds one quad from four
 * corner colours, and its tests read the mesh and rebuild count after a tick, since changes reach
 * the mesh then. Desaturate writes a saturation to its graphic's material; its tests follow who
 * owns that material. With a separate material it makes its own on activation and destroys it on
 * removal or with the component; without one it writes to the material that other graphics share.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/render/Material.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/widgets/Desaturate.h"
#include "game/ui/widgets/GradientGraphic.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::Color;
using engine::Color32;
using engine::Material;
using engine::MaterialPtr;
using engine::ui::Image;

// Gives both groups of tests a canvas, because their graphics are added beneath it.
class UiGraphicTest : public test::AppFixture {
 protected:
  UiGraphicTest() {
    engine::Screen::SetResolution(1920, 1080, true);
    engine::GameObject* canvasObject = engine::ui::CreateUIObject("Canvas");
    canvasObject->AddComponent<engine::ui::Canvas>();
    root = canvasObject->GetComponent<engine::ui::RectTransform>();
  }
  // The size is set before the component is added; the default of 200 by 100 gives the quad
  // corners at 100 and 50 either side of the centre.
  template <class T>
  T* Add(const std::string& name, glm::vec2 size = {200, 100}) {
    engine::ui::RectTransform* rect = engine::ui::AddUIChild(root, name);
    rect->SetSizeDelta(size);
    return rect->gameObject()->AddComponent<T>();
  }

  engine::ui::RectTransform* root = nullptr;
};

TEST_F(UiGraphicTest, GradientIsOneQuadWithTintedCornerColours) {
  auto* bar = Add<GradientGraphic>("SaturationBar");
  bar->SetBottomLeftColor(Color::white());
  // These inputs fall on exact halves: 4.5 and 6.5 go down to 4 and 6, while the alpha of 0.5
  // below gives 127.5 and goes up to 128. Rounding halves upwards would give 5 and 7 instead.
  bar->SetTopLeftColor({4.5F / 255.0F, 0, 0, 1});
  bar->SetTopRightColor({6.5F / 255.0F, 2.0F, -1.0F, 1});
  bar->SetBottomRightColor({0, 0, 1, 0.5F});
  Tick();

  const engine::ui::UIMesh& mesh = bar->mesh();
  ASSERT_EQ(mesh.vertices.size(), 4U);
  // Vertices run bottom left, top left, top right, bottom right, and the two triangles share the
  // diagonal from 0 to 2.
  EXPECT_EQ(mesh.indices, (std::vector<int>{0, 1, 2, 2, 3, 0}));
  const glm::vec3 positions[4] = {{-100, -50, 0}, {-100, 50, 0}, {100, 50, 0}, {100, -50, 0}};
  const glm::vec2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(mesh.vertices[i].position, positions[i]) << i;
    EXPECT_EQ(glm::vec2(mesh.vertices[i].uv0), uvs[i]) << i;
  }
  // 8-bit channels, clamped, halves to the even neighbour.
  EXPECT_EQ(mesh.vertices[0].color, (Color32{255, 255, 255, 255}));
  EXPECT_EQ(mesh.vertices[1].color, (Color32{4, 0, 0, 255}));    // 4.5
  EXPECT_EQ(mesh.vertices[2].color, (Color32{6, 255, 0, 255}));  // 6.5, clamped
  EXPECT_EQ(mesh.vertices[3].color, (Color32{0, 0, 255, 128}));  // 127.5

  bar->SetColor({0.5F, 1, 1, 1});  // the graphic's tint multiplies every corner
  Tick();
  // White red times 0.5 is 127.5, which becomes 128. Corner 3 has no red, so the tint leaves it as
  // it was.
  EXPECT_EQ(bar->mesh().vertices[0].color, (Color32{128, 255, 255, 255}));
  EXPECT_EQ(bar->mesh().vertices[3].color, (Color32{0, 0, 255, 128}));
}

TEST_F(UiGraphicTest, EachSetterWritesItsCornersAndOnlyARealChangeRedraws) {
  using Setter = void (GradientGraphic::*)(const Color&);
  struct Case {
    std::string name;
    Setter set;
    std::vector<int> corners;  // bottom left, top left, top right, bottom right
  };
  // The corner numbers match the mesh's vertex order, so they index both the colour array and the
  // vertices below.
  const std::vector<Case> cases = {
      {"bottomLeft", &GradientGraphic::SetBottomLeftColor, {0}},
      {"topLeft", &GradientGraphic::SetTopLeftColor, {1}},
      {"topRight", &GradientGraphic::SetTopRightColor, {2}},
      {"bottomRight", &GradientGraphic::SetBottomRightColor, {3}},
      {"left", &GradientGraphic::SetLeftColor, {0, 1}},
      {"right", &GradientGraphic::SetRightColor, {2, 3}},
      {"top", &GradientGraphic::SetTopColor, {1, 2}},
      {"bottom", &GradientGraphic::SetBottomColor, {0, 3}},
  };
  const Color red = Color::red();
  // Every channel is within 0.003 of red, under the 8-bit step of about 0.0039.
  const Color nearlyRed{0.997F, 0.003F, 0.0F, 0.997F};
  for (const Case& c : cases) {
    auto* bar = Add<GradientGraphic>(c.name);
    Tick();
    // Read after a tick so that the first build of the new graphic is not counted as a redraw.
    const int rebuilds = bar->meshRebuildCount();

    (bar->*c.set)(Color::white());  // what it already holds
    Tick();
    EXPECT_EQ(bar->meshRebuildCount(), rebuilds) << c.name << ": unchanged colour";

    (bar->*c.set)(red);
    Tick();
    EXPECT_EQ(bar->meshRebuildCount(), rebuilds + 1) << c.name;
    const Color now[4] = {bar->bottomLeftColor(), bar->topLeftColor(), bar->topRightColor(),
                          bar->bottomRightColor()};
    for (int i = 0; i < 4; ++i) {
      const bool written = std::find(c.corners.begin(), c.corners.end(), i) != c.corners.end();
      EXPECT_EQ(now[i], written ? red : Color::white()) << c.name << " corner " << i;
    }

    (bar->*c.set)(nearlyRed);  // within one 8-bit step: still the same colour
    Tick();
    EXPECT_EQ(bar->meshRebuildCount(), rebuilds + 1) << c.name << ": near colour";
    // Shows that the near colour was dropped and not stored: 0.997 * 255 rounds to 254 and 0.003 *
    // 255 to 1, so writing it would have changed the bytes.
    EXPECT_EQ(bar->mesh().vertices[static_cast<std::size_t>(c.corners[0])].color, (Color32{255, 0, 0, 255}));
  }

  // A pair setter redraws when only one of its corners differs.
  auto* bar = Add<GradientGraphic>("Half");
  bar->SetTopLeftColor(red);
  Tick();
  const int rebuilds = bar->meshRebuildCount();
  // Top left is red already and bottom left still white, so a setter that compared just the top
  // corner would skip this change.
  bar->SetLeftColor(red);
  Tick();
  EXPECT_EQ(bar->meshRebuildCount(), rebuilds + 1);
  EXPECT_EQ(bar->bottomLeftColor(), red);
}

// ---- desaturation ----

class DesaturateTest : public UiGraphicTest {
 protected:
  // The batch delays activation until both fields are set, because that is when the component
  // chooses its material and writes the saturation.
  Desaturate* Attach(Image* image, bool separate, float saturation = 1.0F) {
    app().world().BeginConstruction();
    auto* d = image->gameObject()->AddComponent<Desaturate>();
    d->m_separateMaterial = separate;
    d->m_saturation = saturation;
    app().world().EndConstruction();
    return d;
  }
  // Reads the material the graphic is rendered with, so the result is the same check for an own
  // and a shared material.
  static float SaturationOf(const Image* image) {
    return image->materialForRendering()->GetFloat(Desaturate::c_shaderSaturationPropName);
  }
};

TEST_F(DesaturateTest, OwnCopyOfADesaturatingMaterialKeepsOtherGraphicsInColour) {
  // This material already has the desaturating shader, so the component is expected to clone it
  // and remember the original as its reference.
  MaterialPtr shared = Material::Create(Desaturate::c_shaderName);
  shared->SetName("Grey");
  auto* icon = Add<Image>("Icon");
  auto* other = Add<Image>("Other");
  icon->SetMaterial(shared);
  other->SetMaterial(shared);

  Desaturate* d = Attach(icon, true, 0.5F);
  ASSERT_NE(icon->material(), shared);
  EXPECT_EQ(icon->material(), d->m_matInstance);
  EXPECT_EQ(icon->material()->name(), "Grey (Clone)");
  EXPECT_EQ(icon->material()->shader()->name, Desaturate::c_shaderName);
  EXPECT_EQ(d->m_referenceMaterial, shared);
  EXPECT_FLOAT_EQ(SaturationOf(icon), 0.5F) << "written when it became active";

  d->SetSaturation(0.2F);
  EXPECT_FLOAT_EQ(SaturationOf(icon), 0.2F);
  // The write of 0.2 went to the clone, so the original and the other image stay at full colour.
  EXPECT_FLOAT_EQ(shared->GetFloat("_Saturation"), 1.0F);
  EXPECT_FLOAT_EQ(SaturationOf(other), 1.0F);

  // Putting the earlier material back takes its saturation over.
  MaterialPtr own = d->m_matInstance;
  d->RemoveMaterial();
  EXPECT_TRUE(own->destroyed());
  EXPECT_EQ(icon->material(), shared);
  // The component held 0.2 before; it now reports the 1.0 of the material put back.
  EXPECT_FLOAT_EQ(d->saturation(), 1.0F);
  EXPECT_EQ(d->m_referenceMaterial, nullptr);
  EXPECT_EQ(d->m_matInstance, nullptr);
}

TEST_F(DesaturateTest, APlainGraphicGetsANewDesaturatingMaterial) {
  auto* icon = Add<Image>("Icon");
  Desaturate* d = Attach(icon, true);
  EXPECT_NE(icon->material(), engine::ui::Canvas::GetDefaultCanvasMaterial());
  EXPECT_EQ(icon->material()->shader()->name, Desaturate::c_shaderName);
  EXPECT_EQ(icon->material()->name(), " (Clone)");
  // There was no desaturating material to remember, and RemoveMaterial later falls back to the
  // default canvas material.
  EXPECT_EQ(d->m_referenceMaterial, nullptr);

  // Clamped when written, kept as given.
  struct Step {
    float given, written;
  };
  for (const Step& s : std::vector<Step>{{-1.0F, 0.0F}, {0.3F, 0.3F}, {2.0F, 1.0F}}) {
    d->SetSaturation(s.given);
    EXPECT_FLOAT_EQ(SaturationOf(icon), s.written) << s.given;
    EXPECT_FLOAT_EQ(d->saturation(), s.given);
  }

  // Disabled shows full colour; enabled again shows the saturation.
  d->SetSaturation(0.3F);
  // Disabling writes 1 to the material but keeps the component's own 0.3, which enabling writes
  // again.
  d->SetEnabled(false);
  EXPECT_FLOAT_EQ(SaturationOf(icon), 1.0F);
  d->SetEnabled(true);
  EXPECT_FLOAT_EQ(SaturationOf(icon), 0.3F);

  MaterialPtr own = d->m_matInstance;
  d->RemoveMaterial();
  EXPECT_EQ(icon->material(), engine::ui::Canvas::GetDefaultCanvasMaterial());
  EXPECT_TRUE(own->destroyed());

  // Destroying the component destroys its own material.
  Desaturate* again = Attach(Add<Image>("Badge"), true);
  // Keeps the material reachable after the component is gone; the tick lets the destruction take
  // effect before the check.
  MaterialPtr badgeMaterial = again->m_matInstance;
  engine::Destroy(again);
  Tick();
  EXPECT_TRUE(badgeMaterial->destroyed());
}

TEST_F(DesaturateTest, WithoutItsOwnMaterialItGreysTheSharedOne) {
  MaterialPtr shared = Material::Create(Desaturate::c_shaderName);
  auto* icon = Add<Image>("Icon");
  auto* other = Add<Image>("Other");
  icon->SetMaterial(shared);
  other->SetMaterial(shared);
  Desaturate* d = Attach(icon, false);
  EXPECT_EQ(icon->material(), shared);
  EXPECT_EQ(d->m_matInstance, nullptr);
  // The write goes straight into the shared material, so it reaches each graphic that uses it.
  d->SetSaturation(0.0F);
  EXPECT_FLOAT_EQ(SaturationOf(other), 0.0F) << "shared, so the other graphic greys too";

  // Nothing to act on: no graphic, nothing happens.
  app().world().BeginConstruction();
  // A bare object has no graphic to take a material from, so even with a separate material asked
  // for, none may be made and no error logged.
  auto* alone = engine::GameObject::Create("NoGraphic")->AddComponent<Desaturate>();
  alone->m_separateMaterial = true;
  app().world().EndConstruction();
  alone->SetSaturation(0.5F);
  EXPECT_EQ(alone->m_matInstance, nullptr);
  EXPECT_TRUE(log().Errors().empty());
}

}  // namespace
}  // namespace tarn
