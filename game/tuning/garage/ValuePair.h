#pragma once

#include "engine/json/Fields.h"

namespace tarn {

// Two values of two types, serialised as "first" and "second". The camera points use
// (use this value, value).
template <class TFirst, class TSecond>
struct ValuePair {
  TFirst first{};
  TSecond second{};
  TARN_FIELDS(first, second)

  bool operator==(const ValuePair&) const = default;
};

}  // namespace tarn
