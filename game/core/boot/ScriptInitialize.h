#pragma once

#include <vector>

#include "engine/core/Object.h"

namespace tarn {

class PropsManager;

// A main-menu component started and ticked by the menu's initializer, in its order.
class IScriptInitialeze {
 public:
  virtual ~IScriptInitialeze() = default;
  virtual void Initialize() = 0;
  virtual void Tick() = 0;
};

// Base of the main-menu components: derived ones override ScriptStart and ScriptUpdate.
class ScriptInitialize : public engine::Component, public IScriptInitialeze {
 public:
  void Initialize() override { ScriptStart(); }
  void Tick() override { ScriptUpdate(); }

  virtual void ScriptStart() {}
  virtual void ScriptUpdate() {}
};

// Starts the main-menu components on the menu's first frame, in the order of
// `scripts`, and ticks them every frame.
class MenuSceneInitializer : public engine::Component {
 public:
  // One collected script; the handle notices when its component is destroyed.
  struct Entry {
    engine::Ref<engine::Component> owner;
    IScriptInitialeze* script = nullptr;
    IScriptInitialeze* Get() const { return owner ? script : nullptr; }
  };

  // Editor-set.
  std::vector<engine::Ref<ScriptInitialize>> scripts;
  std::vector<Entry> initialeze;
  engine::Ref<PropsManager> propsManager;
  bool isInitialized = false;

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void Collect();
};

}  // namespace tarn
