#include "game/tuning/parts/TuningTemplateWheels.h"

#include <array>
#include <string>

#include "engine/core/Application.h"
#include "engine/math/Math.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "game/tuning/CarTuning.h"
#include "game/tuning/parts/CarRimsTuning.h"
#include "game/tuning/parts/CarStanceTuning.h"
#include "game/tuning/parts/WheelSetter.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/assembly/CarTemplateBuilder.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"

namespace tarn {

namespace {

using engine::GameObject;

constexpr float kFallbackTyreWidth = 0.25F;  // m
constexpr std::array<const char*, 4> kWheelNames = {"FL", "FR", "RL", "RR"};

struct TyreMaterialState {
  engine::MaterialPtr tyre;
};

engine::MaterialPtr TyreMaterial() {
  TyreMaterialState& state = engine::Statics<TyreMaterialState>();
  if (!state.tyre) {
    state.tyre = engine::Material::Create("Lit");
    state.tyre->SetName(TuningTemplateWheels::TyreMaterialName);
    state.tyre->SetColor("_BaseColor", {0.05F, 0.05F, 0.05F, 1.0F});
  }
  return state.tyre;
}

// The tyre a wheel shows before the stance picks one: the first diameter step's, else
// one as big as the wheel collider.
engine::MeshPtr StockTyre(const CarTuning* tuning, const engine::WheelCollider* collider) {
  if (tuning != nullptr && !tuning->tuningData.wheelData.empty() &&
      tuning->tuningData.wheelData[0].wheelMeshes)
    return tuning->tuningData.wheelData[0].wheelMeshes;
  const float diameter = collider != nullptr ? collider->radius * 2.0F : 0.0F;
  return engine::CreateBoxMesh("Tyre", {kFallbackTyreWidth, diameter, diameter});
}

WheelSetter* AddWheelModel(GameObject* models, Kestro_WheelCollider& wheel, const char* name,
                           const CarTuning* tuning) {
  GameObject* model = CarTemplateBuilder::AddChild(models, std::string("WheelModel_") + name);
  model->transform()->SetPosition(wheel.transform()->position());
  model->transform()->SetRotation(wheel.transform()->rotation());
  // Rims face +x of their slot turned half about y: a right wheel turns its model so
  // both sides show the rims' face outwards.
  if (wheel.transform()->localPosition().x > 0.0F)
    model->transform()->SetLocalRotation(model->transform()->localRotation() *
                                         engine::Euler(0.0F, 180.0F, 0.0F));
  auto* filter = model->AddComponent<engine::MeshFilter>();
  filter->SetSharedMesh(StockTyre(tuning, wheel.GetComponent<engine::WheelCollider>()));
  model->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(TyreMaterial());
  GameObject* rimsSlot = CarTemplateBuilder::AddChild(model, TuningTemplateWheels::RimsSlotName);
  // The width node waits on the model until the wheel wraps the model in its pivot.
  GameObject* poser = CarTemplateBuilder::AddChild(model, TuningTemplateWheels::ScalePoserName);
  auto* setter = model->AddComponent<WheelSetter>();
  setter->_meshFilter = filter;
  setter->_rimsSlot = rimsSlot->transform();
  setter->_scalePoser = poser->transform();
  wheel.wheelModel = model->transform();
  return setter;
}

}  // namespace

void TuningTemplateWheels::Equip(CarParts& car) {
  if (car.root == nullptr) return;
  const CarTuning* tuning = car.carRoot != nullptr ? car.carRoot->carTuning.Get() : nullptr;
  GameObject* models = CarTemplateBuilder::AddChild(car.root, ModelsNodeName);
  std::vector<engine::Ref<WheelSetter>> wheels;
  // Kept in wheel order, a missing wheel as an empty entry: the stance reads axles by index.
  for (std::size_t i = 0; i < car.wheels.size(); ++i)
    wheels.emplace_back(
        car.wheels[i] != nullptr ? AddWheelModel(models, *car.wheels[i], kWheelNames[i], tuning) : nullptr);
  car.root->AddComponent<CarRimsTuning>()->_wheels = wheels;
  car.root->AddComponent<CarStanceTuning>()->_wheels = wheels;
}

}  // namespace tarn
