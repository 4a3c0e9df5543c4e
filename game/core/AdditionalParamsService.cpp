#include "game/core/AdditionalParamsService.h"

namespace tarn {

// The behaviour arrives with its own feature; for now the service only takes its place
// in the start-up order.
void AdditionalParamsService::Prepare() {}
void AdditionalParamsService::Initialize() {}
void AdditionalParamsService::Dispose() {}

}  // namespace tarn
