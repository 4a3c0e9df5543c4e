#include "game/remote/analytics/TenjinProvider.h"

#include "engine/core/Application.h"

namespace tarn {

namespace {

struct TenjinProviderState {
  bool isOrganicUser = true;  // no attribution result yet: organic
};

}  // namespace

bool TenjinProvider::IsOrganicUser() { return engine::Statics<TenjinProviderState>().isOrganicUser; }

void TenjinProvider::SetOrganicUser(bool organic) {
  engine::Statics<TenjinProviderState>().isOrganicUser = organic;
}

}  // namespace tarn
