#include "game/tuning/CarTuningSyncer.h"

#include <cmath>
#include <exception>
#include <stdexcept>

#include "game/base/DebugLogger.h"
#include "game/core/boot/Loading.h"
#include "game/network/RoomProtocol.h"
#include "game/tuning/CarTuning.h"
#include "game/tuning/CarTuningPhotonSync.h"
#include "game/tuning/CarTuningsHelper.h"
#include "game/tuning/parts/StanceLimits.h"
#include "game/tuning/properties/PropertyBag.h"
#include "game/tuning/properties/TuningKeys.h"
#include "game/vehicle/CarRoot.h"
#include "platform/multiplayer/Client.h"
#include "platform/multiplayer/CustomTypes.h"
#include "platform/multiplayer/NetworkView.h"
#include "platform/multiplayer/ViewStream.h"

namespace tarn {

namespace {

namespace mp = platform::mp;

std::string RpcName() { return std::string(RoomProtocol::SyncTuningRpc); }

bool IsFinite(const PropertyValue& value) {
  if (const float* f = std::get_if<float>(&value)) return std::isfinite(*f);
  if (const engine::Color* c = std::get_if<engine::Color>(&value))
    return std::isfinite(c->r) && std::isfinite(c->g) && std::isfinite(c->b) && std::isfinite(c->a);
  return true;
}

bool IsOneOf(std::string_view id, WheelType front, WheelType rear) {
  return id == TuningKeys::GetKey(front) || id == TuningKeys::GetKey(rear);
}

// The range a received stance value is held to, or null for one it does not limit.
// Suspension and wheel scale are limited where the stance applies them.
const FloatRange* LimitOf(std::string_view id, const StanceLimits& limits) {
  if (IsOneOf(id, WheelType::camberFront, WheelType::camberRear)) return &limits.camber;
  if (IsOneOf(id, WheelType::wheelExitFront, WheelType::wheelExitRear)) return &limits.offset;
  if (IsOneOf(id, WheelType::widthFront, WheelType::widthRear)) return &limits.width;
  return nullptr;
}

// How many values a call may carry: one per definition of the default bag.
std::size_t MaxValues() {
  std::shared_ptr<const PropertyBag> bag = CarTuningsHelper::DefaultCarPropertyBag();
  if (!bag) bag = CarTuningPhotonSync::ActiveBag();
  return bag ? bag->AvailableDefinitions().size() : 0;
}

}  // namespace

mp::NetworkView* CarTuningSyncer::photonView() {
  if (mp::NetworkView* view = _view.Get()) return view;
  _view = GetComponent<mp::NetworkView>();
  return _view.Get();
}

bool CarTuningSyncer::IsLocalPlayer() {
  const mp::NetworkView* view = photonView();
  return view == nullptr || view->IsMine();
}

std::string CarTuningSyncer::CarName() const { return gameObject()->name(); }

void CarTuningSyncer::Awake() {
  mp::NetworkView* view = photonView();
  // A copy must be able to take the owner's call from the moment the room made it.
  if (mp::View* room = view != nullptr ? view->view() : nullptr) {
    _rpcViewId = room->ViewID();
    room->RegisterRpc(RpcName(), [self = engine::Ref<CarTuningSyncer>(this)](const mp::ObjectArray& args,
                                                                             const mp::MessageInfo& info) {
      if (CarTuningSyncer* syncer = self.Get()) syncer->HandleSyncTuningRPC(args, info);
    });
  }
  // In the main menu the car's tuning sets itself up; a copy waits for its owner's call.
  if (Loading::IsMainMenu() || !IsLocalPlayer()) return;
  CarTuning* tuning = _tuning.Get();
  if (tuning == nullptr) {
    CarTuning::Logger().Error("CarTuningSyncer of car " + CarName() + " has no CarTuning to set up!", this);
    return;
  }
  // At creation, before anything can set the car's inputs: activating copies its
  // physics record in again.
  tuning->Activate(true);
  tuning->Initialize();
}

void CarTuningSyncer::Start() {
  // Sent at the first frame, not at creation: the room announces the car after it is
  // built, and a call sent before that would reach no copy and be kept ahead of the
  // car for later joiners.
  if (Loading::IsMainMenu() || !IsLocalPlayer()) return;
  Sync();
}

void CarTuningSyncer::OnDestroy() {
  mp::NetworkView* view = _view.Get();
  mp::View* room = view != nullptr ? view->view() : nullptr;
  if (room != nullptr && room->ViewID() == _rpcViewId) room->UnregisterRpc(RpcName());
  _rpcViewId = 0;
}

void CarTuningSyncer::Sync() {
  CarTuning* tuning = _tuning.Get();
  PropertyBag* bag = tuning != nullptr ? tuning->PropertyBag() : nullptr;
  mp::NetworkView* view = photonView();
  mp::View* room = view != nullptr ? view->view() : nullptr;
  if (bag == nullptr || room == nullptr) return;
  CarRoot* car = tuning->carRoot.Get();
  const std::string key = car != nullptr ? car->key() : std::string();
  // Only what the player saved: the others derive the rest from their own catalogue.
  mp::ObjectArray args;
  try {
    for (const PropertyValueData& record : bag->GetPropertiesValueData()) {
      if (!CarTuningsHelper::HasSavedProperty(key, record.propertyID)) continue;
      args.push_back(mp::CustomTypes::Box(RoomProtocol::TuningPropertyTypeCode, record));
    }
  } catch (const std::exception& e) {
    CarTuning::Logger().Error("The tuning of car " + CarName() + " cannot be sent: " + e.what(), this);
    return;
  }
  room->RPC(RpcName(), mp::RpcTarget::OthersBuffered, std::move(args));
}

void CarTuningSyncer::HandleSyncTuningRPC(const mp::ObjectArray& args, const mp::MessageInfo& info) {
  mp::NetworkView* view = photonView();
  const int owner = view != nullptr ? view->OwnerActorNr() : 0;
  // The server lets only the owner call through the view; a copy checks it again.
  if (view == nullptr || info.senderActor != owner) {
    CarTuning::Logger().Warning("SyncTuningRPC for car " + CarName() + " from actor " +
                                    std::to_string(info.senderActor) + ", who does not own it (owner " +
                                    std::to_string(owner) + "): ignored.",
                                this);
    return;
  }
  std::size_t count = args.size();
  if (const std::size_t limit = MaxValues(); count > limit) {
    CarTuning::Logger().Warning("SyncTuningRPC for car " + CarName() + " carries " + std::to_string(count) +
                                    " values, more than the " + std::to_string(limit) +
                                    " properties a car has: the rest are dropped.",
                                this);
    count = limit;
  }
  std::vector<std::optional<PropertyValueData>> records;
  records.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::optional<PropertyValueData> record = mp::CustomTypes::Unbox<PropertyValueData>(args[i]);
    if (!record) {
      CarTuning::Logger().Warning("SyncTuningRPC for car " + CarName() + ": argument " + std::to_string(i) +
                                      " is not a tuning record (type 68) and is skipped.",
                                  this);
    }
    records.push_back(std::move(record));
  }
  if (records.size() > 1) {
    SyncTuningRPC(std::span<const std::optional<PropertyValueData>>(records));
  } else if (records.size() == 1) {
    SyncTuningRPC(records.front());
  } else {
    SyncTuningRPC();
  }
}

