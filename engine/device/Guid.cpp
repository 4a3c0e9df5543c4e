/*
 * Builds ids from 16 bytes drawn either from the application's seeded generator or from the
 * operating system; both paths end in one formatter, which stamps the version and variant bits.
 * The seeded generator is made on first use and kept in the application's state, so an id depends
 * on how many were drawn before it.
 */
#include "engine/device/Guid.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <optional>
#include <random>

#include "engine/core/Application.h"
#include "engine/device/Random.h"

namespace tarn::engine {

namespace {

struct GuidStatics {
  std::optional<SystemRandom> generator;
};

SystemRandom& Generator() {
  Application& app = Application::Require();
  auto& g = app.State<GuidStatics>();
  // A stream apart from Random's and SystemRandom's, so drawing ids never shifts them.
  if (!g.generator) g.generator = SystemRandom::FromState(0x6A09E667F3BCC908ULL ^ app.options().seed);
  return *g.generator;
}

using GuidBytes = std::array<std::uint8_t, 16>;

std::string Format(GuidBytes bytes) {
  // The upper four bits become 4 and the lower four stay: 0xAB turns into 0x4B, so the 13th digit
  // is always '4'.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0FU) | 0x40U);  // version 4
  // The top two bits become binary 10: 0xFF turns into 0xBF, so the 17th digit is 8, 9, a or b.
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3FU) | 0x80U);  // RFC 4122 variant
  constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(32);
  for (std::uint8_t b : bytes) {
    text.push_back(kHex[b >> 4U]);
    text.push_back(kHex[b & 0xFU]);
  }
  return text;
}

// The kernel's generator; std::random_device (the same source on Linux) only when
// getrandom is unavailable.
GuidBytes OsRandomBytes() {
  GuidBytes bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // A short read resumes at the first unfilled byte, and a call interrupted by a signal is
    // retried.
    const ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n > 0) {
      filled += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      break;
    }
  }
  if (filled == bytes.size()) return bytes;
  std::random_device device;
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    const std::uint32_t word = device();
    for (std::size_t b = 0; b < 4; ++b) bytes[i + b] = static_cast<std::uint8_t>(word >> (8 * b));
  }
  return bytes;
}

}  // namespace

std::string Guid::NewGuid() {
  SystemRandom& random = Generator();
  GuidBytes bytes{};
  for (std::size_t half = 0; half < 2; ++half) {
    std::uint64_t word = random.NextUInt64();
    // Takes the low byte first by shifting, so the text does not depend on the machine's byte
    // order.
    for (std::size_t i = 0; i < 8; ++i, word >>= 8U) bytes[half * 8 + i] = static_cast<std::uint8_t>(word);
  }
  return Format(bytes);
}

std::string Guid::NewUniqueGuid() { return Format(OsRandomBytes()); }

// The seed becomes the raw state, without the constant Generator mixes in, so passing the
// application seed starts a different sequence from the default one.
void Guid::InitState(std::uint64_t seed) { Statics<GuidStatics>().generator = SystemRandom::FromState(seed); }

bool Guid::IsWellFormed(std::string_view text) {
  if (text.size() != 32) return false;
  for (char c : text) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

}  // namespace tarn::engine
