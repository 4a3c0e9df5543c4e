#pragma once

// Casts the registered casters: the frame list every frame, the late list after all
// updates of a frame, the physics-step list every physics step, each in list order.
// There is one per application, created on first use on an object of its own that
// survives scene loads; a second one destroys its own object. A pass runs over the
// count taken when it starts, and a caster removed meanwhile (its slot now past the
// count) is skipped.

#include "engine/core/Component.h"
#include "game/traffic/sensors/CastSettings.h"
#include "game/traffic/sensors/UnorderedList.h"

namespace tarn::Vistel {

class Caster;

class PhysicsUpdater final : public engine::Component {
 public:
  static constexpr int kListCapacity = 8;
  static constexpr const char* kObjectName = "Vistel Physics Updater";

  // Whether this application has an updater.
  static bool HasInstance();
  // This application's updater, created when missing.
  static PhysicsUpdater& Instance();

  void Add(Caster* caster);
  void Remove(Caster* caster);
  // Only a single pass's type selects a list; None and combined bits do nothing.
  void AddTo(Caster* caster, Shared::UpdateType type);
  void RemoveFrom(Caster* caster, Shared::UpdateType type);

  const UnorderedList<Caster*>& updateCasters() const { return m_updateCastersList; }
  const UnorderedList<Caster*>& lateUpdateCasters() const { return m_lateUpdateCastersList; }
  const UnorderedList<Caster*>& fixedUpdateCasters() const { return m_fixedUpdateCastersList; }

  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  UnorderedList<Caster*>* ListOf(Shared::UpdateType type);
  static void CastAll(const UnorderedList<Caster*>& list);

  UnorderedList<Caster*> m_updateCastersList{kListCapacity};
  UnorderedList<Caster*> m_lateUpdateCastersList{kListCapacity};
  UnorderedList<Caster*> m_fixedUpdateCastersList{kListCapacity};
};

}  // namespace tarn::Vistel
