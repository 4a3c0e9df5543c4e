/*
 * Carries a car input over the view stream as one byte. WriteInput encodes and sends, ReadInput
 * receives and decodes, so both ends must handle the inputs in the same order.
 */
#include "game/network/PhotonStreamExtensions.h"

#include <algorithm>
#include <cmath>

#include "platform/multiplayer/ViewStream.h"

namespace tarn {

std::uint8_t PhotonStreamExtensions::EncodeInput(float value) {
  // NaN is replaced first because std::clamp would let it through, and casting it to a byte is
  // undefined.
  const float input = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
  return static_cast<std::uint8_t>((input + 1.0f) * 100.0f);
}

float PhotonStreamExtensions::DecodeInput(std::uint8_t byte) {
  return static_cast<float>(byte) / 100.0f - 1.0f;
}

void PhotonStreamExtensions::WriteInput(platform::mp::ViewStream& stream, float value) {
  stream.SendNext(platform::mp::Value(EncodeInput(value)));
}

std::optional<float> PhotonStreamExtensions::ReadInput(platform::mp::ViewStream& stream) {
  const std::optional<std::uint8_t> byte = stream.ReceiveNext<std::uint8_t>();
  if (!byte) return std::nullopt;
  return DecodeInput(*byte);
}

}  // namespace tarn
