#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/remoteconfig/RemoteConfigClient.h"

namespace tarn {

// Reading a value that the remote configuration does not have.
class KeyNotFoundException : public std::out_of_range {
 public:
  explicit KeyNotFoundException(std::string_view key)
      : std::out_of_range("The given key '" + std::string(key) +
                          "' was not present in the remote configuration.") {}
};

// Something that loads in the background and can be waited for.
class ILoadable {
 public:
  virtual ~ILoadable() = default;
  virtual std::string identifier() const = 0;
  virtual bool isDone() const = 0;
  virtual float progress() const = 0;  // 0..1
  virtual std::string GetProgressBytesString() const = 0;
  // What waiting on it walks: itself, or null when there is nothing to wait for.
  virtual ILoadable* GetEnumerator() = 0;
  virtual void Dispose() = 0;
};

// The in-house libraries' facade over the remote configuration: single values by key.
// The game's own sections are read elsewhere (RemoteConfigService).
class RemoteConfig {
 public:
  RemoteConfig() = delete;

  using HandlerId = std::uint64_t;

  class IService : public ILoadable {
   public:
    // 0 when the handler is ignored.
    virtual HandlerId AddOnUpdated(std::function<void()> handler) = 0;
    virtual void RemoveOnUpdated(HandlerId id) = 0;
    // Each throws KeyNotFoundException for a key without a value.
    virtual std::string GetString(std::string_view key) const = 0;
    virtual int GetInt(std::string_view key) const = 0;  // std::overflow_error beyond 32 bits
    virtual bool GetBool(std::string_view key) const = 0;
    virtual std::map<std::string, nlohmann::json> GetDictionary(std::string_view key) const = 0;
  };

  // Stands in where the real service cannot exist: done at once, without values.
  class InvalidService : public IService {
   public:
    std::string identifier() const override { return "RemoteConfig update"; }
    bool isDone() const override { return true; }
    float progress() const override { return 1.0F; }
    std::string GetProgressBytesString() const override { return {}; }
    ILoadable* GetEnumerator() override { return nullptr; }
    void Dispose() override {}
    HandlerId AddOnUpdated(std::function<void()>) override { return 0; }
    void RemoveOnUpdated(HandlerId) override {}
    std::string GetString(std::string_view key) const override { throw KeyNotFoundException(key); }
    int GetInt(std::string_view key) const override { throw KeyNotFoundException(key); }
    bool GetBool(std::string_view key) const override { throw KeyNotFoundException(key); }
    std::map<std::string, nlohmann::json> GetDictionary(std::string_view key) const override {
      throw KeyNotFoundException(key);
    }
  };

  // A service exists and is done.
  static bool IsUpdated();
  // Runs `callback` at once when the service is done, else on the main thread one frame
  // after the fetch runner's first result.
  static void Update(std::function<void()> callback = {});
  // The value, or `defaultValue` when it cannot be read (unless throwOnNotFound).
  static int GetInt(std::string_view key, int defaultValue, bool throwOnNotFound = false);
  // Made on first use: the real service on a mobile platform, else the stand-by one.
  static IService& GetService();
  static void ResetState();
};

// The real service: values come from the remote-configuration client once the fetch
// runner hands it over. Creating it creates the runner.
class ConfigService : public RemoteConfig::IService {
 public:
  ConfigService();

  std::string identifier() const override { return "Remote Config update"; }
  bool isDone() const override { return isDone_.load(); }
  float progress() const override { return isDone() ? 1.0F : 0.0F; }
  std::string GetProgressBytesString() const override { return {}; }
  ILoadable* GetEnumerator() override { return this; }
  void Dispose() override {}
  // As a wait instruction: keep waiting while not done.
  bool keepWaiting() const { return !isDone(); }

  RemoteConfig::HandlerId AddOnUpdated(std::function<void()> handler) override;
  void RemoveOnUpdated(RemoteConfig::HandlerId id) override;
  std::string GetString(std::string_view key) const override;
  int GetInt(std::string_view key) const override;
  bool GetBool(std::string_view key) const override;
  std::map<std::string, nlohmann::json> GetDictionary(std::string_view key) const override;

  void OnRemoteReady(std::shared_ptr<platform::IRemoteConfigClient> client);
  // The runner's first result of any kind.
  void Complete();

 private:
  platform::ConfigValue GetValue(std::string_view key) const;

  std::atomic<bool> isDone_{false};
  std::vector<std::pair<RemoteConfig::HandlerId, std::function<void()>>> onUpdated_;
  RemoteConfig::HandlerId nextId_ = 0;
  std::atomic<std::shared_ptr<platform::IRemoteConfigClient>> remote_;
};

}  // namespace tarn
