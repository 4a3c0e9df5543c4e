#pragma once

#include <string_view>

#include "game/base/IService.h"

namespace tarn {

// The first service: device settings of the menu and the records every later
// service may need.
class PreloadingService : public IService {
  TARN_SERVICE_TYPE(PreloadingService)

 public:
  // Resource path of the gameplay settings record.
  static constexpr std::string_view gameplaySettings = "GameplaySettings";

  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  DebugLogger Logger = IService::Create<PreloadingService>();
};

}  // namespace tarn
