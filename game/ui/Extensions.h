#pragma once

#include <glm/glm.hpp>
#include <iterator>
#include <optional>
#include <ranges>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/device/Random.h"
#include "engine/physics/Collision.h"
#include "engine/render/Material.h"

namespace tarn {

class IEnumerableExtensions {
 public:
  // An element at a uniformly drawn index, or none for a missing or empty sequence.
  // All calls share one generator made on first use.
  template <std::ranges::input_range R>
  static std::optional<std::ranges::range_value_t<R>> GetRandomElementOrDefault(const R* sequence) {
    if (sequence == nullptr) return std::nullopt;
    return GetRandomElementOrDefault(*sequence);
  }
  template <std::ranges::input_range R>
  static std::optional<std::ranges::range_value_t<R>> GetRandomElementOrDefault(const R& sequence) {
    if constexpr (std::ranges::random_access_range<const R> && std::ranges::sized_range<const R>) {
      const int count = static_cast<int>(std::ranges::size(sequence));
      if (count == 0) return std::nullopt;
      return *(std::ranges::begin(sequence) + NextSharedIndex(count));
    } else {
      const std::vector<std::ranges::range_value_t<R>> array(std::ranges::begin(sequence),
                                                             std::ranges::end(sequence));
      return GetRandomElementOrDefault(array);
    }
  }

 private:
  static int NextSharedIndex(int count);
};

class ListExtentions {
 public:
  // Fisher-Yates from the back, with a new generator per call.
  template <class T>
  static void Shuffle(std::vector<T>& list) {
    engine::SystemRandom random;
    int n = static_cast<int>(list.size());
    while (n > 1) {
      const int k = random.Next(n);
      --n;
      using std::swap;
      swap(list[static_cast<std::size_t>(k)], list[static_cast<std::size_t>(n)]);
    }
  }
};

class EngineObjectExtensions {
 public:
  // Destroys the object when there is one; returns null for the caller to store back.
  template <class T>
  static T* TryDestroyAndClean(T* object) {
    if (object != nullptr) engine::Destroy(object);
    return nullptr;
  }
  // Materials are engine objects too: a lamp releases its own copy this way.
  static engine::MaterialPtr TryDestroyAndClean(const engine::MaterialPtr& material) {
    if (material) engine::Material::Destroy(material);
    return nullptr;
  }
};

class LayersExtensions {
 public:
  // Bit (layerIndex mod 32) of the mask; a negative index wraps as a shift count does.
  static bool ContainsLayer(engine::LayerMask layerMask, int layerIndex);
};

class BoundsExtensions {
 public:
  // Each axis drawn uniformly between the box's two corners.
  static glm::vec3 GetRandomPoint(const engine::Bounds& bounds);
};

}  // namespace tarn
