#include "game/player/CurrencyService.h"

namespace tarn {

// The behaviour arrives with its own feature; for now the service only takes its place
// in the start-up order.
void CurrencyService::Prepare() {}
void CurrencyService::Initialize() {}
void CurrencyService::Dispose() {}

}  // namespace tarn
