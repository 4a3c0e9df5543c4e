#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/cloud/CloudConflictResolverService.h"
#include "game/cloud/ProgressCloudSyncService.h"
#include "game/cloud/sync/PreferenceCloudSyncService.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/InMemoryCloudSave.h"

namespace tarn::test {

// One device of the cloud tests: an application with its own store and data folder,
// its cloud save on the shared in-memory cloud, the game's merge strategies and the
// per-key sync over a small key table of the game's kinds of keys.
class CloudDevice {
 public:
  using VT = authcloudsave::PreferenceCloudSyncValueType;
  using Resolution = authcloudsave::ConflictResolution;
  static constexpr const char* kPrefix = "_test_sync_";

  CloudDevice(InMemoryCloud& cloud, engine::Application& app, std::string userId = "player-1")
      : app_(app), cloudSave(cloud, app, std::move(userId)) {
    config.localMetadataPrefix = kPrefix;
    completed_ = sync.SyncCompleted.Subscribe(
        [this](const authcloudsave::PreferenceCloudSyncResult& r) { results.push_back(r); });
    failed_ =
        sync.SyncFailed.Subscribe([this](const authcloudsave::CloudSaveError& e) { errors.push_back(e); });
  }

  // The table most tests use: an additive counter, a newest-wins text, a list that
  // only grows, and a car's value in the car's chunk.
  CloudDevice& GameKeys() {
    Key("Money", VT::Int, Resolution::Merge, "DeltaMerge");
    Key("Nickname", VT::String);
    Key("BuyCarData", VT::String, Resolution::Merge, "StringListUnion");
    Key("RiocolorBody", VT::String, Resolution::LatestWins, "", "car_Rio");
    ProgressCloudSyncService::RegisterKeyFamilies(config);
    return *this;
  }
  CloudDevice& Key(const std::string& key, VT type, Resolution resolution = Resolution::LatestWins,
                   const std::string& strategy = "", const std::string& chunk = "") {
    config.TryAddRuntimeKey(key, type, true, true, resolution, strategy, chunk);
    return *this;
  }
  // Attaches the cloud save (initialised) and the strategies.
  CloudDevice& Start() {
    engine::Application::Scope scope(app_);
    cloudSave.Initialize(nullptr);
    sync.SetMerger(&strategies);
    sync.Initialize(&cloudSave, &config);
    return *this;
  }

  // One sync, run to its end on this device's frames; false when it did not end.
  bool Sync(int maxFrames = 30) {
    {
      engine::Application::Scope scope(app_);
      sync.Sync();
    }
    return Settle(maxFrames);
  }
  bool Settle(int maxFrames = 30) {
    for (int i = 0; i < maxFrames && sync.SyncInProgress(); ++i) app_.Tick(1.0f / 60.0f);
    return !sync.SyncInProgress();
  }

  // The store of this device (its application made current for the call).
  template <class F>
  auto With(F&& f) {
    engine::Application::Scope scope(app_);
    return f(app_.prefs());
  }
  std::string String(const std::string& key) {
    return With([&](engine::PreferenceStore& p) { return p.GetString(key); });
  }
  int Int(const std::string& key) {
    return With([&](engine::PreferenceStore& p) { return p.GetInt(key); });
  }
  bool Has(const std::string& key) {
    return With([&](engine::PreferenceStore& p) { return p.HasKey(key); });
  }
  std::string Base(const std::string& key) { return String(std::string(kPrefix) + "__base__" + key); }
  bool HasBase(const std::string& key) { return Has(std::string(kPrefix) + "__base__" + key); }
  std::string Stamp(const std::string& key) { return String(std::string(kPrefix) + key); }
  // Writes the value and marks it, as the game's writers do.
  void SetInt(const std::string& key, int value) {
    engine::Application::Scope scope(app_);
    sync.SetInt(key, value);
  }
  void SetString(const std::string& key, const std::string& value) {
    engine::Application::Scope scope(app_);
    sync.SetString(key, value);
  }
  bool Dirty(const std::string& chunk) const {
    const auto& dirty = sync.State()->dirty;
    return std::find(dirty.begin(), dirty.end(), chunk) != dirty.end();
  }

  engine::Application& app() { return app_; }

 private:
  engine::Application& app_;

 public:
  InMemoryCloudSave cloudSave;
  authcloudsave::PreferenceCloudSyncConfig config;
  CloudConflictResolverService strategies;
  authcloudsave::PreferenceCloudSyncService sync;
  std::vector<authcloudsave::PreferenceCloudSyncResult> results;
  std::vector<authcloudsave::CloudSaveError> errors;

 private:
  engine::Subscription completed_, failed_;
};

// A second device: an application of its own, with its own data folder and seed (so
// its writer and operation ids differ from the first device's).
struct OtherApplication {
  TempDir folder;
  engine::Application app;
  explicit OtherApplication(std::uint32_t seed = 2) : app(Options(folder, seed)) {}

 private:
  static engine::ApplicationOptions Options(const TempDir& folder, std::uint32_t seed) {
    engine::ApplicationOptions options;
    options.dataPath = folder.path();
    options.seed = seed;
    return options;
  }
};

}  // namespace tarn::test
