#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarn::engine {

// Random (version 4) GUIDs written as 32 lowercase hexadecimal digits. NewGuid's bits
// come from a per-application generator seeded from the application seed, so a test
// run gets the same ids every time. NewUniqueGuid's come from the operating system's
// random source: an id that is stored or sent and must never meet another run's,
// installation's or device's (cloud operation ids, writer ids) takes that one, since
// every start of one installation uses the same seed.
class Guid {
 public:
  static std::string NewGuid();
  static std::string NewUniqueGuid();
  // "000...0", the id of nothing.
  static std::string Empty() { return std::string(32, '0'); }
  // Restarts the current application's id sequence.
  static void InitState(std::uint64_t seed);
  // 32 hexadecimal digits (either case), nothing else.
  static bool IsWellFormed(std::string_view text);
};

}  // namespace tarn::engine
