#include "game/events/TleService.h"

#include "engine/text/Format.h"
#include "game/player/ConstValue.h"

namespace tarn {

// The service only takes its place in the start-up order.
// pending: the weekly events, which bring the service's behaviour
void TleService::Prepare() {}
void TleService::Initialize() {}
void TleService::Dispose() {}

std::string TleService::EventSaveKey(TLEType type) {
  return engine::FormatString("{0}Data_{1}", ConstValue::_TLEKey, ToString(type));
}

void TleService::ReloadFromPrefs() {}

}  // namespace tarn
