/*
 * Puts a car's chosen paint, siren, spoiler and wheels onto its model and records new picks. The
 * managers' Initialize methods read the applier's loadout and change the car without saving, while
 * the pick methods change the car first, then write the loadout and save it. If no applier is
 * found, a pick still shows on the car but is not stored. The paint, siren and spoiler managers
 * work on part lists that are filled on demand from the car's children, and the wheel manager
 * loads a model by index and hands it to the customisation code.
 */
#include <cstddef>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/customization/Kestro_Customization.h"
#include "game/vehicle/customization/Kestro_CustomizationApplier.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_Paint.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_PaintManager.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_Siren.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_SirenManager.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_Spoiler.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_SpoilerManager.h"
#include "game/vehicle/customization/Kestro_VehicleUpgrade_WheelManager.h"
#include "game/vehicle/drivetrain/Kestro_ChangableWheels.h"

namespace tarn {

namespace {

// The car's parts of type T, when the authored list is empty.
template <class T>
void FindParts(const Kestro_Component& self, std::vector<engine::Ref<T>>& list) {
  // A list that already holds something is kept, so authored order decides the indices. A car
  // where nothing was found is searched again on the next call.
  if (!list.empty()) return;
  const Kestro_CarController* car = self.CarController();
  // Searching from the car rather than from this node also reaches parts that sit outside the
  // manager's own branch.
  const std::vector<T*> found =
      car != nullptr ? car->GetComponentsInChildren<T>(true) : self.GetComponentsInChildren<T>(true);
  for (T* part : found) list.emplace_back(part);
}

// Shows list[index] alone; any other index shows none.
template <class T>
void ShowOnly(const std::vector<engine::Ref<T>>& list, int index) {
  // The position is compared as an int so that -1 matches no part. With three parts, index 1
  // switches them off, on, off. An empty reference is skipped but keeps its place, so the later
  // indices do not shift.
  for (std::size_t i = 0; i < list.size(); ++i)
    if (T* part = list[i].Get()) part->gameObject()->SetActive(static_cast<int>(i) == index);
}

// Colours material `index` of the renderer; false when there is no such material.
bool PaintMaterial(engine::Renderer& renderer, int index, const engine::Color& color) {
  // The negative test has to come before the cast below, which would turn -1 into a huge position.
  if (index < 0 || index >= renderer.materialCount()) return false;
  const engine::MaterialPtr& material = renderer.materials()[static_cast<std::size_t>(index)];
  // A slot can be in range and still hold no material.
  if (material == nullptr) return false;
  material->SetColor(color);
  return true;
}

}  // namespace

// ---- paint ----

void Kestro_VehicleUpgrade_Paint::UpdatePaint(const engine::Color& color) {
  // The result is dropped, so a paint part with no renderer or no such material is passed over
  // silently.
  if (engine::Renderer* renderer = bodyRenderer.Get()) PaintMaterial(*renderer, index, color);
}

void Kestro_VehicleUpgrade_PaintManager::PaintAll(const engine::Color& color) {
  FindParts(*this, paints);
  for (const auto& paint : paints)
    if (Kestro_VehicleUpgrade_Paint* p = paint.Get()) p->UpdatePaint(color);
}

void Kestro_VehicleUpgrade_PaintManager::Initialize() {
  Kestro_CustomizationApplier* applier = Kestro_CustomizationApplier::Of(*this, modApplier);
  // An unpainted loadout leaves the materials in the colours they already have.
  if (applier == nullptr || Kestro_CustomizationLoadout::IsUnpainted(applier->loadout.paint)) return;
  PaintAll(applier->loadout.paint);
}

void Kestro_VehicleUpgrade_PaintManager::Paint(const engine::Color& color) {
  // The car is coloured before the applier is looked up, so the colour shows even when there is
  // nowhere to store it.
  PaintAll(color);
  if (Kestro_CustomizationApplier* applier = Kestro_CustomizationApplier::Of(*this, modApplier)) {
    applier->loadout.paint = color;
    applier->SaveLoadout();
  }
}

// ---- sirens ----

void Kestro_VehicleUpgrade_SirenManager::Show(int index) {
  FindParts(*this, sirens);
  // The index is kept as given, even when it matches no siren and all of them end up hidden.
  selectedIndex = index;
  ShowOnly(sirens, index);
}

void Kestro_VehicleUpgrade_SirenManager::Initialize() {
  const Kestro_CustomizationApplier* applier = Kestro_CustomizationApplier::Of(*this, modApplier);
  // With no applier the index is -1, which hides every siren.
  Show(applier != nullptr ? applier->loadout.siren : -1);
}

void Kestro_VehicleUpgrade_SirenManager::Siren(int index) {
  Show(index);
  if (Kestro_CustomizationApplier* applier = Kestro_CustomizationApplier::Of(*this, modApplier)) {
    applier->loadout.siren = index;
    applier->SaveLoadout();
  }
}

// ---- spoilers ----

void Kestro_VehicleUpgrade_Spoiler::PaintBody() {
  engine::Renderer* renderer = bodyRenderer.Get();
  if (renderer == nullptr) {
    // Callers have already left for index -1, so a missing renderer is reported just for spoilers
    // that are meant to be painted.
    engine::Debug::LogError(BodyRendererMissing, this);
    return;
  }
  PaintMaterial(*renderer, index, color);
}

void Kestro_VehicleUpgrade_Spoiler::OnEnable() {
  if (index == -1) return;
  // A spoiler takes the loadout's paint as it is enabled. With an unpainted loadout it uses the
  // colour it last held.
  if (const Kestro_CustomizationApplier* applier = Kestro_CustomizationApplier::Of(*this, modApplier))
    if (!Kestro_CustomizationLoadout::IsUnpainted(applier->loadout.paint)) color = applier->loadout.paint;
  PaintBody();
}

void Kestro_VehicleUpgrade_Spoiler::UpdatePaint(const engine::Color& newColor) {
  if (index == -1) return;
  // The colour is kept in the field so that a later OnEnable can apply it again when the loadout
  // has no paint.
  color = newColor;
  PaintBody();
}

void Kestro_VehicleUpgrade_SpoilerManager::Show(int index) {
  FindParts(*this, spoilers);
  selectedIndex = index;
  ShowOnly(spoilers, index);
}

void Kestro_VehicleUpgrade_SpoilerManager::Initialize() {
  const Kestro_CustomizationApplier* applier = Kestro_CustomizationApplier::Of(*this, modApplier);
  Show(applier != nullptr ? applier->loadout.spoiler : -1);
}

void Kestro_VehicleUpgrade_SpoilerManager::Spoiler(int index) {
  Show(index);
  if (Kestro_CustomizationApplier* applier = Kestro_CustomizationApplier::Of(*this, modApplier)) {
    applier->loadout.spoiler = index;
    applier->SaveLoadout();
  }
}

void Kestro_VehicleUpgrade_SpoilerManager::Paint(const engine::Color& color) {
  // Hidden spoilers are recoloured along with the shown one. The loadout is not touched here; the
  // paint manager's Paint stores the colour.
  FindParts(*this, spoilers);
  for (const auto& spoiler : spoilers)
    if (Kestro_VehicleUpgrade_Spoiler* s = spoiler.Get()) s->UpdatePaint(color);
}

// ---- wheels ----

bool Kestro_VehicleUpgrade_WheelManager::Fit(int wheelIndex) {
  const auto& wheels = Kestro_ChangableWheels::Instance().wheels;
  // With four wheels in the list, 0 to 3 pass, and -1 and 4 are logged and refused.
  if (wheelIndex < 0 || static_cast<std::size_t>(wheelIndex) >= wheels.size()) {
    engine::Debug::LogWarning("[Kestro_VehicleUpgrade_WheelManager] wheel " + std::to_string(wheelIndex) +
                                  " is not among the " + std::to_string(wheels.size()) +
                                  " changeable wheels; the wheels stay",
                              this);
    return false;
  }
  const std::string& path = wheels[static_cast<std::size_t>(wheelIndex)].wheel;
  const engine::Template* model = engine::Resources::LoadTemplate(path);
  if (model == nullptr) {
    engine::Debug::LogWarning(
        "[Kestro_VehicleUpgrade_WheelManager] wheel model \"" + path + "\" is missing; the wheels stay",
        this);
    return false;
  }
  Kestro_Customization::ChangeWheels(CarController(), model, true);
  return true;
}

void Kestro_VehicleUpgrade_WheelManager::Initialize() {
  const Kestro_CustomizationApplier* applier = Kestro_CustomizationApplier::Of(*this, modApplier);
  // -1 means no wheel was picked. Skipping it here keeps Fit from logging a warning for a car on
  // its own wheels.
  if (applier != nullptr && applier->loadout.wheel != -1) Fit(applier->loadout.wheel);
}

void Kestro_VehicleUpgrade_WheelManager::ChangeWheels(int wheelIndex) {
  // A wheel that could not be fitted leaves the loadout as it was, so the next Initialize does not
  // meet the refused index.
  if (!Fit(wheelIndex)) return;
  if (Kestro_CustomizationApplier* applier = Kestro_CustomizationApplier::Of(*this, modApplier)) {
    applier->loadout.wheel = wheelIndex;
    applier->SaveLoadout();
  }
}

}  // namespace tarn
