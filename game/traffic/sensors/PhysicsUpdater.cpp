/*
 * Keeps three lists of casters, one for each kind of engine pass, and casts the matching list when
 * Update, LateUpdate or FixedUpdate runs. ListOf maps an update type to its list for both adding
 * and removing. The shared instance lives in per-application state, which Awake fills and
 * OnDestroy empties.
 */
#include "game/traffic/sensors/PhysicsUpdater.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/traffic/sensors/Caster.h"

namespace tarn::Vistel {

namespace {
// The updater's shared instance, one per application.
struct PhysicsUpdaterState {
  engine::Ref<PhysicsUpdater> s_instance;
};
}  // namespace

bool PhysicsUpdater::HasInstance() {
  engine::Application* app = engine::Application::Current();
  if (app == nullptr) return false;
  // Looks the state up without going through Instance, so asking creates no updater.
  const PhysicsUpdaterState* state = app->FindState<PhysicsUpdaterState>();
  return state != nullptr && state->s_instance;
}

PhysicsUpdater& PhysicsUpdater::Instance() {
  auto& state = engine::Statics<PhysicsUpdaterState>();
  if (!state.s_instance) {
    engine::GameObject* go = engine::GameObject::Create(kObjectName);
    engine::DontDestroyOnLoad(go);
    // Awake is what assigns s_instance, so it must have run by the time this call returns; the
    // dereference below relies on it.
    go->AddComponent<PhysicsUpdater>();
  }
  return *state.s_instance;
}

void PhysicsUpdater::Awake() {
  auto& state = engine::Statics<PhysicsUpdaterState>();
  if (state.s_instance && state.s_instance.Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  state.s_instance = this;
}

void PhysicsUpdater::OnDestroy() {
  auto& state = engine::Statics<PhysicsUpdaterState>();
  // A duplicate being destroyed must leave the real instance registered.
  if (state.s_instance.Get() == this) state.s_instance = nullptr;
}

UnorderedList<Caster*>* PhysicsUpdater::ListOf(Shared::UpdateType type) {
  switch (type) {
    case Shared::UpdateType::PerPhysicsStep:
      return &m_fixedUpdateCastersList;
    case Shared::UpdateType::AfterFrame:
      return &m_lateUpdateCastersList;
    case Shared::UpdateType::PerFrame:
      return &m_updateCastersList;
    default:
      return nullptr;
  }
}

void PhysicsUpdater::Add(Caster* caster) {
  if (caster != nullptr) AddTo(caster, caster->castOptions());
}

// The list is chosen from the caster's present cast options. When these change, remove the caster
// first, or call RemoveFrom with the old type.
void PhysicsUpdater::Remove(Caster* caster) {
  if (caster != nullptr) RemoveFrom(caster, caster->castOptions());
}

void PhysicsUpdater::AddTo(Caster* caster, Shared::UpdateType type) {
  if (UnorderedList<Caster*>* list = ListOf(type)) list->Add(caster);
}

void PhysicsUpdater::RemoveFrom(Caster* caster, Shared::UpdateType type) {
  if (UnorderedList<Caster*>* list = ListOf(type)) list->Remove(caster);
}

void PhysicsUpdater::CastAll(const UnorderedList<Caster*>& list) {
  const int count = list.Count();
  for (int i = 0; i < count; ++i) {
    // A caster disabled by an earlier one's cast leaves the list; its slot may now be
    // past the count.
    if (i >= list.Count()) continue;
    // With three casters, a removal during the first cast leaves Count at 2. Slot 2 is still
    // inside the storage but holds null, so it must not be reached here.
    list[i]->Cast();
  }
}

void PhysicsUpdater::Update() { CastAll(m_updateCastersList); }
void PhysicsUpdater::LateUpdate() { CastAll(m_lateUpdateCastersList); }
void PhysicsUpdater::FixedUpdate() { CastAll(m_fixedUpdateCastersList); }

}  // namespace tarn::Vistel
