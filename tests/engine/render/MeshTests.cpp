#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {
namespace {

void ExpectVec(const glm::vec3& actual, const glm::vec3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5F);
  EXPECT_NEAR(actual.y, expected.y, 1e-5F);
  EXPECT_NEAR(actual.z, expected.z, 1e-5F);
}

// A tyre-like box: 0.7 m tall and long, 0.25 m wide, centred off the origin.
MeshPtr Tyre() {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "Tyre";
  mesh->SetVertices({{-0.125F, -0.35F, -0.35F}, {0.125F, 0.35F, 0.35F}, {0.0F, 0.1F, 0.0F}});
  return mesh;
}

// A unit square in the ground plane, two triangles wound to face up.
MeshPtr Quad() {
  auto mesh = std::make_shared<Mesh>();
  mesh->SetVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}});
  mesh->SetTriangles({0, 1, 2, 0, 2, 3});
  return mesh;
}

using MeshTest = test::AppFixture;

TEST_F(MeshTest, BoundsFollowTheVerticesUnlessSet) {
  MeshPtr tyre = Tyre();
  ExpectVec(tyre->bounds().center, {0.0F, 0.0F, 0.0F});
  ExpectVec(tyre->bounds().extents, {0.125F, 0.35F, 0.35F});

  // Vertices written in place count too.
  tyre->vertices.emplace_back(0.0F, 0.0F, 1.35F);
  ExpectVec(tyre->bounds().max(), {0.125F, 0.35F, 1.35F});

  tyre->SetBounds(Bounds({0, 0, 0}, {2, 2, 2}));
  ExpectVec(tyre->bounds().extents, {1, 1, 1});
  tyre->RecalculateBounds();
  ExpectVec(tyre->bounds().max(), {0.125F, 0.35F, 1.35F});

  EXPECT_EQ(Mesh().bounds(), Bounds()) << "no vertices: an empty box at the origin";
}

TEST_F(MeshTest, RendererBoundsTakeTheMeshThroughTheTransform) {
  GameObject* wheel = GameObject::Create("Wheel");
  wheel->AddComponent<MeshFilter>()->SetSharedMesh(Tyre());
  auto* renderer = wheel->AddComponent<MeshRenderer>();
  wheel->transform()->SetPosition({10.0F, 1.0F, 0.0F});
  wheel->transform()->SetRotation(Euler(0.0F, 90.0F, 0.0F));
  wheel->transform()->SetLocalScale({2.0F, 2.0F, 2.0F});

  const Bounds b = renderer->bounds();
  ExpectVec(b.center, {10.0F, 1.0F, 0.0F});
  // Turned a quarter, the tyre's width lies along z.
  ExpectVec(b.extents, {0.7F, 0.7F, 0.25F});
  ExpectVec(renderer->localBounds().extents, {0.125F, 0.35F, 0.35F});

  auto* bare = GameObject::Create("Bare")->AddComponent<MeshRenderer>();
  bare->transform()->SetPosition({1, 2, 3});
  EXPECT_EQ(bare->bounds(), Bounds({1, 2, 3}, {0, 0, 0}));
}

TEST_F(MeshTest, MeshFilterCopiesItsMeshOnFirstAccessOnly) {
  MeshPtr shared = Quad();
  shared->name = "Road";
  auto* filter = GameObject::Create("Road")->AddComponent<MeshFilter>();
  filter->SetSharedMesh(shared);

  MeshPtr own = filter->mesh();
  EXPECT_NE(own, shared);
  EXPECT_EQ(own->name, "Road Instance");
  EXPECT_EQ(filter->mesh(), own);
  EXPECT_EQ(filter->sharedMesh(), own);
  own->vertices[0].y = 5.0F;
  EXPECT_EQ(shared->vertices[0].y, 0.0F);
  EXPECT_EQ(own->GetTriangles(0), shared->GetTriangles(0));
}

