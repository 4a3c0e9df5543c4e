/*
 * Builds the gift props in code and fits cars to receive them. RegisterTemplates ties each builder
 * to a path; the box builder loads the hat by its path, so the hat has to be registered by the
 * time a box is built. AddTo separately gives a car the place that accepts a hat. The two sides
 * meet through matching values: the hat's tag equals the one GiftOn looks for, and its type equals
 * that of the roof place.
 */
#include "game/scene/world/GiftTemplates.h"

#include <string>

#include "engine/core/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/scene/world/Gift.h"
#include "game/scene/world/GiftOn.h"
#include "game/scene/world/PickItem.h"
#include "game/vehicle/CarRoot.h"

namespace tarn {

namespace {

using engine::GameObject;

constexpr glm::vec3 kHatSize{0.4f, 0.35f, 0.4f};    // m
constexpr glm::vec3 kHatTrigger{1.6f, 1.6f, 1.6f};  // m, wide enough to drive through
constexpr glm::vec3 kBoxSize{0.8f, 0.8f, 0.8f};     // m
constexpr float kSoundLength = 0.5f;                // s
constexpr int kSoundFrequency = 44100;              // Hz

// The child is parented first and placed afterwards, so the position counts in the parent's space.
GameObject* Child(GameObject* parent, const std::string& name, glm::vec3 at = glm::vec3(0.0f)) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetParent(parent->transform(), false);
  go->transform()->SetLocalPosition(at);
  return go;
}

// Materials keep the order they are passed in, which matters to the hat, since it refers to one of
// them by index.
engine::MeshRenderer* Visible(GameObject* go, const std::string& name, glm::vec3 size,
                              std::vector<engine::MaterialPtr> materials) {
  go->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::CreateBoxMesh(name, size));
  auto* renderer = go->AddComponent<engine::MeshRenderer>();
  renderer->SetSharedMaterials(std::move(materials));
  return renderer;
}

engine::MaterialPtr Named(const char* name) {
  engine::MaterialPtr material = engine::Material::Create("Lit");
  material->SetName(name);
  return material;
}

engine::AudioClipPtr Clip(const char* name) {
  // The length is given in samples: 0.5 s * 44100 Hz = 22050, with two channels.
  return engine::AudioClip::Create(name, static_cast<int>(kSoundLength * kSoundFrequency), 2,
                                   kSoundFrequency);
}

GameObject* BuildSantaHat() {
  GameObject* root = GameObject::Create("SantaHat");
  // GiftOn compares this tag with its own; under another tag, cars would pass through the hat
  // without collecting it.
  root->SetTag(std::string(GiftTemplates::ItemTag));
  auto* trigger = root->AddComponent<engine::BoxCollider>();
  trigger->SetSize(kHatTrigger);
  // As a trigger the hat reports the touch without stopping the car.
  trigger->SetIsTrigger(true);
  auto* item = root->AddComponent<PickItem>();
  item->Type = Type::SantaHat;
  // The cloth is the second material: the white trim keeps its colour.
  item->_renderer = Visible(Child(root, "Hat"), "SantaHat", kHatSize, {Named("HatTrim"), Named("HatCloth")});
  // Counted from 0, so 1 picks HatCloth.
  item->_mainMaterialIndex = 1;
  item->colors = {engine::Color(0.8f, 0.05f, 0.05f, 1.0f), engine::Color(0.1f, 0.55f, 0.15f, 1.0f),
                  engine::Color(0.15f, 0.3f, 0.85f, 1.0f)};
  return root;
}

GameObject* BuildGiftBox() {
  GameObject* root = GameObject::Create("GiftBox");
  // Left solid, unlike the hat's collider, because Gift reacts to collisions and not to trigger
  // contacts.
  auto* solid = root->AddComponent<engine::BoxCollider>();
  solid->SetSize(kBoxSize);
  auto* gift = root->AddComponent<Gift>();
  gift->_collider = solid;
  // Both parts are listed so that a burst hides both. The ribbon sits 0.8 * 0.5 = 0.4 m up, half
  // the box's height, and is 0.8 * 1.02 = 0.816 m long, so its ends stand out slightly past the
  // sides.
  gift->_meshes = {Visible(Child(root, "Box"), "GiftBox", kBoxSize, {Named("GiftPaper")}),
                   Visible(Child(root, "Ribbon", {0.0f, kBoxSize.y * 0.5f, 0.0f}), "GiftRibbon",
                           {kBoxSize.x * 1.02f, 0.05f, 0.15f}, {Named("GiftRibbon")})};
  gift->_particleSystem = Child(root, "Burst")->AddComponent<engine::ParticleSystem>();
  gift->_spawnObject = engine::Resources::LoadTemplate(GiftTemplates::SantaHatPath);
  gift->_clip = Clip("GiftBurst");
  gift->_tag = std::string(GiftTemplates::BurstTag);
  gift->constY = 1.0f;
  return root;
}

}  // namespace

void GiftTemplates::RegisterTemplates() {
  engine::Resources::RegisterTemplate(std::string(SantaHatPath), [] { return BuildSantaHat(); });
  engine::Resources::RegisterTemplate(std::string(GiftBoxPath), [] { return BuildGiftBox(); });
}

void GiftTemplates::AddTo(engine::GameObject& car, CarRoot* carRoot, float roofHeight) {
  GameObject* mount = Child(&car, std::string(RoofPlaceName), {0.0f, roofHeight, 0.0f});
  auto* gifts = car.AddComponent<GiftOn>();
  // Without the car, GiftOn would still mount a hat but skip the mounting sound and the camera
  // lift.
  gifts->_carRoot = carRoot;
  GiftPlace roof;
  roof.Type = Type::SantaHat;
  roof.ItemPosition = mount->transform();
  roof.Sound = Clip("SantaHatOn");
  // The place goes in with isOn still false, so the first hat is mounted instead of being taken as
  // a colour change.
  gifts->giftPlaces.push_back(std::move(roof));
}

}  // namespace tarn
