#include "game/cloud/StellanCloudSaveService.h"

namespace tarn {

// The behaviour arrives with its own feature; for now the service only takes its place
// in the start-up order.
void StellanCloudSaveService::Prepare() {}
void StellanCloudSaveService::Initialize() {}
void StellanCloudSaveService::Dispose() {}

}  // namespace tarn
