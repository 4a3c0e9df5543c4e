#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "engine/json/JsonUtility.h"

namespace tarn::engine {

// An authored object hierarchy ("prefab"): a builder that creates it. Instantiating
// runs the builder inside one construction batch.
struct Template {
  std::string path;
  std::function<GameObject*()> build;
};

struct ResourcesState {
  struct Asset {
    std::type_index type;
    std::shared_ptr<void> object;
  };
  std::map<std::string, Asset, std::less<>> assets;
  std::map<std::string, std::unique_ptr<Template>, std::less<>> templates;
};

// Assets by resource path. Records are JSON files `<assets>/<path>.json`, read once
// per application: loading a path again yields the same object, since identity
// matters to the game (materials and definitions are compared by reference).
class Resources {
 public:
  // The record at `path`, or null when there is none, it does not parse (logged), or
  // the path already holds an asset of another type.
  template <SerializableRecord T>
  static std::shared_ptr<T> Load(std::string_view path) {
    ResourcesState& state = Statics<ResourcesState>();
    if (auto it = state.assets.find(path); it != state.assets.end()) {
      if (it->second.type != std::type_index(typeid(T))) return nullptr;
      return std::static_pointer_cast<T>(it->second.object);
    }
    std::optional<std::string> text = ReadAssetFile(std::string(path) + ".json");
    if (!text) return nullptr;
    try {
      auto asset = std::make_shared<T>(JsonUtility::FromJson<T>(*text));
      state.assets.emplace(std::string(path), ResourcesState::Asset{typeid(T), asset});
      return asset;
    } catch (const std::exception& e) {
      Debug::LogError("[Resources] " + std::string(path) + " could not be read: " + e.what());
      return nullptr;
    }
  }

  // An asset made in code, under a path (replaces what was there).
  template <class T>
  static void Register(std::string path, std::shared_ptr<T> asset) {
    Statics<ResourcesState>().assets.insert_or_assign(std::move(path), ResourcesState::Asset{typeid(T), asset});
  }
  template <class T>
  static std::shared_ptr<T> Find(std::string_view path) {
    ResourcesState& state = Statics<ResourcesState>();
    auto it = state.assets.find(path);
    if (it == state.assets.end() || it->second.type != std::type_index(typeid(T))) return nullptr;
    return std::static_pointer_cast<T>(it->second.object);
  }

  // A text asset: `<assets>/<path>` as it is, else with ".json" or ".txt" appended.
  static std::optional<std::string> LoadText(std::string_view path);

  static void RegisterTemplate(std::string path, std::function<GameObject*()> build);
  static const Template* LoadTemplate(std::string_view path);

  // The whole text of a file below the assets folder; nullopt when absent.
  static std::optional<std::string> ReadAssetFile(const std::filesystem::path& relative);
};

// Creates the template's objects; Awake and OnEnable run once the whole hierarchy
// exists and is placed.
GameObject* Instantiate(const Template& source, Transform* parent = nullptr);
GameObject* Instantiate(const Template& source, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent = nullptr);

}  // namespace tarn::engine
