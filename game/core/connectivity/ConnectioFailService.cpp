/*
 * Creates the connection-failed panel on demand and keeps a handle to it, so later calls return
 * the same live panel until Dispose destroys it.
 */
#include "game/core/connectivity/ConnectioFailService.h"

#include <string>

#include "engine/core/Resources.h"
#include "game/core/connectivity/ConnectionFailPanel.h"

namespace tarn {

void ConnectioFailService::Prepare() { _connectionFailPanel = {}; }

void ConnectioFailService::Initialize() {}

void ConnectioFailService::Dispose() {
  if (tarn::ConnectionFailPanel* panel = _connectionFailPanel.Get()) engine::Destroy(panel->gameObject());
  _connectionFailPanel = {};
}

tarn::ConnectionFailPanel* ConnectioFailService::ConnectionFailPanel() {
  // The handle gives null once the panel is destroyed, and the next call then builds a new one.
  if (tarn::ConnectionFailPanel* live = _connectionFailPanel.Get()) return live;
  const std::string path(serviceName);
  const engine::Template* source = engine::Resources::LoadTemplate(path);
  // The failure is not remembered: each later call tries the load again, and callers must handle
  // null.
  if (source == nullptr) {
    Logger.Error("Failed to load the ConnectionFailPanel template from path: " + path);
    return nullptr;
  }
  engine::GameObject* created = engine::Instantiate(*source);
  tarn::ConnectionFailPanel* panel =
      created != nullptr ? created->GetComponent<tarn::ConnectionFailPanel>() : nullptr;
  _connectionFailPanel = panel;
  if (panel != nullptr) {
    engine::DontDestroyOnLoad(created);
  } else {
    Logger.Error("Failed to create ConnectionFailPanel from path: " + path);
  }
  return panel;
}

}  // namespace tarn
