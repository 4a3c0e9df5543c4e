// What decoding a peer's frame takes from the heap, counted at the allocator: never
// more than kDecodedBytesPerInputByte times the frame's size, whatever its shape.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/multiplayer/Codec.h"

namespace {

// Counted only on the thread that asked, only while it asks.
thread_local bool tCounting = false;
// A running sum of the sizes asked for while counting. Frees take nothing off it, so a test sees
// everything a decode ever took, buffers outgrown along the way included, and not just its peak.
thread_local std::size_t tBytes = 0;

// A request for zero bytes becomes one, because malloc(0) may return null and that would be thrown
// here as bad_alloc.
void* Allocate(std::size_t size) {
  if (tCounting) tBytes += size;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

// These replace the global operators for the whole test program. Memory comes from malloc in each
// form of new, so each form of delete has to hand it back with free.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// Has its own copy of the counting because failure must come back as null here, where Allocate
// would throw.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (tCounting) tBytes += size;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace tarn::platform::mp {
namespace {

// What decoding `input` allocates, in bytes.
std::size_t DecodedBytes(const ByteArray& input, bool* ok) {
  tBytes = 0;
  tCounting = true;
  {
    // Lives in an inner block so that its destructor runs after counting has stopped and before
    // the total is returned.
    const DecodeResult result = Decode(input);
    *ok = result.ok();
    tCounting = false;
  }
  return tBytes;
}

ByteArray Header(Tag tag, std::uint32_t count) {
  Writer w;
  w.PutU8(static_cast<std::uint8_t>(tag));
  w.PutU32(count);
  return ByteArray(w.bytes().begin(), w.bytes().end());
}

TEST(DecodedMemory, NoShapeOfFrameTakesMoreThanTheStatedMultipleOfItsSize) {
  struct Case {
    const char* name;
    ByteArray input;
    bool decodes;
  };
  std::vector<Case> cases;
  {
    ByteArray nulls = Header(Tag::ObjectArray, 60000);
    nulls.resize(nulls.size() + 60000, 0x00);
    cases.push_back({"an array of nulls, the densest values", nulls, true});
  }
  {
    Hashtable table;
    // A byte holds only 256 distinct keys. From 256 on the keys are 32-bit integers, since a cast
    // to a byte would wrap 256 back to key 0.
    for (int i = 0; i < 256; ++i) table.Set(Value(static_cast<std::uint8_t>(i)), Value());
    for (int i = 256; i < static_cast<int>(MaxTableEntries); ++i)
      table.Set(Value(static_cast<std::int32_t>(i)), Value());
    // Encoding allocates as well, but outside the window that DecodedBytes counts.
    cases.push_back({"the largest table of the smallest entries", Encode(Value(table)), true});
  }
  {
    ObjectArray strings(5000, Value(std::string(16, 's')));
    cases.push_back({"strings just past their inline buffer", Encode(Value(strings)), true});
  }
  {
    ObjectArray tables;
    for (int t = 0; t < 200; ++t) {
      Hashtable table;
      for (int i = 0; i < 17; ++i) table.Set(Value(static_cast<std::uint8_t>(i)), Value());
      tables.emplace_back(std::move(table));
    }
    cases.push_back({"many tables just past the scanned size", Encode(Value(tables)), true});
  }
  {
    // Each level claims as many items as the bytes left could hold.
    ByteArray nested;
    // Each header is the first item of the array before it. The innermost array uses up the 4096
    // trailing bytes, which leaves the outer ones short of the items they claim.
    for (int level = 0; level < MaxDepth; ++level) {
      const ByteArray header = Header(Tag::ObjectArray, 4096);
      nested.insert(nested.end(), header.begin(), header.end());
    }
    nested.resize(nested.size() + 4096, 0x00);
    cases.push_back({"nested claims", nested, false});
  }
  {
    ByteArray claim = Header(Tag::Hashtable, MaxTableEntries);
    // Two bytes for each claimed entry, so the claim is large while the data behind it gives out.
    claim.resize(claim.size() + std::size_t{2} * MaxTableEntries, 0x01);
    cases.push_back({"a table that claims its entries and breaks off", claim, false});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool ok = false;
    const std::size_t bytes = DecodedBytes(c.input, &ok);
    EXPECT_EQ(ok, c.decodes);
    // The bound holds for refused input too: a frame that fails to decode must not have cost more
    // on the way.
    EXPECT_LE(bytes, c.input.size() * kDecodedBytesPerInputByte)
        << bytes << " bytes for " << c.input.size() << " input bytes";
  }
}

}  // namespace
}  // namespace tarn::platform::mp
