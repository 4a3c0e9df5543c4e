#include "game/traffic/LineTrafficManager.h"

namespace tarn {

void LineTrafficManager::OnEvent(const platform::mp::EventData&) {}
void LineTrafficManager::OnMasterClientSwitched(const platform::mp::Player&) {}
void LineTrafficManager::OnPlayerEnteredRoom(const platform::mp::Player&) {}
void LineTrafficManager::RaiseEnableTraffic(int, float) {}
void LineTrafficManager::RaiseDisableTraffic(int) {}
void LineTrafficManager::UpdateTrafficStream(float) {}

}  // namespace tarn
