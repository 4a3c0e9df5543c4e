/*
 * Keeps one set of vehicle events in a single state struct and hands them out through static
 * accessors. Subscribers and raisers both reach an event through State(), so they meet on the same
 * object. Every Event_ method goes through Raise, which does nothing for an event without
 * subscribers.
 */
#include "game/vehicle/Kestro_Events.h"

#include "engine/core/Application.h"

namespace tarn {

namespace {

// Holding the events in one struct means they are created together, under one type key in the
// engine's statics.
struct Kestro_EventsState {
  Kestro_Events::CarEvent spawned, destroyed;
  Kestro_Events::AIEvent aiSpawned, aiDestroyed;
  Kestro_Events::CollisionEvent collision;
  Kestro_Events::CameraEvent cameraSpawned;
  Kestro_Events::UIEvent uiSpawned, uiDestroyed;
  Kestro_Events::InformerEvent informer;
};

// Call this for each use instead of keeping the reference: the state belongs to the current
// application, not to this translation unit.
Kestro_EventsState& State() { return engine::Statics<Kestro_EventsState>(); }

// Takes the event by reference, since invoking a copy would miss later changes to the shared one.
// The arguments are forwarded, so the collision reaches handlers without a copy made here.
template <class E, class... A>
void Raise(E& event, A&&... args) {
  if (event.HasSubscribers()) event.Invoke(std::forward<A>(args)...);
}

}  // namespace

Kestro_Events::CarEvent& Kestro_Events::OnKestroSpawned() { return State().spawned; }
Kestro_Events::CarEvent& Kestro_Events::OnKestroDestroyed() { return State().destroyed; }
Kestro_Events::AIEvent& Kestro_Events::OnKestroAISpawned() { return State().aiSpawned; }
Kestro_Events::AIEvent& Kestro_Events::OnKestroAIDestroyed() { return State().aiDestroyed; }
Kestro_Events::CollisionEvent& Kestro_Events::OnKestroCollision() { return State().collision; }
Kestro_Events::CameraEvent& Kestro_Events::OnKestroCameraSpawned() { return State().cameraSpawned; }
Kestro_Events::UIEvent& Kestro_Events::OnKestroUISpawned() { return State().uiSpawned; }
Kestro_Events::UIEvent& Kestro_Events::OnKestroUIDestroyed() { return State().uiDestroyed; }
Kestro_Events::InformerEvent& Kestro_Events::OnKestroUIInformer() { return State().informer; }

void Kestro_Events::Event_OnKestroSpawned(Kestro_CarController* car) { Raise(State().spawned, car); }
void Kestro_Events::Event_OnKestroDestroyed(Kestro_CarController* car) { Raise(State().destroyed, car); }
void Kestro_Events::Event_OnKestroAISpawned(Kestro_AI* ai) { Raise(State().aiSpawned, ai); }
void Kestro_Events::Event_OnKestroAIDestroyed(Kestro_AI* ai) { Raise(State().aiDestroyed, ai); }
// Takes two arguments, so handlers learn which car reported the contact as well as the contact
// itself.
void Kestro_Events::Event_OnKestroCollision(Kestro_CarController* car, const engine::Collision& collision) {
  Raise(State().collision, car, collision);
}
void Kestro_Events::Event_OnKestroCameraSpawned(Kestro_Camera* camera) {
  Raise(State().cameraSpawned, camera);
}
void Kestro_Events::Event_OnKestroUISpawned(Kestro_UIManager* canvas) { Raise(State().uiSpawned, canvas); }
void Kestro_Events::Event_OnKestroUIDestroyed(Kestro_UIManager* canvas) {
  Raise(State().uiDestroyed, canvas);
}
void Kestro_Events::Event_OnKestroUIInformer(const std::string& text) { Raise(State().informer, text); }

}  // namespace tarn
