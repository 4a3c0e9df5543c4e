#include "game/tuning/parts/AnotherPartTuning.h"

#include "engine/render/Renderer.h"
#include "game/tuning/CarTuning.h"
#include "game/tuning/parts/Skin.h"
#include "game/tuning/parts/TuningPart.h"

namespace tarn {

void AnotherPartTuning::TakeOwnRenderer() {
  if (mesh.Get() == nullptr) mesh = GetComponent<engine::MeshRenderer>();
}

void AnotherPartTuning::ApplySkin(Skin& skin) { skin.Apply(_skinType, mesh.Get(), indexMat); }

void AnotherPartTuning::Start() {
  TuningPart* part = _part.Get();
  if (part == nullptr) return;
  _activated = part->OnActivated([this] { OnPartActivated(); });
  _deactivated = part->OnDeactivated([this] { OnPartDeactivated(); });
}

void AnotherPartTuning::OnPartActivated() {
  TuningPart* part = _part.Get();
  CarTuning* root = part != nullptr ? part->Root() : nullptr;
  CarSkinTuning* skins = nullptr;
  // A car without skins leaves the surface in its template's materials.
  if (root == nullptr || !root->TryGetTuning<CarSkinTuning>(skins)) return;
  _skinTuning = skins;
  skins->AddElement(this);
}

void AnotherPartTuning::OnPartDeactivated() {
  if (CarSkinTuning* skins = _skinTuning.Get()) skins->RemoveElement(this);
  _skinTuning.Reset();
}

void AnotherPartTuning::OnDestroy() {
  _activated.Reset();
  _deactivated.Reset();
  // Gone with its car, without a detach: the skins must not keep it either.
  OnPartDeactivated();
}

}  // namespace tarn
