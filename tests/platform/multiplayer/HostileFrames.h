#pragma once

// Frames that cost a careless decoder dearly, shared by the hostile-peer tests.

#include <cstdint>

#include "platform/multiplayer/Codec.h"
#include "platform/multiplayer/Protocol.h"

namespace tarn::platform::mp::test {

// A RaiseEvent of `entries` tables, each keyed by a table of `keysPerKey` ints: as a
// table key compares without regard to order, checking such keys for repeats pair
// by pair costs the square of both counts.
inline ByteArray TablesKeyedByTables(std::uint32_t entries, std::uint32_t keysPerKey) {
  Writer w;
  w.PutU8(static_cast<std::uint8_t>(Op::RaiseEvent));
  w.PutU8(static_cast<std::uint8_t>(Tag::Hashtable));
  w.PutU32(2);
  w.WriteByte(static_cast<std::uint8_t>(Param::Code));
  w.WriteByte(7);
  w.WriteByte(static_cast<std::uint8_t>(Param::Content));
  w.PutU8(static_cast<std::uint8_t>(Tag::Hashtable));
  w.PutU32(entries);
  for (std::uint32_t e = 0; e < entries; ++e) {
    w.PutU8(static_cast<std::uint8_t>(Tag::Hashtable));
    w.PutU32(keysPerKey);
    for (std::uint32_t k = 0; k < keysPerKey; ++k) {
      w.WriteInt32(static_cast<std::int32_t>(k));
      w.WriteInt32(static_cast<std::int32_t>(e));
    }
    w.WriteNull();
  }
  return w.Take();
}

}  // namespace tarn::platform::mp::test
