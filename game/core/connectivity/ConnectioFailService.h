#pragma once

#include <string_view>

#include "engine/core/Object.h"
#include "game/base/IService.h"

namespace tarn {

class ConnectionFailPanel;

// Holds the app-wide connection-failed panel: created from its template on first use
// and kept across scene loads.
class ConnectioFailService : public IService {
  TARN_SERVICE_TYPE(ConnectioFailService)

 public:
  static constexpr std::string_view serviceName = "[ConnectionFailPanel]";

  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  // The live panel, created on first use; null when its template is missing.
  tarn::ConnectionFailPanel* ConnectionFailPanel();

 private:
  engine::Ref<tarn::ConnectionFailPanel> _connectionFailPanel;

 public:
  DebugLogger Logger = IService::Create<ConnectioFailService>();
};

}  // namespace tarn
