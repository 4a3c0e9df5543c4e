#include "game/remote/RemoteConfigService.h"

#include "engine/core/Application.h"

namespace tarn {

namespace {
struct RemoteCompleteEvent {
  engine::Event<> event;
};
}  // namespace

engine::Event<>& RemoteConfigService::OnComplete() { return engine::Statics<RemoteCompleteEvent>().event; }

// Fetching arrives with the remote configuration feature; until then the service only
// takes its place in the start-up order.
void RemoteConfigService::Prepare() {}
void RemoteConfigService::Initialize() {}
void RemoteConfigService::Dispose() {}

}  // namespace tarn
