#include "game/core/SevenDayPopUpService.h"

namespace tarn {

// The behaviour arrives with its own feature; for now the service only takes its place
// in the start-up order.
void SevenDayPopUpService::Prepare() {}
void SevenDayPopUpService::Initialize() {}
void SevenDayPopUpService::Dispose() {}

}  // namespace tarn
