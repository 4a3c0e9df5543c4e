#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Application.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/cloud/ProgressCloudSyncService.h"
#include "tarn_test/InMemoryCloudSave.h"

namespace tarn::test {

// One device of the progress sync tests: an application with the live progress sync
// and, once attached, its cloud save on the shared in-memory cloud. Every call makes
// the device's application current, so two devices can take turns in one test.
class ProgressSyncDevice {
 public:
  using Service = ProgressCloudSyncService;

  ProgressSyncDevice(InMemoryCloud& cloud, engine::Application& app, std::string userId = "player-1")
      : app_(app), cloudSave(cloud, app, std::move(userId)) {}
  ~ProgressSyncDevice() {
    if (!service) return;
    engine::Application::Scope scope(app_);
    service->Dispose();
  }

  // Prepares the service (as the start-up list does).
  ProgressSyncDevice& Start() {
    engine::Application::Scope scope(app_);
    service = std::make_unique<Service>();
    service->Prepare();
    completed_ =
        service->SyncCompleted.Subscribe([this](const Service::SyncResult& r) { results.push_back(r); });
    failed_ =
        service->SyncFailed.Subscribe([this](const Service::CloudSaveError& e) { errors.push_back(e); });
    applied_ = service->CloudProgressApplied.Subscribe([this] { ++applied; });
    return *this;
  }
  // Signs in and attaches the cloud save, as the cloud save start-up does.
  ProgressSyncDevice& Attach() {
    engine::Application::Scope scope(app_);
    cloudSave.Initialize(nullptr);
    Service::NotifyUserSignedIn(cloudSave.UserId().value_or(""), "pgs");
    Service::Attach(&cloudSave, true, "pgs", "SavedGames");
    return *this;
  }
  // Frames until no sync runs (at most `maxFrames`); false when one still runs.
  bool Settle(int maxFrames = 60) {
    for (int i = 0; i < maxFrames && Running(); ++i) Tick();
    return !Running();
  }
  bool Running() {
    engine::Application::Scope scope(app_);
    return service->SyncInProgress() || cloudSave.RunInFlight();
  }
  void Tick(float dt = 1.0f / 60.0f) { app_.Tick(dt); }
  void Seconds(float seconds, float dt = 0.25f) {
    const int n = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < n; ++i) app_.Tick(dt);
  }

  template <class F>
  auto With(F&& f) {
    engine::Application::Scope scope(app_);
    return f();
  }
  int Int(const std::string& key) {
    return With([&] { return engine::PlayerPrefs::GetInt(key); });
  }
  std::string String(const std::string& key) {
    return With([&] { return engine::PlayerPrefs::GetString(key); });
  }
  bool Has(const std::string& key) {
    return With([&] { return engine::PlayerPrefs::HasKey(key); });
  }
  std::string Stamp(const std::string& key) {
    return String(std::string(Service::LocalMetadataPrefix) + key);
  }
  bool HasStamp(const std::string& key) { return Has(std::string(Service::LocalMetadataPrefix) + key); }
  bool HasBase(const std::string& key) {
    return Has(std::string(Service::LocalMetadataPrefix) + "__base__" + key);
  }
  // Writes the value and reports it, as the game's writers do.
  void SetInt(const std::string& key, int value) {
    With([&] {
      engine::PlayerPrefs::SetInt(key, value);
      Service::MarkIntChanged(key);
    });
  }
  void SetString(const std::string& key, const std::string& value) {
    With([&] {
      engine::PlayerPrefs::SetString(key, value);
      Service::MarkStringChanged(key);
    });
  }
  bool Dirty(const std::string& chunk) const {
    const auto& state = service->PreferenceSync().State();
    if (!state) return false;
    return std::find(state->dirty.begin(), state->dirty.end(), chunk) != state->dirty.end();
  }

  engine::Application& app() { return app_; }

 private:
  engine::Application& app_;

 public:
  InMemoryCloudSave cloudSave;
  std::unique_ptr<Service> service;
  std::vector<Service::SyncResult> results;
  std::vector<Service::CloudSaveError> errors;
  int applied = 0;

 private:
  engine::Subscription completed_, failed_, applied_;
};

}  // namespace tarn::test
