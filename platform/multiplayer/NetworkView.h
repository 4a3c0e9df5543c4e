#pragma once

#include <vector>

#include "engine/core/Object.h"

namespace tarn::platform::mp {

class Client;
class View;
class ViewStream;
struct MessageInfo;
struct Player;

// A component whose state travels in its view's stream: written on the view's
// controller, read everywhere else, in the order the view lists its observed ones.
class IObservedComponent {
 public:
  virtual ~IObservedComponent() = default;
  virtual void OnPhotonSerializeView(ViewStream& stream, const MessageInfo& info) = 0;
};

// The network identity of a scene object: it names one view of the room client.
// Networked instantiation binds it to the views the client allocated; a scene object
// sets sceneViewId and registers its scene view when it wakes. The view lives in
// the client, so once the client has dropped it the component keeps answering with
// what it was bound with.
class NetworkView : public engine::Component {
 public:
  int sceneViewId = 0;  // 1..999 for a view the room owns; 0 for none
  // Each must also be an IObservedComponent. A view whose object is inactive writes
  // nothing, so it sends nothing.
  std::vector<engine::Ref<engine::Component>> ObservedComponents;

  void Bind(Client& client, int viewId, int ownerActor, bool isMine);
  // Adds an observed component unless it is there already; a bound view starts
  // serialising it at once.
  void AddObservedComponent(engine::Ref<engine::Component> component);

  int ViewID() const { return viewId_; }
  bool IsMine() const;
  // The creator's actor (0 for a scene view).
  int OwnerActorNr() const;
  // Who writes its stream: the owner, or the master for a scene view.
  int ControllerActorNr() const;
  // The players of the client's current room; null outside a room or when gone.
  const Player* Owner() const;
  const Player* Controller() const;
  // The client's view while it exists.
  View* view() const;
  Client* client() const { return client_; }
  bool IsSceneView() const;

  void Awake() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  const Player* FindPlayer(int actor) const;
  void Serialize(ViewStream& stream, const MessageInfo& info);
  void AttachObserved();
  int observedId_ = -1;
  Client* client_ = nullptr;
  int viewId_ = 0;
  int ownerActor_ = 0;
  bool isMine_ = false;
};

}  // namespace tarn::platform::mp
