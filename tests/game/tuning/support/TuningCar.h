#pragma once

// A small car for the tuning tests: a car root, its tuning and one spoiler slot, no
// physics, with the catalogue of a car key the catalogue does not sell ("Sled"), and
// the part templates that catalogue names. Parts carry a probe that counts their
// activation callbacks.

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "game/player/ScriptableID.h"
#include "game/tuning/CarTuning.h"
#include "game/tuning/CarTuningsHelper.h"
#include "game/tuning/TuningData.h"
#include "game/tuning/garage/TuningCategoryData.h"
#include "game/tuning/parts/AnotherPartTuning.h"
#include "game/tuning/parts/Skin.h"
#include "game/tuning/parts/TuningPart.h"
#include "game/tuning/parts/TuningPartSlot.h"
#include "game/vehicle/CarRoot.h"

namespace tarn::test {

inline constexpr const char* kSled = "Sled";
inline constexpr const char* kSpoilerID = "spoilerTuningSelected";
inline constexpr const char* kWingPath = "Test/Parts/[Wing]";
inline constexpr const char* kFinPath = "Test/Parts/[Fin]";
inline constexpr const char* kBarePath = "Test/Parts/[Bare]";
inline constexpr const char* kMissingPath = "Test/Parts/[Missing]";
// The spoiler elements, in list order: the wing first.
inline constexpr int kWing = 4;
inline constexpr int kNoSpoiler = 5;  // the category's default: an empty path
inline constexpr int kMissing = 6;    // a path without a template
inline constexpr int kBare = 7;       // a template without a part root
inline constexpr int kFin = 8;
inline const glm::vec3 kWingOffset{0.1f, 1.1f, -1.85f};
inline const glm::vec3 kWingRotation{-6.0f, 30.0f, 10.0f};
inline const glm::vec3 kWingScale{1.2f, 1.0f, 0.8f};

// Counts the callbacks of the part on its object, from its creation on.
class PartProbe : public engine::Component {
 public:
  int activated = 0;
  int deactivated = 0;
  engine::Ref<CarTuning> rootAtActivation;

  void Awake() override {
    TuningPart* part = GetComponent<TuningPart>();
    if (part == nullptr) return;
    _activated = part->OnActivated([this, part] {
      ++activated;
      rootAtActivation = part->Root();
    });
    _deactivated = part->OnDeactivated([this] { ++deactivated; });
  }
  bool WantsFrameCallbacks() const override { return false; }

 private:
  engine::Subscription _activated;
  engine::Subscription _deactivated;
};

// A part template: a part root with a probe and a painted box that takes the skin.
inline engine::GameObject* BuildProbedPart(const std::string& name) {
  engine::GameObject* root = engine::GameObject::Create(name);
  auto* part = root->AddComponent<TuningPart>();
  root->AddComponent<PartProbe>();
  engine::GameObject* mesh = engine::GameObject::Create("Mesh");
  mesh->transform()->SetParent(root->transform(), false);
  mesh->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::CreateBoxMesh(name, {1.0f, 0.1f, 0.3f}));
  mesh->AddComponent<engine::MeshRenderer>();
  mesh->AddComponent<AnotherPartTuning>()->TakeOwnRenderer();
  part->CollectAnotherParts();
  return root;
}

inline void RegisterSledParts() {
  engine::Resources::RegisterTemplate(kWingPath, [] { return BuildProbedPart("Wing"); });
  engine::Resources::RegisterTemplate(kFinPath, [] { return BuildProbedPart("Fin"); });
  engine::Resources::RegisterTemplate(kBarePath, [] { return engine::GameObject::Create("Bare"); });
}

inline CarPartInfo SledElement(int id, std::string path) {
  return CarPartInfo(id, std::move(path), UnlockType::Free, 0);
}

