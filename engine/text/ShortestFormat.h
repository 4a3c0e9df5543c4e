#pragma once

// ToStringShortest (engine/text/Format.h) written into a caller's buffer without the
// heap, for a number stored or sent in every frame.

#include <cstddef>
#include <span>

namespace tarn::engine {

// Characters a shortest text can take; a buffer this long always holds it.
inline constexpr std::size_t ShortestTextCapacity = 32;

// The number of characters written, or 0 when the text does not fit.
std::size_t ToStringShortestTo(std::span<char> out, double value);
std::size_t ToStringShortestTo(std::span<char> out, float value);

}  // namespace tarn::engine
