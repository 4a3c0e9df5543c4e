#pragma once

// The bytes of one chunk of the cloud snapshot: its records as TAB-separated lines,
// gzip-compressed once they reach 512 bytes (the format: docs/cloud-snapshot.md).
// Decoding is for outside input: every failure is a CloudSaveFormatException. It
// inflates and parses in small pieces, so memory follows what is kept, not what the
// data claims: every chunk of one cloud copy draws on one budget, and a value above
// MaxValueBytes, or nested deeper than MaxValueDepth, is left out with one warning
// per key and run while the rest of the chunk reads.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/cloud/snapshot/PreferenceCloudSyncRecord.h"

namespace tarn::authcloudsave {

// What one cloud copy may decode into, over all its chunks.
class CloudSaveDecodeBudget {
 public:
  // `refusal` is the failure's message.
  CloudSaveDecodeBudget(std::size_t limit, std::string refusal)
      : limit_(limit), refusal_(std::move(refusal)) {}
  // Throws CloudSaveFormatException once the copy would pass its limit.
  void Charge(std::size_t bytes);
  std::size_t Used() const { return used_; }
  std::size_t Limit() const { return limit_; }

 private:
  std::size_t limit_;
  std::string refusal_;
  std::size_t used_ = 0;
};

class CloudSaveChunkCodec {
 public:
  static constexpr std::string_view RawEncoding = "raw1";
  static constexpr std::string_view GzipEncoding = "gz1";
  static constexpr std::size_t CompressThresholdBytes = 512;
  // A whole copy never decodes beyond this (64 MiB of text, records counted with
  // their overhead): the saved game is at most 3 MiB, and without a cap a small chunk
  // could inflate to gigabytes. A chunk decoded on its own has the same limit.
  static constexpr std::size_t MaxDecompressedBytes = std::size_t{64} * 1024 * 1024;
  // What one decoded record costs the budget beyond its text.
  static constexpr std::size_t RecordOverheadBytes = 96;
  // No value the game writes comes near 1 MiB; a bigger one would only fill the store.
  static constexpr std::size_t MaxValueBytes = std::size_t{1} * 1024 * 1024;
  // The nesting of arrays and objects the game's JSON readers accept.
  static constexpr std::size_t MaxValueDepth = 64;

  // The chunk data for `records`; `encoding` receives the encoding chosen. An empty
  // map gives no bytes and "raw1".
  static std::vector<std::uint8_t> Encode(const PreferenceCloudSyncRecords& records, std::string& encoding);
  // The records of chunk data. No data gives an empty map whatever the encoding; an
  // encoding other than "raw1" or "gz1" (empty included) fails.
  // `budget` is the copy's; none gives the chunk a budget of its own.
  static PreferenceCloudSyncRecords Decode(std::span<const std::uint8_t> data, std::string_view encoding,
                                           CloudSaveDecodeBudget* budget = nullptr);
  // The bytes of the gzip stream (concatenated members read in turn), at most
  // MaxDecompressedBytes.
  static std::vector<std::uint8_t> Decompress(std::span<const std::uint8_t> data);
  // Whether `value` is a JSON array or object with more than `limit` of them nested;
  // strings are skipped, nothing is allocated.
  static bool NestsDeeperThan(std::string_view value, std::size_t limit);

  // `value` with TAB, LF and backslash escaped, appended to `text`.
  static void AppendEscaped(std::string& text, std::string_view value);
  // Adds the record of one line's four fields (later lines replace earlier ones).
  static void AddRecord(PreferenceCloudSyncRecords& records, std::array<std::string, 4>& fields);

 private:
  class Parser;
  static std::vector<std::uint8_t> Compress(std::string_view text);
  // Feeds the inflated text to `sink` piece by piece.
  template <class Sink>
  static void Inflate(std::span<const std::uint8_t> data, Sink&& sink);
};

}  // namespace tarn::authcloudsave