void CarTuningSyncer::SyncTuningRPC(std::span<const std::optional<PropertyValueData>> properties) {
  Receive(properties);
}

void CarTuningSyncer::SyncTuningRPC(const std::optional<PropertyValueData>& property) {
  if (!property) {
    Receive({});
    return;
  }
  Receive(std::span<const std::optional<PropertyValueData>>(&property, 1));
}

void CarTuningSyncer::SyncTuningRPC() { Receive({}); }

bool CarTuningSyncer::Accept(PropertyValueData& record) const {
  if (record.propertyID == Property::ID_INVALID || std::holds_alternative<std::monostate>(record.value)) {
    CarTuning::Logger().Warning(
        "SyncTuningRPC for car " + CarName() + ": a value of a property this game does not know is skipped.",
        this);
    return false;
  }
  if (!IsFinite(record.value)) {
    CarTuning::Logger().Warning("SyncTuningRPC for car " + CarName() + ": " + record.propertyID +
                                    " is not a finite number and is skipped.",
                                this);
    return false;
  }
  if (float* value = std::get_if<float>(&record.value)) {
    if (const FloatRange* range = LimitOf(record.propertyID, CarTuningsHelper::StanceLimits()))
      *value = range->Clamp(*value);
  }
  return true;
}

void CarTuningSyncer::Receive(std::span<const std::optional<PropertyValueData>> properties) {
  CarTuning* tuning = _tuning.Get();
  if (tuning == nullptr) {
    CarTuning::Logger().Error("CarTuningSyncer of car " + CarName() + " has no CarTuning to set up!", this);
    return;
  }
  // This client's own catalogue defaults, not its save: the car is someone else's.
  tuning->Activate(false);
  std::vector<std::optional<PropertyValueData>> accepted;
  accepted.reserve(properties.size());
  for (const std::optional<PropertyValueData>& record : properties) {
    if (!record) continue;
    PropertyValueData checked = *record;
    if (Accept(checked)) accepted.emplace_back(std::move(checked));
  }
  if (tarn::PropertyBag* bag = tuning->PropertyBag()) {
    try {
      bag->SetPropertiesValues(std::span<const std::optional<PropertyValueData>>(accepted));
    } catch (const std::exception& e) {
      CarTuning::Logger().Error("SyncTuningRPC for car " + CarName() + " stopped at a value: " + e.what(),
                                this);
    }
  }
  tuning->Initialize();
}

}  // namespace tarn
