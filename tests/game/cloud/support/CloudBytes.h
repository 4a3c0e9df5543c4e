/*
 * Builds the raw material of the cloud tests: byte vectors from hex or text and back again, gzip
 * streams to feed to a decoder, and sync records in one call. The helpers share no state and
 * return their results by value, so they can be combined in any order.
 */
#pragma once

#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "game/cloud/snapshot/PreferenceCloudSyncRecord.h"

namespace tarn::test {

// Bytes from hex digits; blanks between groups are skipped.
inline std::vector<std::uint8_t> FromHex(std::string_view hex) {
  std::vector<std::uint8_t> out;
  int high = -1;
  for (const char c : hex) {
    if (c == ' ') continue;
    // Digits sort before letters in ASCII, so one comparison separates them. Setting bit 0x20
    // folds upper case to lower: 'F' and 'f' both give 15.
    const int v = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    if (high < 0) {
      high = v;
    } else {
      // The high digit waits across blanks, so "7f" and "7 f" both give 7 * 16 + 15 = 127.
      out.push_back(static_cast<std::uint8_t>(high * 16 + v));
      high = -1;
    }
  }
  return out;
}

inline std::string ToHex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const std::uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

inline std::vector<std::uint8_t> BytesOf(std::string_view text) { return {text.begin(), text.end()}; }
inline std::string TextOf(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// One gzip member of `text`.
inline std::vector<std::uint8_t> GzipOfText(std::string_view text) {
  z_stream stream{};
  // 15 is the largest window; adding 16 makes zlib write a gzip header and trailer instead of its
  // own wrapper.
  if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  // The bound depends on the stream's settings, so it is asked for after the init. With that much
  // room a single Z_FINISH call can complete the member.
  std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(text.size())));
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(out.size() - stream.avail_out);
  deflateEnd(&stream);
  return out;
}

// One gzip member of `size` bytes of `fill`, built without holding the plain text.
inline std::vector<std::uint8_t> GzipOfRepeated(std::size_t size, char fill) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  std::vector<unsigned char> block(1 << 20, static_cast<unsigned char>(fill));
  std::vector<std::uint8_t> out;
  std::vector<unsigned char> buffer(1 << 16);
  std::size_t left = size;
  // The body runs at least once, so a size of 0 still gets its Z_FINISH call and yields a
  // complete, empty member.
  do {
    const std::size_t n = left < block.size() ? left : block.size();
    left -= n;
    stream.next_in = block.data();
    stream.avail_in = static_cast<uInt>(n);
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    // A completely filled buffer may mean zlib holds more output, so the same input step goes on
    // until some room is left over.
    do {
      stream.next_out = buffer.data();
      stream.avail_out = static_cast<uInt>(buffer.size());
      deflate(&stream, flush);
      out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - stream.avail_out));
    } while (stream.avail_out == 0);
  } while (left > 0);
  deflateEnd(&stream);
  return out;
}

inline authcloudsave::PreferenceCloudSyncRecord Rec(std::string key, std::string value,
                                                    authcloudsave::PreferenceCloudSyncValueType type,
                                                    std::int64_t modifiedAt) {
  return authcloudsave::PreferenceCloudSyncRecord{std::move(key), std::move(value), type, modifiedAt};
}

}  // namespace tarn::test
