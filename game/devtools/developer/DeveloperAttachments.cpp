#include "game/devtools/developer/DeveloperAttachments.h"

#include <array>

namespace tarn {

namespace {

// One row per developer component; a place's rows run in this order.
constexpr std::array<DeveloperAttachment, 0> kAttachments{};

}  // namespace

std::span<const DeveloperAttachment> DeveloperAttachments() { return kAttachments; }

void AttachDeveloperComponents(const DeveloperSite& site) {
  for (const DeveloperAttachment& row : DeveloperAttachments())
    if (row.place == site.place) row.attach(site);
}

}  // namespace tarn
