/*
 * Compiles recorded graphics states in small steps hidden behind the loading panel. A start-up
 * hook calls StartWarmup, which picks the collections that match the device and hands them to a
 * hidden component. Its Update works through them one at a time, then logs the totals and destroys
 * the object.
 */
#include "game/core/boot/ShaderWarmup.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/device/DeviceExtras.h"
#include "engine/json/JsonUtility.h"
#include "game/core/boot/LoadScreen.h"

namespace tarn {

namespace {
// Frames granted on top of the state count, so a collection that never reports itself
// warmed up still ends.
constexpr int kExtraFrames = 60;
}  // namespace

void ShaderWarmup::InstallHooks(engine::Application& app) {
  app.AddStartupHook(engine::StartupStage::AfterSceneLoad, &ShaderWarmup::StartWarmup);
}

void ShaderWarmup::StartWarmup() {
  auto& state = engine::Statics<State>();
  if (state.started) return;
  // Set before the checks below, so a missing record or a lack of matching collections also ends
  // the attempt for this run.
  state.started = true;
  auto settings = engine::Resources::Load<ShaderWarmupSettings>(ShaderWarmupSettings::ResourcePath);
  if (!settings) return;
  std::vector<engine::GraphicsStateCollection*> kept;
  for (engine::GraphicsStateCollection& collection : settings->Collections())
    if (collection.MatchesCurrentDevice()) kept.push_back(&collection);
  if (kept.empty()) return;
  engine::GameObject* go = engine::GameObject::Create("ShaderWarmup");
  go->SetHideFlags(engine::HideFlags::HideAndDontSave);
  engine::DontDestroyOnLoad(go);
  auto* warmup = go->AddComponent<ShaderWarmup>();
  // _kept points into the vector inside this record, so the component must own the record for as
  // long. Moving the shared pointer does not move the record, and the pointers stay valid.
  warmup->_settings = std::move(settings);
  warmup->_kept = std::move(kept);
}

void ShaderWarmup::Update() {
  if (_kept.empty()) return;  // done, destroyed at the end of this frame
  const int perFrame = _settings->StatesPerFrame();
  while (_index < _kept.size()) {
    engine::GraphicsStateCollection& collection = *_kept[_index];
    if (!_begun) {
      _begun = true;
      states += collection.totalGraphicsStateCount;
      variants += collection.variantCount;
      // One frame per batch of the larger count, plus the extra frames: 300 variants and 450
      // states at 10 per frame give 450 / 10 + 60 = 105. A rate below 2 divides by 1, which also
      // avoids dividing by zero.
      _budget = std::max(collection.variantCount, collection.totalGraphicsStateCount) /
                    (perFrame < 2 ? 1 : perFrame) +
                kExtraFrames;
      _frames = 0;
    }
    if (collection.isWarmedUp() || _frames >= _budget) {
      ++_index;
      _begun = false;
      continue;
    }
    const LoadScreen* screen = LoadScreen::Instance();
    // Frames without the panel neither compile nor count against the budget, so the work pauses
    // and resumes at the next loading screen.
    if (screen != nullptr && screen->IsVisible()) {
      collection.WarmUpProgressively(perFrame);
      warmUpTime += engine::Time::unscaledDeltaTime();
      ++_frames;
    }
    return;
  }
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(warmUpTime));
  engine::Debug::Log("[ShaderWarmup] " + std::to_string(variants) + " variants / " + std::to_string(states) +
                     " graphics states warmed up in " + seconds + " s of loading screens (" +
                     engine::SystemGraphicsInfo::graphicsDeviceTypeName() + ")");
  _kept.clear();
  engine::Destroy(gameObject());
}

}  // namespace tarn
