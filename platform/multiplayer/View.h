#pragma once

// Networked views: synchronised objects' identities, streams and remote calls.

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/multiplayer/RoomTypes.h"
#include "platform/multiplayer/Value.h"
#include "platform/multiplayer/ViewStream.h"

namespace tarn::platform::mp {

enum class OwnershipOption : std::uint8_t { Fixed, Takeover, Request };
enum class ViewSynchronization : std::uint8_t {
  Off,
  ReliableDeltaCompressed,
  Unreliable,
  UnreliableOnChange
};

// A synchronised object's identity. Views live in the client; game components keep
// the id (or the pointer while the view is registered).
class View {
 public:
  // Called at the serialisation rate with a writing stream on the controller and a
  // reading one elsewhere (MessageInfo: sender, sent server time; see ViewStream.h).
  using Serializer = std::function<void(ViewStream& stream, const MessageInfo& info)>;
  using RpcHandler = std::function<void(const ObjectArray& args, const MessageInfo& info)>;

  int ViewID() const { return viewId_; }
  // The creator's actor; 0 for a scene view (owned by the room).
  int OwnerActorNr() const { return ownerActor_; }
  // Who writes its stream: the owner, or the current master for a scene view.
  int ControllerActorNr() const;
  bool IsMine() const;
  bool IsSceneView() const { return viewId_ < kViewIdsPerActor; }
  OwnershipOption ownershipTransfer = OwnershipOption::Fixed;
  ViewSynchronization synchronization = ViewSynchronization::UnreliableOnChange;

  // Observed components, serialised in the order added. Returns an id for RemoveObserved.
  int AddObserved(Serializer serializer);
  void RemoveObserved(int id);
  std::size_t ObservedCount() const { return observed_.size(); }

  // The types of this view's records when every record holds the same fixed-size
  // values in the same order: its records then travel as their payloads alone
  // (ViewFrame.h). Every client declares the same layout for the same view; a record
  // that does not match it is sent tagged. False (nothing changes) for a layout
  // that cannot be packed.
  bool SetRecordLayout(std::span<const Tag> layout);
  const std::vector<Tag>& RecordLayout() const { return layout_; }
  std::uint8_t RecordLayoutCode() const { return layoutCode_; }

  // Remote calls by name through this view; a handler registered again replaces the old one.
  void RegisterRpc(const std::string& method, RpcHandler handler);
  void UnregisterRpc(const std::string& method);
  bool RPC(const std::string& method, RpcTarget target, ObjectArray args = {});

 private:
  friend class Client;
  Client* client_ = nullptr;
  int viewId_ = 0;
  int ownerActor_ = 0;
  int nextObservedId_ = 0;
  std::vector<std::pair<int, Serializer>> observed_;
  std::map<std::string, RpcHandler, std::less<>> rpcs_;
  ByteArray lastSent_;
  std::vector<Tag> layout_;
  std::uint8_t layoutCode_ = 0;
};

// What the instantiate hook gets: the template path and the ids of the views the
// object must carry (already registered; look them up with FindView).
struct InstantiateData {
  std::string resourcePath;
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  std::uint8_t group = 0;
  int ownerActor = 0;
  std::vector<int> viewIds;
  bool isMine = false;
};

}  // namespace tarn::platform::mp
