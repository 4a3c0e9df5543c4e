#pragma once

#include <string_view>

namespace tarn {

// How every writer of a player-data key stores it: skip an unchanged value, write,
// report a synchronised key to the cloud sync, flush the store.
class PrefsWriteRule {
 public:
  struct Options {
    // Mirrored by the cloud sync: the write is reported to it.
    bool synchronised = false;
    // Save the store now; writers of several keys flush once at the end instead.
    bool flush = true;
    // Skip the write when the key already holds this value (the owned-car list
    // always writes).
    bool skipWhenUnchanged = true;
  };

  // True when the value was written. A value the store refuses is not reported or
  // flushed.
  static bool WriteInt(std::string_view key, int value, Options options);
  static bool WriteString(std::string_view key, std::string_view value, Options options);
  static bool WriteInt(std::string_view key, int value) { return WriteInt(key, value, Options{}); }
  static bool WriteString(std::string_view key, std::string_view value) {
    return WriteString(key, value, Options{});
  }

  // The key exists and holds exactly this value (of this type).
  static bool Holds(std::string_view key, int value);
  static bool Holds(std::string_view key, std::string_view value);
};

}  // namespace tarn
