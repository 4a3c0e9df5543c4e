#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/CameraSnapshot.h"
#include "engine/render/Material.h"
#include "engine/render/PngEncoder.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/Process.h"

namespace tarn::engine {
namespace {

constexpr int kSize = 40;  // pixels a side
const Color kBackground{0.0F, 0.0F, 1.0F, 1.0F};

class CameraSnapshotTest : public test::AppFixture {
 protected:
  // Looks along +z from the origin; orthographic with a view 4 m high by default.
  Camera* MakeCamera(bool orthographic = true) {
    auto* camera = GameObject::Create("camera")->AddComponent<Camera>();
    camera->SetOrthographic(orthographic);
    camera->SetOrthographicSize(2.0F);
    camera->SetBackgroundColor(kBackground);
    return camera;
  }
  // A drawn box of `size` at `at`, in the base colour given (none: no material).
  GameObject* MakeBox(const glm::vec3& at, const glm::vec3& size, const Color* colour) {
    GameObject* go = GameObject::Create("box");
    go->transform()->SetPosition(at);
    go->AddComponent<MeshFilter>()->SetSharedMesh(CreateBoxMesh("box", size));
    auto* renderer = go->AddComponent<MeshRenderer>();
    if (colour != nullptr) {
      auto material = Material::Create("Lit");
      material->SetColor("_BaseColor", *colour);
      renderer->SetSharedMaterial(material);
    }
    return go;
  }
  Texture2D Snap(const Camera& camera) {
    Texture2D picture(kSize, kSize);
    RenderSnapshot(camera, picture);
    return picture;
  }
};

Color32 At(const Texture2D& picture, int x, int y) { return Color32(picture.GetPixel(x, y)); }

bool IsBackground(const Texture2D& picture, int x, int y) {
  return At(picture, x, y) == Color32(kBackground);
}

TEST_F(CameraSnapshotTest, ACubeBeforeAnOrthographicCameraFillsItsSquareOfPixels) {
  const Camera* camera = MakeCamera();
  const Color red = Color::red();
  MakeBox({0.0F, 0.0F, 5.0F}, glm::vec3(2.0F), &red);
  const Texture2D picture = Snap(*camera);
  // The view spans 4 m over 40 pixels: the 2 m cube covers pixels 10 to 29 both ways.
  int filled = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const bool inside = x >= 10 && x < 30 && y >= 10 && y < 30;
      EXPECT_EQ(!IsBackground(picture, x, y), inside) << x << ", " << y;
      filled += inside ? 1 : 0;
    }
  }
  EXPECT_EQ(filled, 400);
  // One face shows, flat-shaded in red: one colour, no green or blue, fully opaque.
  const Color32 face = At(picture, 15, 15);
  EXPECT_EQ(At(picture, 28, 11), face);
  EXPECT_GT(face.r, 0);
  EXPECT_EQ(face.g, 0);
  EXPECT_EQ(face.b, 0);
  EXPECT_EQ(face.a, 255);
  EXPECT_EQ(picture.applyCount(), 1);
}

TEST_F(CameraSnapshotTest, TheNearerOfTwoObjectsHidesTheFartherWhicheverIsDrawnFirst) {
  const Color red = Color::red();
  const Color green = Color::green();
  struct Case {
    bool nearFirst;
    bool perspective;
    int aside;  // pixels above the centre where only the farther box shows
  };
  for (const Case c :
       {Case{true, false, 10}, Case{false, false, 10}, Case{true, true, 6}, Case{false, true, 6}}) {
    SCOPED_TRACE(std::string(c.nearFirst ? "near first" : "far first") +
                 (c.perspective ? ", perspective" : ""));
    Recreate(DefaultOptions());
    const Camera* camera = MakeCamera(!c.perspective);
    if (c.nearFirst) MakeBox({0.0F, 0.0F, 4.0F}, glm::vec3(1.0F), &red);
    MakeBox({0.0F, 0.0F, 8.0F}, glm::vec3(3.0F), &green);
    if (!c.nearFirst) MakeBox({0.0F, 0.0F, 4.0F}, glm::vec3(1.0F), &red);
    const Texture2D picture = Snap(*camera);
    const Color32 centre = At(picture, kSize / 2, kSize / 2);
    EXPECT_GT(centre.r, 0);
    EXPECT_EQ(centre.g, 0);
    const Color32 aside = At(picture, kSize / 2, kSize / 2 + c.aside);
    EXPECT_EQ(aside.r, 0);
    EXPECT_GT(aside.g, 0);
  }
}

