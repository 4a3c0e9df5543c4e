#pragma once

// The bytes of one chunk of the cloud snapshot: its records as TAB-separated lines,
// gzip-compressed once they reach 512 bytes (the format: docs/cloud-snapshot.md).
// Decoding is for outside input: every failure is a CloudSaveFormatException and
// inflating stops at MaxDecompressedBytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/cloud/snapshot/PreferenceCloudSyncRecord.h"

namespace tarn::authcloudsave {

class CloudSaveChunkCodec {
 public:
  static constexpr std::string_view RawEncoding = "raw1";
  static constexpr std::string_view GzipEncoding = "gz1";
  static constexpr std::size_t CompressThresholdBytes = 512;
  // A gz1 chunk never inflates beyond this (64 MiB): the saved game is at most 3 MiB,
  // and without a cap a small chunk could inflate to gigabytes.
  static constexpr std::size_t MaxDecompressedBytes = std::size_t{64} * 1024 * 1024;

  // The chunk data for `records`; `encoding` receives the encoding chosen. An empty
  // map gives no bytes and "raw1".
  static std::vector<std::uint8_t> Encode(const PreferenceCloudSyncRecords& records, std::string& encoding);
  // The records of chunk data. No data gives an empty map whatever the encoding; an
  // encoding other than "raw1" or "gz1" (empty included) fails.
  static PreferenceCloudSyncRecords Decode(std::span<const std::uint8_t> data, std::string_view encoding);
  // The bytes of the gzip stream (concatenated members read in turn).
  static std::vector<std::uint8_t> Decompress(std::span<const std::uint8_t> data);

  // `value` with TAB, LF and backslash escaped, appended to `text`.
  static void AppendEscaped(std::string& text, std::string_view value);
  // Adds the record of one line's four fields (later lines replace earlier ones).
  static void AddRecord(PreferenceCloudSyncRecords& records, std::array<std::string, 4>& fields);

 private:
  static std::vector<std::uint8_t> Compress(std::string_view text);
  static PreferenceCloudSyncRecords Parse(std::string_view text);
};

}  // namespace tarn::authcloudsave
