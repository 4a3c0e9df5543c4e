#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "game/tuning/properties/PropertyBag.h"

namespace tarn {

// The network form of a tuning record (custom type 68): the index of the
// property's definition in the car bag, then its value, big-endian.
//
//   offset 0, 4 bytes   signed index into the bag's definition list
//   offset 4, 4 bytes   float or int          (record of 8 bytes)
//   offset 4, 12 bytes  colour r, g, b        (record of 16 bytes; alpha is not sent)
//   offset 4, 1 byte    bool, 1 or 0          (record of 5 bytes)
//
// The value's kind is not on the wire: both ends take it from the definition the
// index names, so both bags must list the same definitions in the same order.
class CarTuningPhotonSync {
 public:
  CarTuningPhotonSync() = delete;

  static constexpr int BoolRecordLength = 5;
  static constexpr int IntFloatRecordLength = 8;
  static constexpr int ColorRecordLength = 16;
  static constexpr int MaxRecordLength = 16;

  // Registers PropertyValueData under code 68 with the current application's custom
  // types, indexing against `bag` (the default car bag). Activating again only
  // replaces the bag.
  static void Activate(std::shared_ptr<const PropertyBag> bag);
  // The bag the registered codec indexes against; null before Activate.
  static std::shared_ptr<const PropertyBag> ActiveBag();

  // Appends the record and returns the bytes written: 0 when the bag has no
  // definition with the record's id or the value is not of the definition's kind.
  static short SerializeCarVisualData(const PropertyBag& bag, std::vector<std::uint8_t>& stream,
                                      const PropertyValueData& record);
  static std::vector<std::uint8_t> SerializeCarVisualData(const PropertyBag& bag,
                                                          const PropertyValueData& record);

  // Reads one record of `length` bytes at `offset` and advances `offset` by exactly
  // `length`, whatever the record holds. A negative length, or one running past the
  // stream, is refused: nothing is consumed and nothing returned. A record shorter
  // than its definition's value needs (under 5 bytes at all) or whose index is
  // outside the bag reads as "INVALID_PROPERTY" with no value; bytes beyond the
  // value are ignored.
  static std::optional<PropertyValueData> DeserializeCarVisualData(const PropertyBag& bag,
                                                                   std::span<const std::uint8_t> stream,
                                                                   std::size_t& offset, int length);
  // One whole record (a custom value's body).
  static PropertyValueData DeserializeCarVisualData(const PropertyBag& bag,
                                                    std::span<const std::uint8_t> record);

  // The record length a definition's value type needs; 0 for a kind with no form.
  static int RecordLengthFor(PropertyValueType type);
};

}  // namespace tarn