TEST_F(MeshTest, NormalsFaceTheClockwiseSideWeightedByArea) {
  MeshPtr quad = Quad();
  quad->RecalculateNormals();
  ASSERT_EQ(quad->normals.size(), 4U);
  for (const glm::vec3& n : quad->normals) ExpectVec(n, {0, 1, 0});

  // A vertex shared by a large flat face and a small upright one leans to the large one.
  auto fold = std::make_shared<Mesh>();
  fold->SetVertices({{0, 0, 0}, {0, 0, 4}, {4, 0, 0}, {0, 1, 0}});
  fold->SetTriangles({0, 1, 2, 0, 3, 1});
  fold->RecalculateNormals();
  EXPECT_GT(fold->normals[0].y, std::fabs(fold->normals[0].x) * 3.0F);
  ExpectVec(fold->normals[2], {0, 1, 0});
}

TEST_F(MeshTest, SubMeshesKeepTheirOwnTriangles) {
  MeshPtr mesh = Quad();
  mesh->SetSubMeshCount(2);
  mesh->SetTriangles({1, 2, 3}, 1);
  mesh->SetTriangles({0, 1, 2}, 0);
  EXPECT_EQ(mesh->subMeshCount(), 2);
  EXPECT_EQ(mesh->GetTriangles(0), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(mesh->GetTriangles(1), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(mesh->triangles, (std::vector<int>{0, 1, 2, 1, 2, 3}));
  EXPECT_EQ(mesh->GetSubMesh(1).indexStart, 3);

  mesh->SetSubMeshCount(1);
  EXPECT_EQ(mesh->triangles, (std::vector<int>{0, 1, 2}));
}

TEST_F(MeshTest, InvalidTrianglesAreRefusedWithTheErrorLogged) {
  struct Case {
    const char* name;
    std::vector<int> indices;
    int subMesh;
  };
  const std::vector<Case> cases = {
      {"not whole triangles", {0, 1}, 0},
      {"a missing vertex", {0, 1, 4}, 0},
      {"a missing sub-mesh", {0, 1, 2}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log().Clear();
    MeshPtr mesh = Quad();
    mesh->SetTriangles(c.indices, c.subMesh);
    EXPECT_EQ(mesh->triangles, (std::vector<int>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(log().Errors().size(), 1U);
  }
}

// The gridded box: every face a grid of cells no larger than asked, each triangle
// facing out of the box, the outline that of the plain box.
TEST(GriddedBoxMeshTest, FacesAreGridsOfSmallCellsFacingOutward) {
  struct Case {
    glm::vec3 size;
    float cell;
    int vertices;  // sum over the faces of (cells along u + 1) x (cells along v + 1)
  };
  const std::vector<Case> cases = {
      {{1.8F, 0.6F, 4.2F}, 0.25F, 2 * (4 * 18 + 18 * 9 + 9 * 4)},  // 8, 3 and 17 cells along x, y, z
      {{1.0F, 1.0F, 1.0F}, 0.5F, 6 * 9},
      {{2.0F, 1.0F, 1.0F}, 0.0F, 6 * 4},  // no cell size: one cell a face
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    const MeshPtr mesh = CreateBoxMesh("Grid", c.size, c.cell);
    EXPECT_EQ(mesh->vertexCount(), c.vertices);
    ExpectVec(mesh->bounds().size(), c.size);
    const auto& v = mesh->vertices;
    const auto& t = mesh->triangles;
    ASSERT_EQ(t.size() % 3, 0U);
    for (std::size_t i = 0; i < t.size(); i += 3) {
      const glm::vec3 a = v[t[i]], b = v[t[i + 1]], d = v[t[i + 2]];
      const glm::vec3 normal = glm::cross(b - a, d - a);
      ASSERT_GT(glm::dot(normal, (a + b + d) / 3.0F), 0.0F) << "triangle " << i / 3 << " faces in";
      if (c.cell > 0.0F) {
        const glm::vec3 span = glm::max(glm::max(a, b), d) - glm::min(glm::min(a, b), d);
        EXPECT_LE(std::max({span.x, span.y, span.z}), c.cell + 1e-5F) << "triangle " << i / 3;
      }
    }
  }
}

}  // namespace
}  // namespace tarn::engine
