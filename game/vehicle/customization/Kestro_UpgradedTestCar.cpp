/*
 * Registers a builder that assembles a complete upgradable car in code, for use through the
 * resource system. It takes a car from the template builder, hangs one "Upgrades" child on it and
 * puts the parts, levels and managers there. That child stays inactive until everything on it is
 * wired, and the applier goes on the root last.
 */
#include "game/vehicle/customization/Kestro_UpgradedTestCar.h"

#include <string>

#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/vehicle/assembly/CarTemplateBuilder.h"
#include "game/vehicle/customization/Kestro_CustomizationApplier.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_Levels.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_Paint.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_PaintManager.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_Siren.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_SirenManager.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_Spoiler.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_SpoilerManager.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_UpgradeManager.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_WheelManager.h"

namespace tarn {

namespace {

// Gives the new renderer a material at once, since paints address materials by index and an index
// outside the renderer's list paints nothing. With one material, index 0 is the valid one.
engine::Renderer* AddPaintedMesh(engine::GameObject* parent, const std::string& name) {
  engine::GameObject* node = CarTemplateBuilder::AddChild(parent, name);
  auto* renderer = node->AddComponent<engine::MeshRenderer>();
  renderer->SetSharedMaterial(engine::Material::Create("Lit"));
  return renderer;
}

}  // namespace

void RegisterUpgradedTestCarTemplate() {
  // Registration only hands over the function; the car is assembled when the function is called,
  // and each call makes a separate car.
  engine::Resources::RegisterTemplate(kUpgradedTestCarTemplate, [] {
    CarParts car = CarTemplateBuilder::Build(nullptr);
    engine::GameObject* root = car.root;
    root->SetName("UpgradedCar");
    engine::GameObject* kit = CarTemplateBuilder::AddChild(root, "Upgrades");
    // Inactive while assembled, so no part starts half-built.
    kit->SetActive(false);
    engine::Renderer* body = AddPaintedMesh(kit, "PaintedBody");
    // The paint's index keeps its default 0, which is the body's single material.
    kit->AddComponent<Kestro_VehicleUpgrade_Paint>()->bodyRenderer = body;
    // Two of each, so that picking one can be seen to hide the other.
    for (int i = 0; i < 2; ++i) {
      CarTemplateBuilder::AddChild(kit, "Siren_" + std::to_string(i))
          ->AddComponent<Kestro_VehicleUpgrade_Siren>();
      engine::GameObject* spoilerNode = CarTemplateBuilder::AddChild(kit, "Spoiler_" + std::to_string(i));
      auto* spoiler = spoilerNode->AddComponent<Kestro_VehicleUpgrade_Spoiler>();
      spoiler->bodyRenderer = AddPaintedMesh(spoilerNode, "SpoilerMesh");
      // The default of -1 means "not painted"; 0 points at the one material of the mesh added just
      // above.
      spoiler->index = 0;
    }
    kit->AddComponent<Kestro_VehicleUpgrade_Engine>();
    kit->AddComponent<Kestro_VehicleUpgrade_Brake>();
    kit->AddComponent<Kestro_VehicleUpgrade_Handling>();
    kit->AddComponent<Kestro_VehicleUpgrade_PaintManager>();
    kit->AddComponent<Kestro_VehicleUpgrade_WheelManager>();
    kit->AddComponent<Kestro_VehicleUpgrade_UpgradeManager>();
    // Off by default; with it on, body paint from the customisation manager reaches the spoilers
    // too.
    kit->AddComponent<Kestro_VehicleUpgrade_SpoilerManager>()->paintSpoilers = true;
    kit->AddComponent<Kestro_VehicleUpgrade_SirenManager>();
    kit->SetActive(true);
    // Added once the managers it initialises are in place and active.
    root->AddComponent<Kestro_CustomizationApplier>();
    return root;
  });
}

}  // namespace tarn
