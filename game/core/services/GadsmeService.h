#pragma once

#include <memory>

#include "game/base/IService.h"

namespace tarn::engine {
class Camera;
}

namespace tarn {

class GadsmeILRD;

// The in-world ads: starts their client (not on low-end devices) and the forwarder of
// their impressions.
class GadsmeService : public IService {
  TARN_SERVICE_TYPE(GadsmeService)

 public:
  GadsmeService();
  ~GadsmeService() override;

  void Prepare() override;
  void Initialize() override;
  void Dispose() override;
  // Hands a camera to the client as its main one; nothing for none.
  void OnGamePhaseChange(engine::Camera* camera);

  DebugLogger Logger = IService::Create<GadsmeService>();

 private:
  std::unique_ptr<GadsmeILRD> _gadsmeILRD;
};

}  // namespace tarn
