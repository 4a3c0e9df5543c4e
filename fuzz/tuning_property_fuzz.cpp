// The tuning record (custom type 68) from a peer: any length and bytes must read
// as a record of the bag, as "INVALID_PROPERTY", or be refused, consuming exactly
// the record's length and never reading past the input.
//
// Input: a big-endian 16-bit signed record length, then the stream it is read from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "game/tuning/CarTuningPhotonSync.h"

namespace {

using tarn::CarTuningPhotonSync;
using tarn::PropertyValueData;

void Check(const tarn::PropertyBag& bag, const PropertyValueData& record) {
  if (record.propertyID == tarn::Property::ID_INVALID) {
    if (record.value.index() != 0) std::abort();
    return;
  }
  const int index = bag.FindDefinitionIndex(record.propertyID);
  if (index < 0) std::abort();
  const auto type = bag.AvailableDefinitions()[static_cast<std::size_t>(index)]->TargetValueType();
  if (tarn::ValueTypeOf(record.value) != type) std::abort();
  // Whatever was read writes back as a record of its definition's full length.
  if (CarTuningPhotonSync::SerializeCarVisualData(bag, record).size() !=
      static_cast<std::size_t>(CarTuningPhotonSync::RecordLengthFor(type)))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tarn::PropertyBag bag({std::make_shared<tarn::FloatPropertyDefinition>("Camber"),
                               std::make_shared<tarn::ColorPropertyDefinition>("Body"),
                               std::make_shared<tarn::BooleanPropertyDefinition>("Spoiler"),
                               std::make_shared<tarn::IntPropertyDefinition>("Rims")});
  if (size < 2) return 0;
  const auto length = static_cast<std::int16_t>((data[0] << 8) | data[1]);
  // A copy of exactly the stream, so reading past it is caught by the sanitizer.
  const std::vector<std::uint8_t> stream(data + 2, data + size);

  std::size_t offset = 0;
  const auto record = CarTuningPhotonSync::DeserializeCarVisualData(bag, std::span(stream), offset, length);
  const bool fits = length >= 0 && static_cast<std::size_t>(length) <= stream.size();
  if (record.has_value() != fits) std::abort();
  if (offset != (fits ? static_cast<std::size_t>(length) : 0U)) std::abort();
  if (record) Check(bag, *record);

  Check(bag, CarTuningPhotonSync::DeserializeCarVisualData(bag, std::span(stream)));
  return 0;
}
