/*
 * Connects a scene object's component to a view that lives in the client. Binding stores the ids
 * and registers one stream callback, which runs the observed components in list order for writing
 * and reading alike. The view is found again by id at each use, so the getters can fall back to
 * the bound values once it is gone.
 */
#include "platform/multiplayer/NetworkView.h"

#include "platform/multiplayer/Client.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/ViewStream.h"

namespace tarn::platform::mp {

void NetworkView::Bind(Client& client, int viewId, int ownerActor, bool isMine) {
  client_ = &client;
  viewId_ = viewId;
  ownerActor_ = ownerActor;
  isMine_ = isMine;
  AttachObserved();
}

void NetworkView::AddObservedComponent(engine::Ref<engine::Component> component) {
  if (!component) return;
  for (const engine::Ref<engine::Component>& observed : ObservedComponents) {
    if (observed.Get() == component.Get()) return;
  }
  ObservedComponents.push_back(component);
  AttachObserved();
}

void NetworkView::AttachObserved() {
  View* v = view();
  // Bind and AddObservedComponent both come here, so either may happen first. One registration is
  // enough, as Serialize walks the current list each time.
  if (v == nullptr || observedId_ >= 0 || ObservedComponents.empty()) return;
  observedId_ =
      v->AddObserved([this](ViewStream& stream, const MessageInfo& info) { Serialize(stream, info); });
}

void NetworkView::Serialize(ViewStream& stream, const MessageInfo& info) {
  // Only writing stops while inactive; incoming state is still read.
  if (stream.IsWriting() && !gameObject()->activeInHierarchy()) return;
  for (const engine::Ref<engine::Component>& ref : ObservedComponents) {
    // Entries that are null or not observable are skipped. Both sides need the same list order,
    // since each component reads where the last one stopped.
    if (auto* observed = dynamic_cast<IObservedComponent*>(ref.Get()))
      observed->OnPhotonSerializeView(stream, info);
  }
}

void NetworkView::OnDestroy() {
  if (View* v = view(); v != nullptr && observedId_ >= 0) v->RemoveObserved(observedId_);
  observedId_ = -1;
}

void NetworkView::Awake() {
  // An object already bound by instantiation keeps that view.
  if (viewId_ != 0 || sceneViewId == 0) return;
  Client& client = Network::client();
  if (View* view = client.RegisterSceneView(sceneViewId)) Bind(client, view->ViewID(), 0, view->IsMine());
}

View* NetworkView::view() const {
  return client_ != nullptr && viewId_ != 0 ? client_->FindView(viewId_) : nullptr;
}

bool NetworkView::IsSceneView() const { return viewId_ > 0 && viewId_ < kViewIdsPerActor; }

bool NetworkView::IsMine() const {
  if (const View* v = view()) return v->IsMine();
  return isMine_;
}

int NetworkView::OwnerActorNr() const {
  if (const View* v = view()) return v->OwnerActorNr();
  return ownerActor_;
}

int NetworkView::ControllerActorNr() const {
  if (const View* v = view()) return v->ControllerActorNr();
  return ownerActor_;
}

const Player* NetworkView::FindPlayer(int actor) const {
  // Actor 0 owns scene views and is no player.
  if (client_ == nullptr || actor == 0) return nullptr;
  const Room* room = client_->CurrentRoom();
  return room != nullptr ? room->GetPlayer(actor) : nullptr;
}

const Player* NetworkView::Owner() const { return FindPlayer(OwnerActorNr()); }
const Player* NetworkView::Controller() const { return FindPlayer(ControllerActorNr()); }

}  // namespace tarn::platform::mp
