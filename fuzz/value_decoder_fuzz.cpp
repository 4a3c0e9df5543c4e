// The value decoder reads whatever a peer sends: any bytes must either decode or
// be refused, and what decodes must re-encode to exactly the same bytes and
// decode again to the same value.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/multiplayer/Codec.h"

using namespace tarn::platform::mp;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);

  // Read as a record of consecutive values, as a view's stream is.
  Reader reader(input);
  while (!reader.AtEnd() && reader.Next().ok()) {
  }
  if (reader.offset() > size) std::abort();

  const DecodeResult first = Decode(input);
  if (!first.ok()) {
    if (!first.value.IsNull() || first.error.offset > size) std::abort();
    return 0;
  }
  const ByteArray again = Encode(first.value);
  if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
  const DecodeResult second = Decode(again);
  if (!second.ok()) std::abort();
  // Compared as bytes too: a NaN is never equal to itself as a value.
  if (Encode(second.value) != again) std::abort();
  if (reader.failed()) std::abort();  // one whole value is also a valid record
  return 0;
}
