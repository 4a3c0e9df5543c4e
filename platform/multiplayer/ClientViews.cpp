// Views and remote calls.
#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "platform/multiplayer/Client.h"
#include "platform/multiplayer/Protocol.h"
#include "platform/multiplayer/ViewFrame.h"
#include "platform/multiplayer/internal/ClientShared.h"

namespace tarn::platform::mp {

using namespace client_detail;

// --- views and remote calls

View* Client::RegisterSceneView(int viewId) {
  // Scene ids sit below the block of actor 1, whose ids start at kViewIdsPerActor, so they never
  // collide with an id made by AllocatePlayerView. Id 0 is refused as well as negative ones.
  // Registering an id again returns the view already there, with its handlers and state kept.
  if (viewId <= 0 || viewId >= kViewIdsPerActor) {
    Warn("a scene view id must be between 1 and 999, not " + std::to_string(viewId));
    return nullptr;
  }
  // Indexing creates an empty slot for a new id, and the block below fills it before anyone can
  // look it up.
  auto& slot = views_[viewId];
  if (!slot) {
    slot = std::make_unique<View>();
    slot->client_ = this;
    slot->viewId_ = viewId;
  }
  return slot.get();
}

// Ids are the actor number times the block size plus a running counter, so clients can number
// their own views without asking each other. With blocks of 1000, actor 3 at counter 5 gets 3005.
// A null return means no room, no actor number yet or a used-up block.
View* Client::AllocatePlayerView() {
  // An actor number of 0 would yield ids in the scene range, and a counter that reached the block
  // size would yield an id of the next actor: 2 * 1000 + 1000 is 3000, in actor 3's block.
  if (!room_ || local_.actorNumber <= 0 || nextViewCounter_ >= kViewIdsPerActor) return nullptr;
  const int id = local_.actorNumber * kViewIdsPerActor + nextViewCounter_++;
  auto view = std::make_unique<View>();
  view->client_ = this;
  view->viewId_ = id;
  view->ownerActor_ = local_.actorNumber;
  // The plain pointer is taken before the move empties the unique_ptr. The map owns the view from
  // then on, so the pointer is good only until RemoveView or a replacement of that entry.
  View* raw = view.get();
  views_[id] = std::move(view);
  return raw;
}

// Uses find rather than indexing, so asking for an unknown id leaves no empty slot behind.
View* Client::FindView(int viewId) {
  auto it = views_.find(viewId);
  return it == views_.end() ? nullptr : it->second.get();
}

void Client::RemoveView(int viewId) { views_.erase(viewId); }

// False means only that there is no room. Offline, the handler runs inside this call, and a target
// that leaves out the sender runs nothing yet still returns true. Online, nothing is invoked here:
// the target travels with the message, and handlers run when HandleRpc receives a call.
bool Client::SendRpc(View& view, const std::string& method, RpcTarget target, ObjectArray args) {
  if (!room_) return false;
  if (offline_) {
    if (target != RpcTarget::Others && target != RpcTarget::OthersBuffered) {
      InvokeRpc(view.ViewID(), method, args, MessageInfo{local_.actorNumber, Time(), view.ViewID()});
    }
    return true;
  }
  Message rpc(Op::Rpc);
  rpc.Set(Param::ViewId, Value(static_cast<std::int32_t>(view.ViewID())))
      .Set(Param::Method, Value(method))
      .Set(Param::Args, Value(std::move(args)))
      .Set(Param::RpcTarget, Value(static_cast<std::uint8_t>(target)));
  SendMessage(rpc, Delivery::Reliable);
  return true;
}

// The view id, method, arguments and sender are all required. A missing server time is tolerated
// and becomes 0.0, so a handler can see that value as the time.
void Client::HandleRpc(const Message& m) {
  const auto viewId = m.Int(Param::ViewId);
  const std::string* method = m.String(Param::Method);
  const ObjectArray* args = m.Array(Param::Args);
  const auto sender = m.Int(Param::Sender);
  if (!viewId || !method || !args || !sender) return Warn("dropped a malformed remote call");
  InvokeRpc(*viewId, *method, *args,
            MessageInfo{*sender, m.Double(Param::ServerTime).value_or(0.0), *viewId});
}

// Both the offline path of SendRpc and HandleRpc end here. A missing view or handler drops the
// call with a warning that names the sender.
void Client::InvokeRpc(int viewId, const std::string& method, const ObjectArray& args,
                       const MessageInfo& info) {
  View* view = FindView(viewId);
  if (!view) {
    return WarnFromPeer("call for a missing view", "remote call " + QuotePeerText(method) + " from actor " +
                                                       std::to_string(info.senderActor) +
                                                       " for missing view " + std::to_string(viewId));
  }
  auto it = view->rpcs_.find(method);
  if (it == view->rpcs_.end()) {
    return WarnFromPeer("call of an unknown method", "remote call " + QuotePeerText(method) + " from actor " +
                                                         std::to_string(info.senderActor) +
                                                         " has no handler on view " + std::to_string(viewId));
  }
  const View::RpcHandler handler = it->second;  // the handler may unregister itself
  handler(args, info);
}

// Called repeatedly, it does nothing until the next slot is due, then sends one message for each
// view that is ours, is observed, is not switched off and has something to write. Serializers are
// outside code that may add or remove views, which is why ids are collected first and views looked
// up again.
void Client::SerializeViews() {
  const double now = Now();
  const double period = 1.0 / serializationRate_;
  // The tolerance lets a call that lands a rounding error before its slot count as on time instead
  // of waiting a whole frame more.
  if (now < nextSerialize_ - 1e-9) return;
  // The beat keeps its period whatever the frames' lengths: the next slot follows
  // this one, and slots a late frame missed are skipped rather than sent in a burst.
  const double behind = std::max(0.0, now - nextSerialize_);
  // With a period of 0.1, a slot at 2.0 and now at 2.25, behind / period is 2.5, so the slot moves
  // 3 periods to 2.3. The small addition keeps a quotient such as 1.9999999999 from rounding down
  // to 1, which would leave the next slot at the present moment and send twice.
  nextSerialize_ += period * (std::floor(behind / period + 1e-9) + 1.0);
  // Offline, no one else is in the room: a stream would be built for nobody.
  if (offline_) return;
  std::vector<int> mine;
  for (const auto& [id, view] : views_) {
    if (view->IsMine() && !view->observed_.empty() && view->synchronization != ViewSynchronization::Off) {
      mine.push_back(id);
    }
  }
  for (int id : mine) {
    // A serializer of an earlier view in this pass may have removed this one.
    View* view = FindView(id);
    if (!view) continue;
    ViewStream stream;
    const MessageInfo info{local_.actorNumber, Time(), id};
    stream.SetInfo(info);
    // Iterates over a copy, so a serializer that changes the observed list does not invalidate the
    // loop running it.
    const auto observed = view->observed_;
    for (const auto& [observedId, serializer] : observed) serializer(stream, info);
    if (stream.Count() == 0) continue;  // writing nothing sends nothing
    // This view's own serializers may have removed it, which would leave the old pointer dangling.
    view = FindView(id);
    if (!view) continue;
    ByteArray bytes = stream.TakeBytes();
    // The comparison uses the tagged bytes from before packing, which is also what lastSent_
    // holds, so the two sides stay comparable whether or not the record is packed.
    if (view->synchronization == ViewSynchronization::UnreliableOnChange && bytes == view->lastSent_)
      continue;
    const bool reliable = view->synchronization == ViewSynchronization::ReliableDeltaCompressed;
    Message data(Op::ViewData);
    data.Set(Param::ViewId, Value(static_cast<std::int32_t>(id)));
    // Packing is tried only for a view with a layout code. If the record does not fit the layout,
    // PackRecord gives nothing and the tagged bytes go out without a Layout entry, which is how
    // HandleView tells the two forms apart.
    if (std::optional<ByteArray> packed =
            view->layoutCode_ != 0 ? PackRecord(bytes, view->layout_) : std::nullopt) {
      data.Set(Param::Data, Value(std::move(*packed))).Set(Param::Layout, Value(view->layoutCode_));
    } else {
      data.Set(Param::Data, Value(bytes));
    }
    if (reliable) data.Set(Param::Reliable, Value(true));
    // Moved only now because the unpacked branch above still copies from bytes.
    view->lastSent_ = std::move(bytes);
    SendMessage(data, reliable ? Delivery::Reliable : Delivery::Unreliable);
  }
}

void Client::HandleView(const Message& m) {
  const auto viewId = m.Int(Param::ViewId);
  const ByteArray* data = m.Bytes(Param::Data);
  const auto sender = m.Int(Param::Sender);
  if (!viewId || !data || !sender) return Warn("dropped a malformed view message");
  View* view = FindView(*viewId);
  // A stream for a view we control is ignored, so it cannot overwrite the local state.
  if (!view || view->IsMine()) return;
  // Unreliable data may overtake a master switch; only the controller we know counts.
  if (view->ControllerActorNr() != *sender) return;
  const MessageInfo info{*sender, m.Double(Param::ServerTime).value_or(0.0), *viewId};
  std::optional<ViewStream> stream;
  if (const Value* layout = m.Get(Param::Layout)) {
    // A packed record is read only as the layout this view declared.
    const std::uint8_t* code = layout->As<std::uint8_t>();
    // As gives null when the entry is not a byte. That, a different code and a record that fails
    // to unpack all leave tagged empty and share the warning below.
    std::optional<ByteArray> tagged =
        code != nullptr && *code == view->layoutCode_ ? UnpackRecord(*data, view->layout_) : std::nullopt;
    if (!tagged) {
      return WarnFromPeer("record of another layout", "dropped a record of view " + std::to_string(*viewId) +
                                                          " from actor " + std::to_string(*sender) +
                                                          " that is not the view's layout");
    }
    stream = ViewStream::ForReading(*tagged, info);
  } else {
    stream = ViewStream::ForReading(*data, info);
  }
  if (!stream) {
    return WarnFromPeer("malformed stream", "dropped a malformed stream of view " + std::to_string(*viewId) +
                                                " from actor " + std::to_string(*sender));
  }
  // One stream is handed to the serializers in turn, as in SerializeViews, so both ends must
  // observe the same things in the same order for each to read what its counterpart wrote.
  const auto observed = view->observed_;
  for (const auto& [observedId, serializer] : observed) serializer(*stream, info);
}

}  // namespace tarn::platform::mp
