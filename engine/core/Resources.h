#pragma once

#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/json/Fields.h"
#include "engine/json/JsonFwd.h"
#include "engine/json/JsonWriter.h"

namespace tarn::engine {

// An authored object hierarchy ("prefab"): a builder that creates it. Instantiating
// runs the builder inside one construction batch.
struct Template {
  std::string path;
  std::function<GameObject*()> build;
};

// An asynchronous template load. It completes in a frame after the one that started
// it (between Update and LateUpdate), as a load from storage would; until then
// nothing of it is visible. Cancelling before completion leaves it without an asset
// and raises nothing.
class ResourceRequest {
 public:
  explicit ResourceRequest(std::string path) : path_(std::move(path)) {}
  const std::string& path() const { return path_; }
  bool isDone() const { return done_; }
  bool canceled() const { return canceled_; }
  // The template once done; null before, after a cancel, or when the path holds none.
  const Template* asset() const { return asset_; }
  void Cancel();

  // Raised once, when the load completes (not when it is cancelled).
  Event<ResourceRequest&> completed;

 private:
  friend class Resources;
  std::string path_;
  std::int64_t startFrame_ = 0;
  const Template* asset_ = nullptr;
  bool done_ = false;
  bool canceled_ = false;
};
using ResourceRequestPtr = std::shared_ptr<ResourceRequest>;

struct ResourcesState {
  struct Asset {
    std::type_index type;
    std::shared_ptr<void> object;
    // Read from its file by Load, so it can be read again once freed. An asset made
    // in code may have no file to come back from, and stays.
    bool fromFile = false;
  };
  std::map<std::string, Asset, std::less<>> assets;
  std::map<std::string, std::unique_ptr<Template>, std::less<>> templates;
  std::vector<ResourceRequestPtr> pending;
  std::int64_t asyncLoadsStarted = 0;
  std::int64_t unloadUnusedCalls = 0;
  Subscription asyncStep;
};

// Assets by resource path. Records are JSON files `<assets>/<path>.json`, read once
// per application: loading a path again yields the same object, since identity
// matters to the game (materials and definitions are compared by reference).
class Resources {
 public:
  // The record at `path`, or null when there is none, it does not parse (logged), or
  // the path already holds an asset of another type. The caller includes
  // engine/json/JsonUtility.h, whose reader fills the record; this header leaves the
  // JSON library out, as most of its includers only build templates.
  template <SerializableRecord T>
  static std::shared_ptr<T> Load(std::string_view path) {
    ResourcesState& state = Statics<ResourcesState>();
    if (auto it = state.assets.find(path); it != state.assets.end()) {
      if (it->second.type != std::type_index(typeid(T))) return nullptr;
      return std::static_pointer_cast<T>(it->second.object);
    }
    std::shared_ptr<T> asset;
    const bool read = ReadRecordAsset(path, [&asset](const Json& object) {
      T record{};
      JsonFieldTraits<T>::Read(object, record);
      asset = std::make_shared<T>(std::move(record));
    });
    if (!read) return nullptr;
    state.assets.emplace(std::string(path), ResourcesState::Asset{typeid(T), asset, true});
    return asset;
  }

  // An asset made in code, under a path (replaces what was there).
  template <class T>
  static void Register(std::string path, std::shared_ptr<T> asset) {
    Statics<ResourcesState>().assets.insert_or_assign(std::move(path),
                                                      ResourcesState::Asset{typeid(T), asset});
  }
  template <class T>
  static std::shared_ptr<T> Find(std::string_view path) {
    ResourcesState& state = Statics<ResourcesState>();
    auto it = state.assets.find(path);
    if (it == state.assets.end() || it->second.type != std::type_index(typeid(T))) return nullptr;
    return std::static_pointer_cast<T>(it->second.object);
  }

  // The path an asset is held under; empty for none. Records that point at assets
  // store this path.
  static std::string PathOf(const void* asset) {
    if (asset == nullptr) return {};
    for (const auto& [path, held] : Statics<ResourcesState>().assets) {
      if (held.object.get() == asset) return path;
    }
    return {};
  }
  // Writes PathOf(asset), or null for none.
  static void WriteAssetPath(JsonWriter& w, const void* asset) {
    const std::string path = PathOf(asset);
    if (path.empty()) {
      w.Null();
    } else {
      w.String(path);
    }
  }

  // A text asset: `<assets>/<path>` as it is, else with ".json" or ".txt" appended.
  static std::optional<std::string> LoadText(std::string_view path);

  // Registering a path again replaces its builder; the Template object stays the same.
  static void RegisterTemplate(std::string path, std::function<GameObject*()> build);
  static const Template* LoadTemplate(std::string_view path);
  // Starts an asynchronous load of the template at `path` (see ResourceRequest).
  static ResourceRequestPtr LoadTemplateAsync(std::string_view path);
  // Asynchronous loads started so far in this application.
  static std::int64_t AsyncLoadsStarted();
  // Awaits an asynchronous load; the token cancels it (and throws
  // OperationCanceledException into the awaiting coroutine), and so does destroying
  // the awaiting frame before the load is done.
  static Task<const Template*> LoadTemplateTask(std::string path, std::stop_token token = {});

  // Frees every record read from its file that nobody holds any more (an asset held
  // only by another freed asset goes too); the next Load of its path reads the file
  // again. Assets made in code and templates stay. Returns how many were freed.
  static std::size_t UnloadUnusedAssets();
  // How often UnloadUnusedAssets has been asked for in this application.
  static std::int64_t UnloadUnusedAssetsCalls();

  // The whole text of a file below the assets folder; nullopt when absent.
  static std::optional<std::string> ReadAssetFile(const std::filesystem::path& relative);

 private:
  // Parses `<path>.json` (an object) and hands it to `read`. False when the file is
  // absent, or when parsing or `read` throws, which is logged.
  static bool ReadRecordAsset(std::string_view path, const std::function<void(const Json&)>& read);
};

// Creates the template's objects; Awake and OnEnable run once the whole hierarchy
// exists and is placed.
GameObject* Instantiate(const Template& source, Transform* parent = nullptr);
GameObject* Instantiate(const Template& source, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent = nullptr);

}  // namespace tarn::engine
