#pragma once

#include "engine/core/Event.h"
#include "game/core/IService.h"

namespace tarn {

class FirstSessionService : public IService {
  TARN_SERVICE_TYPE(FirstSessionService)

 public:
  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  // Raised once the type of this session is known (after remote configuration).
  engine::Event<> OnSessionTypeDefined;
  DebugLogger Logger = IService::Create<FirstSessionService>();
};

}  // namespace tarn
