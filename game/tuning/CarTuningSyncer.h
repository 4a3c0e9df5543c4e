#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "game/tuning/properties/Property.h"
#include "platform/multiplayer/Value.h"

namespace tarn::platform::mp {
class NetworkView;
struct MessageInfo;
}  // namespace tarn::platform::mp

namespace tarn {

class CarTuning;

// Makes every copy of a car in a room look like its owner's car. The owner's client
// builds the car from its save and sends the values the player saved for it once,
// to the others, kept by the room for players who join later; a copy is built from
// the catalogue defaults with those values over them. The call is outside input: a
// copy takes it only from the car's owner, and clamps or drops what no car can show.
class CarTuningSyncer : public engine::Component {
 public:
  engine::Ref<CarTuning> _tuning;  // the car's tuning, beside this component

  // No network view, or one this client owns.
  bool IsLocalPlayer();
  // The car's network view, or null.
  platform::mp::NetworkView* photonView();

  // Sends the car's saved values through its view to the others, buffered.
  void Sync();

  // The receiving entry points, by how many values arrived: several, exactly one
  // (none when it was no tuning record), or none. All build the copy the same way.
  void SyncTuningRPC(std::span<const std::optional<PropertyValueData>> properties);
  void SyncTuningRPC(const std::optional<PropertyValueData>& property);
  void SyncTuningRPC();
  // What the view calls with the call's raw arguments: the sender must own the car,
  // and each argument must be a tuning record (custom type 68), at most one per
  // property of the default bag; then the entry point for their count.
  void HandleSyncTuningRPC(const platform::mp::ObjectArray& args, const platform::mp::MessageInfo& info);

  // Sets the player's own car up from its save (outside the main menu) and takes
  // the owner's calls on a copy; the first frame sends the owner's values.
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void Receive(std::span<const std::optional<PropertyValueData>> properties);
  // False (logged) for a record no car can show; clamps the stance values it limits.
  bool Accept(PropertyValueData& record) const;
  std::string CarName() const;

  engine::Ref<platform::mp::NetworkView> _view;
  int _rpcViewId = 0;  // the view the handler is registered on; 0 for none
};

}  // namespace tarn
