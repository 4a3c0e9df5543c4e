/*
 * Keeps one table for enter and one for exit, with an entry per component kind that pairs a lookup
 * function with its listeners. The header's templates turn the kind into a type key and a lookup;
 * Dispatch then runs the lookups against the touched object and calls what matched.
 */
#include "game/modes/CollisionEventsHandler.h"

#include <algorithm>
#include <string>

#include "engine/core/Debug.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace tarn {

CollisionEventsHandler::ListenerId CollisionEventsHandler::Add(std::vector<Entry>& map, std::type_index type,
                                                               Finder find, const CollisionDelegate& action) {
  // Both tables draw from one counter, and it is raised before use, so the first id is 1 and 0 can
  // stand for no listener.
  const ListenerId id = ++_nextId;
  auto it = std::find_if(map.begin(), map.end(), [&](const Entry& e) { return e.type == type; });
  if (it == map.end()) {
    map.push_back(Entry{type, find, {}});
    it = map.end() - 1;
  }
  it->listeners.push_back({id, std::make_shared<CollisionDelegate>(action)});
  return id;
}

void CollisionEventsHandler::Remove(std::vector<Entry>& map, std::type_index type, ListenerId id) {
  const auto it = std::find_if(map.begin(), map.end(), [&](const Entry& e) { return e.type == type; });
  if (it == map.end()) return;
  std::erase_if(it->listeners, [id](const Listener& l) { return l.id == id; });
  // An emptied kind loses its place: added again later, it is dispatched after the kinds that
  // stayed.
  if (it->listeners.empty()) map.erase(it);
}

void CollisionEventsHandler::Dispatch(const std::vector<Entry>& map, const engine::Collision& collision,
                                      const char* phase) {
  engine::Collider* collider = collision.collider();
  if (_debug)
    engine::Debug::Log(
        std::string(phase) + " " + (collider != nullptr ? collider->name() : std::string("none")), collider);
  if (collider == nullptr) return;
  struct Call {
    std::shared_ptr<CollisionDelegate> action;
    engine::Ref<engine::Component> other;
  };
  std::vector<Call> calls;
  for (const Entry& entry : map) {
    engine::Component* found = entry.find(*collider->gameObject());
    // The body is asked only when the collider's own object lacks the kind, so a kind matches one
    // component at most.
    if (found == nullptr && _checkAttachedRigidbody)
      if (engine::Rigidbody* body = collision.rigidbody()) found = entry.find(*body->gameObject());
    if (found == nullptr) continue;
    for (const Listener& listener : entry.listeners) calls.push_back({listener.action, found});
  }
  for (const Call& call : calls) {
    // An earlier call may have destroyed the other component, so the reference is read again
    // before each call.
    engine::Component* other = call.other.Get();
    if (other == nullptr || !call.action || !*call.action) continue;
    (*call.action)(*this, *other, collision);
  }
}

}  // namespace tarn
