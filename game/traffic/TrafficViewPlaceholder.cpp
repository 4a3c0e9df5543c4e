// Placeholder bodies of the traffic car's observed view, so the traffic templates link
// before the view itself lands. Delete this file when game/traffic/ai holds the view's
// own source (the two define the same members).
#include "engine/physics/Rigidbody.h"
#include "game/traffic/ai/PhotonTrafficRigidbodyView.h"

namespace tarn {

void PhotonTrafficRigidbodyView::ResetNetworkStateAfterReuse(bool resetHasReceivedData) {
  justEnabled = true;
  if (resetHasReceivedData) hasReceivedFirstData = false;
}
void PhotonTrafficRigidbodyView::ChangePerSecondTimes(float value) {
  if (value > 0.0f) SynchronizePerSecondTimes = value;
}
void PhotonTrafficRigidbodyView::OnPhotonSerializeView(platform::mp::ViewStream&,
                                                       const platform::mp::MessageInfo&) {}
void PhotonTrafficRigidbodyView::Awake() {
  if (!m_Body) m_Body = GetComponent<engine::Rigidbody>();
}
void PhotonTrafficRigidbodyView::OnEnable() { ResetNetworkStateAfterReuse(true); }
void PhotonTrafficRigidbodyView::Update() {}
void PhotonTrafficRigidbodyView::FixedUpdate() {}
bool PhotonTrafficRigidbodyView::IsMine() const { return true; }

}  // namespace tarn
