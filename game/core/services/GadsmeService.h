#pragma once

#include "game/base/IService.h"

namespace tarn {

class GadsmeService : public IService {
  TARN_SERVICE_TYPE(GadsmeService)

 public:
  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  DebugLogger Logger = IService::Create<GadsmeService>();
};

}  // namespace tarn
