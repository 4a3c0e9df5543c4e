/*
 * Builds the in-world ad objects of a scene out of plain engine objects. A billboard is an outer
 * holder with a child board: the board carries the mesh and the ad placement, the holder carries
 * the switch that can hide both. The click filter is a separate object under the scene, which
 * looks up the placements by itself later, so billboards need not be registered with it.
 */
#include "game/core/ads/GadsmeSceneObjects.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "game/core/ads/GadsmeHolder.h"
#include "game/core/ads/GadsmeILRD.h"
#include "platform/ads/InWorldAds.h"

namespace tarn {

namespace {

// An upright quad on the xy plane, facing -z (towards a car coming up the road).
engine::MeshPtr Board(float width, float height) {
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = "AdBoard";
  const float w = width * 0.5F, h = height * 0.5F;
  // Corners lie half the size either side of the origin, so the board is centred on its object: 4
  // by 2 gives x from -2 to 2 and y from -1 to 1. The two triangles share the diagonal from corner
  // 0 to corner 2, and their winding decides which way the normals point.
  mesh->SetVertices({{-w, -h, 0.0F}, {-w, h, 0.0F}, {w, h, 0.0F}, {w, -h, 0.0F}});
  mesh->SetTriangles({0, 1, 2, 0, 2, 3});
  mesh->RecalculateNormals();
  return mesh;
}

}  // namespace

engine::GameObject* GadsmeSceneObjects::AddBillboard(engine::GameObject* parent,
                                                     const std::string& placementId, glm::vec3 localPosition,
                                                     glm::vec2 size, bool video) {
  engine::GameObject* holder = engine::GameObject::Create(video ? "AdScreen" : "Billboard");
  holder->transform()->SetParent(parent->transform(), false);
  holder->transform()->SetLocalPosition(localPosition);
  engine::GameObject* board = engine::GameObject::Create("Board");
  board->transform()->SetParent(holder->transform(), false);
  board->AddComponent<engine::MeshFilter>()->SetSharedMesh(Board(size.x, size.y));
  board->AddComponent<engine::MeshRenderer>();
  const std::shared_ptr<InWorldAdsSettings> ids = InWorldAdsSettings::Load();
  platform::InWorldPlacement* placement = nullptr;
  if (video) {
    placement = board->AddComponent<platform::InWorldVideoPlacement>();
    // Video boards take the 16x9 id whatever `size` is; the 4x3 id is not used here.
    placement->settings.formatId = ids->videoFormatId16x9;
  } else {
    placement = board->AddComponent<platform::InWorldBannerPlacement>();
    placement->settings.formatId = ids->bannerFormatId;
  }
  placement->settings.placementId = placementId;
  // The switch sits on the holder and lists the board, so hiding turns off the child first and
  // then the holder itself.
  holder->AddComponent<GadsmeNoADS>()->offObjects.emplace_back(board);
  return holder;
}

void GadsmeSceneObjects::AddHolder(engine::GameObject* scene) {
  engine::GameObject* holder = engine::GameObject::Create("GadsmeHolder");
  holder->transform()->SetParent(scene->transform(), false);
  holder->AddComponent<GadsmeHolder>();
}

}  // namespace tarn
