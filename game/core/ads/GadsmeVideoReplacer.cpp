/*
 * Swaps video ad placements for banner ones as scenes load, on devices that pass the platform and
 * memory test. Subscribe makes that test once and then listens for loaded scenes; each load walks
 * the scene's roots, replaces the placements found and logs the count if there were any. A
 * replacement carries the settings across as JSON with the format ids exchanged, then trims the
 * mesh's scale to suit a banner.
 */
#include "game/core/ads/GadsmeVideoReplacer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <glm/glm.hpp>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/device/Device.h"
#include "engine/json/JsonUtility.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/text/Format.h"
#include "game/core/ads/GadsmeILRD.h"
#include "platform/ads/InWorldAds.h"

namespace tarn {

namespace {

// Keeps the subscription alive after Subscribe returns; the replacer itself has no instances to
// hold it.
struct ReplacerState {
  engine::Subscription sceneLoaded;
};

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // An empty search text matches at every position, so the loop would never end. The ids are empty
  // when the settings asset could not be loaded.
  if (from.empty()) return;
  // The search resumes after the inserted text, so a replacement that contains the searched text
  // is not replaced again.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

bool GadsmeVideoReplacer::ShouldReplace() {
  // The limit is inclusive: 4608 MB replaces, 4609 MB does not.
  return engine::Application::Require().platform() == engine::RuntimePlatform::Android &&
         engine::SystemInfo::systemMemorySize() <= MaxMemoryMb;
}

void GadsmeVideoReplacer::Subscribe() {
  if (!ShouldReplace()) return;
  engine::Statics<ReplacerState>().sceneLoaded =
      engine::SceneManager::sceneLoaded().Subscribe(&OnSceneLoaded);
}

void GadsmeVideoReplacer::OnSceneLoaded(engine::Scene scene, engine::LoadSceneMode /*mode*/) {
  const int replaced = ReplaceIn(scene);
  if (replaced > 0)
    engine::Debug::Log(engine::FormatString(
        "[GadsmeVideoReplacer] {0} video placements replaced with banners in {1} ({2} MB RAM)", replaced,
        scene.name(), engine::SystemInfo::systemMemorySize()));
}

int GadsmeVideoReplacer::ReplaceIn(engine::Scene scene) {
  int replaced = 0;
  for (engine::GameObject* root : scene.GetRootGameObjects()) {
    for (platform::InWorldVideoPlacement* video :
         root->GetComponentsInChildren<platform::InWorldVideoPlacement>(true)) {
      Replace(video->gameObject());
      ++replaced;
    }
  }
  return replaced;
}

void GadsmeVideoReplacer::Replace(engine::GameObject* object) {
  auto* video = object->GetComponent<platform::InWorldVideoPlacement>();
  if (video == nullptr) return;
  const bool active = object->activeSelf();
  // The object stays off during the swap, and its own earlier state is restored at the end, so one
  // that was inactive does not become active.
  object->SetActive(false);
  // The settings must be copied out before DestroyImmediate, after which `video` may no longer be
  // used.
  std::string json = engine::JsonUtility::ToJson(video->settings);
  const std::shared_ptr<InWorldAdsSettings> ids = InWorldAdsSettings::Load();
  ReplaceAll(json, ids->videoFormatId16x9, ids->bannerFormatId);
  ReplaceAll(json, ids->videoFormatId4x3, ids->bannerFormatId);
  engine::DestroyImmediate(video);
  auto* banner = object->AddComponent<platform::InWorldBannerPlacement>();
  try {
    engine::JsonUtility::FromJsonOverwrite(json, banner->settings);
  } catch (const std::exception& e) {
    // A failed copy is logged and the work goes on, so the object is still narrowed and gets its
    // active state back.
    engine::Debug::LogError(std::string("[GadsmeVideoReplacer] settings not copied: ") + e.what());
  }
  NarrowToBanner(object);
  object->SetActive(active);
}

void GadsmeVideoReplacer::NarrowToBanner(engine::GameObject* object) {
  const auto* filter = object->GetComponent<engine::MeshFilter>();
  if (filter == nullptr || filter->sharedMesh() == nullptr) return;
  engine::Transform* transform = object->transform();
  glm::vec3 scale = transform->localScale();
  // The absolute value keeps mirrored objects, whose scale is negative, comparable by size.
  const glm::vec3 size = glm::abs(filter->sharedMesh()->bounds().size() * scale);
  std::array<int, 3> axes{0, 1, 2};
  std::sort(axes.begin(), axes.end(), [&size](int a, int b) { return size[a] > size[b]; });
  const float largest = size[axes[0]];
  const float second = size[axes[1]];
  // A zero second axis would mean dividing by zero, and shapes already at or under the ratio are
  // left alone, so this never widens a board.
  if (second <= 0.0F || largest / second <= BannerRatio) return;
  // Only the longest axis shrinks. For 16 by 9 the ratio is about 1.78, the factor 1.2 / 1.78 =
  // 0.675, and the new width 10.8, which is 1.2 times 9.
  scale[axes[0]] *= BannerRatio / (largest / second);
  transform->SetLocalScale(scale);
}

}  // namespace tarn
