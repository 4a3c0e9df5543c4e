#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/json/Fields.h"
#include "engine/render/GraphicsStateCollection.h"

namespace tarn {

// The recorded graphics-state collections to pre-compile, per graphics API and platform.
struct ShaderWarmupSettings {
  static constexpr std::string_view ResourcePath = "ShaderWarmupSettings";

  std::vector<engine::GraphicsStateCollection> collections;
  int statesPerFrame = 10;
  TARN_FIELDS(collections, statesPerFrame)

  std::vector<engine::GraphicsStateCollection>& Collections() { return collections; }
  int StatesPerFrame() const { return statesPerFrame; }
};

// Pre-compiles the matching collections a few states per frame, only while the loading
// panel covers the screen, so the player never sees the cost. Once per run.
class ShaderWarmup : public engine::Component {
 public:
  // Runs StartWarmup after the first scene has loaded.
  static void InstallHooks(engine::Application& app);
  static void StartWarmup();

  void Update() override;

 private:
  struct State {
    bool started = false;
  };

  std::shared_ptr<ShaderWarmupSettings> _settings;
  std::vector<engine::GraphicsStateCollection*> _kept;
  std::size_t _index = 0;
  bool _begun = false;
  int _budget = 0;
  int _frames = 0;
  int variants = 0;
  int states = 0;
  float warmUpTime = 0.0F;
};

}  // namespace tarn