// Sled's catalogue: one spoiler category; with `catalogueSpoiler` the car's own default
// for the spoiler selection.
inline std::shared_ptr<TuningData> SledTuning(std::optional<int> catalogueSpoiler = std::nullopt) {
  auto spoilers = std::make_shared<CarPartCategoryData>("SledSpoilers");
  spoilers->_partType = TuningType::spoiler;
  spoilers->_defaultItemID = kNoSpoiler;
  CarPartInfo wing = SledElement(kWing, kWingPath);
  wing.SetOffset(kWingOffset);
  wing.SetRotation(kWingRotation);
  wing.SetScale(kWingScale);
  spoilers->_availableElements = {wing, SledElement(kNoSpoiler, ""), SledElement(kMissing, kMissingPath),
                                  SledElement(kBare, kBarePath), SledElement(kFin, kFinPath)};
  TuningDataCategoryInfo category(TuningCategory::Spoiler, spoilers);
  category.MainCategory = TuningCategoryGroup::Back;
  category.TuningType = TuningType::spoiler;
  auto data = std::make_shared<TuningData>();
  data->AddCategory(category);
  if (catalogueSpoiler) {
    PropertyInstance value(PropertyDefinition::Load("Tuning/Properties/spoilerTuningSelected"));
    value.Validate();
    value.GetProperty()->SetValueWithoutNotify<std::int32_t>(*catalogueSpoiler);
    data->_defaultProperties.push_back(value);
  }
  return data;
}

// Gives a holder that has not woken Sled's catalogue.
inline void AddSledCatalogue(CarTuningsHelper& helper, std::shared_ptr<TuningData> data) {
  auto id = std::make_shared<ScriptableID>();
  id->_id = kSled;
  helper.carsTuningSettings.emplace_back(std::move(id), std::move(data));
}

struct TuningCar {
  engine::GameObject* root = nullptr;
  CarRoot* carRoot = nullptr;
  CarTuning* tuning = nullptr;
  TuningPartSlot* spoiler = nullptr;

  TuningPart* Mounted() const { return spoiler->CurrentPart.Get(); }
  PartProbe* MountedProbe() const {
    TuningPart* part = Mounted();
    return part != nullptr ? part->GetComponent<PartProbe>() : nullptr;
  }
  int Selected() const {
    return tuning->PropertyBag()->GetPropertyValue<std::int32_t>(
        *tuning->PropertyBag()->GetPropertyDefinition(kSpoilerID));
  }
  void Select(int id) const {
    tuning->PropertyBag()->SetPropertyValue<std::int32_t>(
        id, *tuning->PropertyBag()->GetPropertyDefinition(kSpoilerID));
  }
};

struct TuningCarOptions {
  bool spawnTuningWithView = false;
  bool skins = false;  // a CarSkinTuning on the root
};

// Built in one batch, as a template is: in the main menu its tuning sets itself up as
// it wakes.
inline TuningCar BuildTuningCar(const TuningData& data, TuningCarOptions options = {}) {
  engine::World& world = engine::Application::Require().world();
  world.BeginConstruction();
  TuningCar car;
  car.root = engine::GameObject::Create(kSled);
  car.carRoot = car.root->AddComponent<CarRoot>();
  car.carRoot->_id = std::make_shared<ScriptableID>();
  car.carRoot->_id->_id = kSled;
  car.tuning = car.root->AddComponent<CarTuning>();
  car.tuning->carRoot = car.carRoot;
  car.tuning->tuningData = data;
  car.tuning->_spawnTuningWithView = options.spawnTuningWithView;
  car.carRoot->carTuning = car.tuning;
  if (options.skins) car.root->AddComponent<CarSkinTuning>();
  engine::GameObject* slot = engine::GameObject::Create("Slot_spoiler");
  slot->transform()->SetParent(car.root->transform(), false);
  car.spoiler = slot->AddComponent<TuningPartSlot>();
  car.spoiler->_type = TuningType::spoiler;
  car.tuning->CollectFromHierarchy();
  world.EndConstruction();
  return car;
}

}  // namespace tarn::test
