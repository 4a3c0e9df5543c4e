/*
 * Checks the beam meshes of spot lights on two levels. The first test calls the static BuildMesh
 * directly and examines the bare geometry of each form. The others put the component beside a
 * Light, let frames pass and use builds() to tell whether a change to the light or the form caused
 * exactly one rebuild.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "game/scene/world/VolumeLightMesh.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

class VolumeLightMeshTest : public test::AppFixture {};

TEST(VolumeLightMeshShapes, EachFormHasItsVerticesTrianglesAndBeamGeometry) {
  struct Case {
    Form form;
    const char* name;
    int vertices;
    int triangles;
  };
  const engine::Color color{1.0f, 0.5f, 0.25f, 0.8f};
  constexpr float radius = 2.0f, length = 10.0f, opacity = 0.5f;
  // The counts follow from 48 segments, with the first rim point repeated to close the circle. The
  // cone has 1 + 49 vertices and 48 triangles, the cylinder 2 × 49 and 2 × 48. The sphere has 25
  // rows of 49 = 1225 vertices and 24 × 48 × 2 = 2304 triangles.
  for (const Case c :
       {Case{Form::Cone, "VolumeLightCone", 50, 48}, Case{Form::Cylinder, "VolumeLightCylinder", 98, 96},
        Case{Form::Sphere, "VolumeLightSphere", 1225, 2304}}) {
    SCOPED_TRACE(c.name);
    const engine::MeshPtr mesh = VolumeLightMesh::BuildMesh(c.form, radius, length, color, opacity);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->name, c.name);
    EXPECT_EQ(mesh->vertexCount(), c.vertices);
    EXPECT_EQ(static_cast<int>(mesh->triangles.size()), 3 * c.triangles);
    ASSERT_EQ(mesh->colors.size(), mesh->vertices.size());
    ASSERT_EQ(mesh->normals.size(), mesh->vertices.size());
    // The brightest end at alpha × opacity, the far end (or the dome's top) fading out.
    EXPECT_FLOAT_EQ(mesh->colors.front().a, color.a * opacity);
    EXPECT_FLOAT_EQ(mesh->colors.back().a, 0.0f);
    EXPECT_FLOAT_EQ(mesh->colors.front().g, color.g);
    // An index past the last vertex would make the renderer read outside the mesh.
    for (int index : mesh->triangles) ASSERT_LT(index, mesh->vertexCount());
  }
  // The cone's rim closes on its first point at the beam's end; the dome's top sits
  // the radius above the end of the beam.
  const engine::MeshPtr cone = VolumeLightMesh::BuildMesh(Form::Cone, radius, length, color, opacity);
  EXPECT_EQ(cone->vertices[0], glm::vec3(0.0f));
  EXPECT_NEAR(glm::distance(cone->vertices[1], cone->vertices[49]), 0.0f, 1e-5f);
  // Vertex 0 is the tip and the rim starts at 1, so vertex 13 lies twelve segments round it.
  EXPECT_NEAR(glm::length(glm::vec2(cone->vertices[13])), radius, 1e-5f);
  EXPECT_FLOAT_EQ(cone->vertices[13].z, length);
  EXPECT_EQ(cone->normals[0], glm::vec3(0.0f, 0.0f, -1.0f));
  const engine::MeshPtr sphere = VolumeLightMesh::BuildMesh(Form::Sphere, radius, length, color, opacity);
  // Index 49 × 24 = 1176 is the first vertex of the 25th and last row, the top of the dome.
  EXPECT_NEAR(glm::distance(sphere->vertices[std::size_t{49} * 24], glm::vec3(0.0f, radius, length)), 0.0f,
              1e-5f);
  EXPECT_EQ(VolumeLightMesh::BuildMesh(Form::None, radius, length, color, opacity), nullptr);
}

TEST_F(VolumeLightMeshTest, ASteadySpotIsBuiltOnceAndEachChangeRebuildsIt) {
  engine::GameObject* go = engine::GameObject::Create("Lamp");
  auto* light = go->AddComponent<engine::Light>();
  light->SetType(engine::LightType::Spot);
  light->SetSpotAngle(90.0f);
  light->SetRange(4.0f);
  auto* volume = go->AddComponent<VolumeLightMesh>();
  Frames(5);
  EXPECT_EQ(volume->builds(), 1);
  ASSERT_NE(volume->mesh, nullptr);
  EXPECT_EQ(volume->mesh->name, "VolumeLightCone");
  // tan(45°) × 4 m: the rim's radius at the beam's end.
  EXPECT_NEAR(glm::length(glm::vec2(volume->mesh->vertices[1])), 4.0f, 1e-4f);
  auto* filter = go->GetComponent<engine::MeshFilter>();
  auto* renderer = go->GetComponent<engine::MeshRenderer>();
  // The test adds neither filter nor renderer: the component brings its own.
  ASSERT_NE(filter, nullptr);
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(filter->sharedMesh(), volume->mesh);
  EXPECT_EQ(renderer->sharedMaterial()->renderQueue(), VolumeLightMesh::RenderQueue);

  volume->currentForm = Form::Cylinder;
  Frames(3);
  // Three frames pass but only one build is added, so the new form is remembered after the first
  // of them.
  EXPECT_EQ(volume->builds(), 2);
  EXPECT_EQ(volume->mesh->name, "VolumeLightCylinder");
  light->SetColor({0.0f, 1.0f, 0.0f, 1.0f});
  Frames(3);
  EXPECT_EQ(volume->builds(), 3);
  // The light gives red, green and blue, while alpha comes from maximumOpacity.
  EXPECT_EQ(renderer->sharedMaterial()->GetColor(VolumeLightMesh::ColorProperty),
            engine::Color(0.0f, 1.0f, 0.0f, volume->maximumOpacity));
  volume->currentForm = Form::None;
  Frames(2);
  // Changing to no form counts as a build too. It must also clear the filter, or the old beam
  // would still be drawn.
  EXPECT_EQ(volume->builds(), 4);
  EXPECT_EQ(volume->mesh, nullptr);
  EXPECT_EQ(filter->sharedMesh(), nullptr);
}

TEST_F(VolumeLightMeshTest, APointLightLogsOnceAndDrawsNothing) {
  engine::GameObject* go = engine::GameObject::Create("Bulb");
  go->AddComponent<engine::Light>()->SetType(engine::LightType::Point);
  auto* volume = go->AddComponent<VolumeLightMesh>();
  Frames(10);
  // Ten frames but one entry: the error must not be repeated each frame.
  EXPECT_EQ(log().Count(VolumeLightMesh::NotSpotError), 1U);
  EXPECT_EQ(volume->builds(), 0);
  EXPECT_EQ(volume->mesh, nullptr);
}

}  // namespace
}  // namespace tarn
