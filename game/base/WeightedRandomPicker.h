#pragma once

#include <cstdint>
#include <limits>
#include <span>

#include "engine/core/Debug.h"
#include "engine/device/Random.h"

namespace tarn {

// A choice among elements, each as likely as its weight. Draws from the game's one
// seeded generator, so a run repeats.
template <class T>
class WeightedRandomPicker {
 public:
  // The element whose running weight first exceeds a uniform draw below the total.
  // A negative weight counts as 0; the total is summed in 64 bits so many large
  // weights cannot wrap. The default T when the lists differ in length, are empty,
  // or every weight is 0.
  static T GetRandomElement(std::span<const T> elements, std::span<const int> weights) {
    if (elements.empty() || elements.size() != weights.size()) {
      engine::Debug::LogError("Elements and weights must be of the same non-zero length.");
      return T{};
    }
    std::int64_t total = 0;
    for (const int weight : weights) total += weight > 0 ? weight : 0;
    const std::int64_t r = total > 0 ? Draw(total) : 0;
    std::int64_t running = 0;
    for (std::size_t i = 0; i < elements.size(); ++i) {
      running += weights[i] > 0 ? weights[i] : 0;
      if (running > r) return elements[i];
    }
    return T{};
  }

 private:
  // Uniform in [0, total).
  static std::int64_t Draw(std::int64_t total) {
    constexpr std::int64_t kIntSpan = std::numeric_limits<int>::max();
    if (total <= kIntSpan) return engine::Random::Range(0, static_cast<int>(total));
    // Past one int's reach: two draws make a 62-bit number, reduced into range
    // (the bias is below 2^-31 for any total an int list can sum to).
    const auto high = static_cast<std::int64_t>(engine::Random::Range(0, 1 << 30));
    const auto low = static_cast<std::int64_t>(engine::Random::Range(0, 1 << 30));
    return ((high << 30) | low) % total;
  }
};

}  // namespace tarn
