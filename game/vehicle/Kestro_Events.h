/*
 * Declares the meeting point between vehicle code that announces something and code that reacts to
 * it. A listener subscribes on the event an On accessor returns, and the announcer calls the
 * matching Event_ method with the same argument types.
 */
#pragma once

#include <string>

#include "engine/core/Event.h"

namespace tarn::engine {
// Declaring the name is enough, as collisions pass through here by reference only.
struct Collision;
}

namespace tarn {

class Kestro_CarController;
class Kestro_AI;
class Kestro_Camera;
class Kestro_UIManager;

// Application-wide announcements of the vehicle component set. Each event lives in
// the current application; each Event_<name> raises it when it has subscribers.
class Kestro_Events {
 public:
  using CarEvent = engine::Event<Kestro_CarController*>;
  using AIEvent = engine::Event<Kestro_AI*>;
  using CollisionEvent = engine::Event<Kestro_CarController*, const engine::Collision&>;
  using CameraEvent = engine::Event<Kestro_Camera*>;
  using UIEvent = engine::Event<Kestro_UIManager*>;
  using InformerEvent = engine::Event<const std::string&>;

  // The accessors return references so that subscribing changes the shared event; a handler added
  // to a copy would not be reached by a raise.
  static CarEvent& OnKestroSpawned();
  static CarEvent& OnKestroDestroyed();
  static AIEvent& OnKestroAISpawned();
  static AIEvent& OnKestroAIDestroyed();
  static CollisionEvent& OnKestroCollision();
  static CameraEvent& OnKestroCameraSpawned();
  static UIEvent& OnKestroUISpawned();
  static UIEvent& OnKestroUIDestroyed();
  static InformerEvent& OnKestroUIInformer();

  // Pointers are passed on as given, with no null check, so handlers receive exactly what the
  // announcer supplied.
  static void Event_OnKestroSpawned(Kestro_CarController* car);
  static void Event_OnKestroDestroyed(Kestro_CarController* car);
  static void Event_OnKestroAISpawned(Kestro_AI* ai);
  static void Event_OnKestroAIDestroyed(Kestro_AI* ai);
  static void Event_OnKestroCollision(Kestro_CarController* car, const engine::Collision& collision);
  static void Event_OnKestroCameraSpawned(Kestro_Camera* camera);
  static void Event_OnKestroUISpawned(Kestro_UIManager* canvas);
  static void Event_OnKestroUIDestroyed(Kestro_UIManager* canvas);
  static void Event_OnKestroUIInformer(const std::string& text);
};

}  // namespace tarn
