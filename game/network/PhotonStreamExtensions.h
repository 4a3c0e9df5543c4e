#pragma once

// The car state stream's byte-coded inputs: a value in 0..1 travels as one byte,
// (value + 1) x 100 truncated (0 is 100, 0.5 is 150, 1 is 200), and reads back as
// byte / 100 - 1.

#include <cstdint>
#include <optional>

namespace tarn::platform::mp {
class ViewStream;
}

namespace tarn {

class PhotonStreamExtensions {
 public:
  // The byte of an input; out-of-range and non-finite inputs are taken as the
  // nearest end of 0..1 first, so the byte is always one the reader accepts.
  static std::uint8_t EncodeInput(float value);
  static float DecodeInput(std::uint8_t byte);

  static void WriteInput(platform::mp::ViewStream& stream, float value);
  // The next value as an input; empty when it is no byte (it is consumed either way).
  static std::optional<float> ReadInput(platform::mp::ViewStream& stream);
};

}  // namespace tarn