TEST_F(CameraSnapshotTest, CollidersStandInForObjectsWithoutRenderersAndInactiveObjectsStayOut) {
  const Camera* camera = MakeCamera();
  GameObject* shape = GameObject::Create("shape");
  shape->transform()->SetPosition({0.0F, 0.0F, 5.0F});
  shape->AddComponent<SphereCollider>()->SetRadius(1.0F);
  GameObject* trigger = GameObject::Create("trigger");
  trigger->transform()->SetPosition({-1.5F, 0.0F, 3.0F});
  trigger->AddComponent<BoxCollider>()->SetIsTrigger(true);
  const Color red = Color::red();
  GameObject* hidden = MakeBox({1.5F, 1.5F, 3.0F}, glm::vec3(0.5F), &red);
  hidden->SetActive(false);

  const Texture2D picture = Snap(*camera);
  // The sphere shows in the no-material grey; the trigger and the inactive box do not.
  const Color32 centre = At(picture, kSize / 2, kSize / 2);
  EXPECT_EQ(centre.r, centre.g);
  EXPECT_EQ(centre.g, centre.b);
  EXPECT_GT(centre.r, 0);
  EXPECT_TRUE(IsBackground(picture, 5, 20));   // where the trigger would be
  EXPECT_TRUE(IsBackground(picture, 35, 35));  // where the inactive box would be
  EXPECT_TRUE(IsBackground(picture, 20, 35));  // above the sphere
}

TEST_F(CameraSnapshotTest, ObjectsBehindTheCameraOrBeyondItsFarPlaneDrawNothing) {
  Camera* camera = MakeCamera(false);
  camera->SetFarClipPlane(20.0F);
  const Color red = Color::red();
  MakeBox({0.0F, 0.0F, -5.0F}, glm::vec3(2.0F), &red);
  MakeBox({0.0F, 0.0F, 30.0F}, glm::vec3(2.0F), &red);
  const Texture2D empty = Snap(*camera);
  for (const Color32& pixel : empty.GetPixels32()) ASSERT_EQ(pixel, Color32(kBackground));
  // A box the near plane cuts through still draws its part in front.
  MakeBox({0.0F, 0.0F, 0.5F}, glm::vec3(2.0F), &red);
  EXPECT_FALSE(IsBackground(Snap(*camera), kSize / 2, kSize / 2));
}

// libpng's own reader, not the encoder's code, reads the file back.
std::vector<Color32> ReadPng(const std::string& bytes, png_uint_32& width, png_uint_32& height) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) return {};
  image.format = PNG_FORMAT_RGBA;
  width = image.width;
  height = image.height;
  std::vector<Color32> pixels(static_cast<std::size_t>(width) * height);
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) return {};
  return pixels;  // top row first
}

TEST_F(CameraSnapshotTest, ThePngFileReadsBackAsTheSamePixelsTopRowFirst) {
  const Camera* camera = MakeCamera();
  const Color red = Color::red();
  MakeBox({1.0F, 1.0F, 5.0F}, glm::vec3(1.0F), &red);  // off centre: upper right
  Texture2D picture(kSize, kSize / 2 + 3);
  RenderSnapshot(*camera, picture);
  picture.SetPixel(0, 0, Color32(10, 20, 30, 40));  // a translucent corner keeps its alpha

  const PngEncoding png = EncodePng(picture);
  ASSERT_TRUE(png.ok()) << png.error;
  ASSERT_EQ(png.bytes.substr(1, 3), "PNG");
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  const std::vector<Color32> read = ReadPng(png.bytes, width, height);
  ASSERT_EQ(width, static_cast<png_uint_32>(picture.width));
  ASSERT_EQ(height, static_cast<png_uint_32>(picture.height));
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      ASSERT_EQ(read[static_cast<std::size_t>((picture.height - 1 - y) * picture.width + x)],
                At(picture, x, y))
          << x << ", " << y;

  const auto file = dataPath() / "photos" / "box.png";
  EXPECT_EQ(WritePngDurably(file, picture), std::nullopt);
  EXPECT_EQ(test::ReadFile(file), png.bytes);
}

}  // namespace
}  // namespace tarn::engine
