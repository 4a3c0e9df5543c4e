// The value decoder reads whatever a peer sends: any bytes must either decode or
// be refused, and what decodes must re-encode to exactly the same bytes and
// decode again to the same value. Decoding never takes more from the heap than
// kDecodedBytesPerInputByte times the input's size (counted at the allocator).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <span>

#include "platform/multiplayer/Codec.h"

using namespace tarn::platform::mp;

namespace {
bool gCounting = false;
std::size_t gBytes = 0;

void* Allocate(std::size_t size) {
  if (gCounting) gBytes += size;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (gCounting) gBytes += size;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);

  // Read as a record of consecutive values, as a view's stream is.
  Reader reader(input);
  while (!reader.AtEnd() && reader.Next().ok()) {
  }
  if (reader.offset() > size) std::abort();

  gBytes = 0;
  gCounting = true;
  const DecodeResult first = Decode(input);
  gCounting = false;
  if (gBytes > size * kDecodedBytesPerInputByte) std::abort();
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
