#pragma once

// What the sync service's files share: the status it shows and the main chunk's name.

#include <string>
#include <string_view>

#include "engine/core/Application.h"
#include "engine/core/Event.h"

namespace tarn::cloud_sync_detail {

struct CloudSyncStatus {
  engine::Event<> changed;
  std::string userId;
  std::string text = "Waiting for sign-in...";
  std::string backend;
};

inline CloudSyncStatus& Status() { return engine::Statics<CloudSyncStatus>(); }

inline constexpr std::string_view kMainChunk = "main";

}  // namespace tarn::cloud_sync_detail
