// Networked objects and scenes.
#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "platform/multiplayer/Client.h"
#include "platform/multiplayer/Protocol.h"
#include "platform/multiplayer/internal/ClientShared.h"

namespace tarn::platform::mp {

using namespace client_detail;

// --- networked creation

engine::GameObject* Client::Instantiate(const std::string& resourcePath, glm::vec3 position,
                                        glm::quat rotation, std::uint8_t group, int viewCount) {
  // The same list is checked for objects announced by others in HandleInstantiate, so a path must
  // be on it at both ends.
  if (!allowedTemplates_.count(resourcePath)) {
    Warn("refused to instantiate " + resourcePath + ": not a networked template");
    return nullptr;
  }
  if (!room_) {
    Warn("instantiate " + resourcePath + " outside a room");
    return nullptr;
  }
  InstantiateData data{resourcePath, position, rotation, group, local_.actorNumber, {}, true};
  // At least one view is allocated even for a count of 0 or less, because the first view id is the
  // object's key in netObjects_.
  for (int i = 0; i < std::max(1, viewCount); ++i) {
    View* view = AllocatePlayerView();
    if (!view) return nullptr;
    data.viewIds.push_back(view->ViewID());
  }
  // The object is created here at once rather than after a server reply. Without a hook, or if it
  // returns null, the views and the record still exist and the call returns null.
  engine::GameObject* go = instantiateHook_ ? instantiateHook_(data) : nullptr;
  netObjects_[data.viewIds.front()] = NetObject{resourcePath, local_.actorNumber, data.viewIds, go};
  if (!offline_) {
    ObjectArray ids;
    for (int id : data.viewIds) ids.emplace_back(static_cast<std::int32_t>(id));
    Message m(Op::Instantiate);
    m.Set(Param::Path, Value(resourcePath))
        .Set(Param::Position, Value(position))
        .Set(Param::Rotation, Value(rotation))
        .Set(Param::Group, Value(group))
        .Set(Param::ViewIds, Value(std::move(ids)));
    SendMessage(m, Delivery::Reliable);
  }
  return go;
}

// Builds another player's object under the ids its owner chose. All ids are checked before any
// view is made, so a rejected message leaves nothing behind.
void Client::HandleInstantiate(const Message& m) {
  const std::string* path = m.String(Param::Path);
  const ObjectArray* ids = m.Array(Param::ViewIds);
  const auto sender = m.Int(Param::Sender);
  const auto position = m.Vector(Param::Position);
  const auto rotation = m.Quaternion(Param::Rotation);
  if (!path || !ids || ids->empty() || !sender || !position || !rotation) {
    return Warn("dropped a malformed instantiation");
  }
  if (!allowedTemplates_.count(*path))
    return Warn("refused to instantiate " + *path + ": not a networked template");
  InstantiateData data{
      *path,   *position, *rotation, static_cast<std::uint8_t>(m.Int(Param::Group).value_or(0)),
      *sender, {},        false};
  for (const Value& v : *ids) {
    const auto id = IntOf(v);
    // Integer division gives the actor that owns an id: actor 2 owns 2 * kViewIdsPerActor up to 3
    // * kViewIdsPerActor - 1. An id outside the sender's block would let it claim another player's
    // view.
    if (!id || *id / kViewIdsPerActor != *sender)
      return Warn("dropped an instantiation with foreign view ids");
    data.viewIds.push_back(*id);
  }
  // An object already known by its first id is left alone, so a repeated announcement doesn't
  // create it twice.
  if (netObjects_.count(data.viewIds.front())) return;
  // The views are registered before the hook runs, so it can already find them by id.
  for (int id : data.viewIds) {
    auto view = std::make_unique<View>();
    view->client_ = this;
    view->viewId_ = id;
    view->ownerActor_ = *sender;
    views_[id] = std::move(view);
  }
  engine::GameObject* go = instantiateHook_ ? instantiateHook_(data) : nullptr;
  netObjects_[data.viewIds.front()] = NetObject{*path, *sender, data.viewIds, go};
}

// Only the object's first view id is accepted, as that is its key. The owner may destroy it, and
// so may the master client; the local copy goes at once and the others are told afterwards.
bool Client::Destroy(int viewId) {
  auto it = netObjects_.find(viewId);
  if (it == netObjects_.end() || (it->second.ownerActor != local_.actorNumber && !IsMasterClient()))
    return false;
  HandleDestroy(viewId);
  if (!offline_) {
    Message m(Op::Destroy);
    m.Set(Param::ViewId, Value(static_cast<std::int32_t>(viewId)));
    SendMessage(m, Delivery::Reliable);
  }
  return true;
}

void Client::HandleDestroy(int viewId) {
  auto it = netObjects_.find(viewId);
  if (it == netObjects_.end()) return;
  // The record is moved out before the erase, since its view ids and object are still needed
  // below. An unknown id is ignored, which makes a repeated Destroy harmless.
  NetObject object = std::move(it->second);
  netObjects_.erase(it);
  for (int id : object.viewIds) views_.erase(id);
  if (engine::GameObject* go = object.object.Get()) engine::Destroy(go);
}

// --- networked scenes

bool Client::LoadLevel(int sceneIndex) {
  // The list of permitted scenes is checked here and again in ApplyRoomScene, where the index
  // comes from the room's properties.
  if (!allowedScenes_.count(sceneIndex)) {
    Warn("refused to load scene " + std::to_string(sceneIndex) + ": not a scene a room may load");
    return false;
  }
  if (!sceneLoader_) {
    Warn("no scene loader to load scene " + std::to_string(sceneIndex));
    return false;
  }
  // Only the master publishes the scene to the room; for anyone else this is a purely local load.
  // Offline the property is written directly, because SendRoomProperties does nothing then.
  if (room_ && IsMasterClient()) {
    roomScene_ = sceneIndex;
    Hashtable props;
    props.Set(Value(kRoomSceneKey), Value(static_cast<std::int32_t>(sceneIndex)));
    if (offline_) {
      room_->properties_.Set(Value(kRoomSceneKey), Value(static_cast<std::int32_t>(sceneIndex)));
    } else {
      SendRoomProperties(props, nullptr, false, false);
    }
  }
  // Set before the loader runs, so a loader that finishes at once can call SceneLoaded and have
  // the flag stay cleared. While it is set, incoming frames are held and no views are sent.
  sceneLoading_ = true;
  loadedScene_ = sceneIndex;
  sceneLoader_(sceneIndex);
  return true;
}

// Follows the scene index in the room's properties. roomScene_ records it even if the load is then
// refused, while loadedScene_ changes only when a load starts, so an index already loaded or
// loading isn't loaded again.
void Client::ApplyRoomScene() {
  const Value* scene = room_->properties_.Find(kRoomSceneKey);
  const auto index = scene ? IntOf(*scene) : std::nullopt;
  if (!index) return;
  roomScene_ = *index;
  if (*index == loadedScene_) return;
  if (!allowedScenes_.count(*index)) {
    return Warn("refused to load scene " + std::to_string(*index) + ": not a scene a room may load");
  }
  if (!sceneLoader_) return Warn("no scene loader to load scene " + std::to_string(*index));
  sceneLoading_ = true;
  loadedScene_ = *index;
  sceneLoader_(*index);
}

// Must be called when a load ends: Service replays the held frames only once this flag is cleared.
void Client::SceneLoaded() { sceneLoading_ = false; }

}  // namespace tarn::platform::mp
