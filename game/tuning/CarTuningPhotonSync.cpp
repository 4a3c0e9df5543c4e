/*
 * Packs a tuning property into a compact binary record and reads it back, registered as a custom
 * network type. A record is the definition's index in the bag, four bytes high byte first, then
 * the value in the form that definition calls for. No id or type tag travels, so both ends need
 * bags with the same definitions in the same order. The codec is registered once and reads the bag
 * through a shared holder, so later Activate calls only swap the bag.
 */
#include "game/tuning/CarTuningPhotonSync.h"

#include <algorithm>
#include <array>
#include <bit>
#include <typeindex>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "game/network/RoomProtocol.h"
#include "platform/multiplayer/CustomTypes.h"

namespace tarn {

namespace {

// The registered codec outlives any one Activate call, so it reads the bag through
// a holder that Activate may repoint.
using BagHolder = std::shared_ptr<std::shared_ptr<const PropertyBag>>;

// The outer pointer is set from the start, so it can be dereferenced before any Activate; the
// inner one may be null.
struct SyncState {
  BagHolder bag = std::make_shared<std::shared_ptr<const PropertyBag>>();
};

// High byte first whatever the machine's own order: 258 becomes 00 00 01 02.
void PutU32(std::uint8_t* at, std::uint32_t v) {
  at[0] = static_cast<std::uint8_t>(v >> 24);
  at[1] = static_cast<std::uint8_t>(v >> 16);
  at[2] = static_cast<std::uint8_t>(v >> 8);
  at[3] = static_cast<std::uint8_t>(v);
}

std::uint32_t GetU32(const std::uint8_t* at) {
  return (static_cast<std::uint32_t>(at[0]) << 24) | (static_cast<std::uint32_t>(at[1]) << 16) |
         (static_cast<std::uint32_t>(at[2]) << 8) | static_cast<std::uint32_t>(at[3]);
}

// Sends the float's exact bits, so 1.0 travels as 3F 80 00 00 and returns unchanged.
void PutFloat(std::uint8_t* at, float v) { PutU32(at, std::bit_cast<std::uint32_t>(v)); }
float GetFloat(const std::uint8_t* at) { return std::bit_cast<float>(GetU32(at)); }

// Stands for a record that could not be read: the invalid id with an empty value.
PropertyValueData InvalidRecord() {
  return PropertyValueData(std::string(Property::ID_INVALID), std::monostate{});
}

}  // namespace

// Lengths count the index as well as the value; 0 means the kind has no record.
int CarTuningPhotonSync::RecordLengthFor(PropertyValueType type) {
  switch (type) {
    case PropertyValueType::Boolean:
      return BoolRecordLength;
    case PropertyValueType::Int:
    case PropertyValueType::Float:
      return IntFloatRecordLength;
    case PropertyValueType::Color:
      return ColorRecordLength;
    case PropertyValueType::None:
      break;
  }
  return 0;
}

void CarTuningPhotonSync::Activate(std::shared_ptr<const PropertyBag> bag) {
  SyncState& state = engine::Statics<SyncState>();
  *state.bag = std::move(bag);
  if (const auto* entry = platform::mp::CustomTypes::Find(RoomProtocol::TuningPropertyTypeCode)) {
    if (entry->type != std::type_index(typeid(PropertyValueData)))
      engine::Debug::LogError("[CarTuningPhotonSync] Custom type 68 is taken by " + entry->name);
    return;
  }
  // The lambdas copy the holder, not the bag, which keeps it alive and lets them see later swaps.
  BagHolder holder = state.bag;
  platform::mp::CustomTypes::Register<PropertyValueData>(
      RoomProtocol::TuningPropertyTypeCode, "PropertyValueData",
      [holder](const PropertyValueData& record) -> std::vector<std::uint8_t> {
        if (!*holder) return {};
        return SerializeCarVisualData(**holder, record);
      },
      [holder](std::span<const std::uint8_t> body) -> std::optional<PropertyValueData> {
        // Without a bag the index cannot be resolved, so the reader gets the invalid record
        // instead of an empty optional.
        if (!*holder) return InvalidRecord();
        return DeserializeCarVisualData(**holder, body);
      });
}

std::shared_ptr<const PropertyBag> CarTuningPhotonSync::ActiveBag() {
  return *engine::Statics<SyncState>().bag;
}

// Appends one record and returns its length. An unknown property or a value of the wrong kind
// returns 0 and leaves the stream untouched.
short CarTuningPhotonSync::SerializeCarVisualData(const PropertyBag& bag, std::vector<std::uint8_t>& stream,
                                                  const PropertyValueData& record) {
  const int index = bag.FindDefinitionIndex(record.propertyID);
  if (index < 0) return 0;
  const PropertyValueType type =
      bag.AvailableDefinitions()[static_cast<std::size_t>(index)]->TargetValueType();
  // Also guarantees that the std::get calls below find the kind they ask for and cannot throw.
  if (ValueTypeOf(record.value) != type) return 0;

  // Every byte of the record is written, so nothing of an earlier record can leak.
  std::array<std::uint8_t, MaxRecordLength> buffer{};
  // The value always starts at byte 4, right after the index.
  PutU32(buffer.data(), static_cast<std::uint32_t>(index));
  std::uint8_t* value = buffer.data() + 4;
  switch (type) {
    case PropertyValueType::Boolean:
      value[0] = std::get<bool>(record.value) ? 1 : 0;
      break;
    case PropertyValueType::Int:
      PutU32(value, static_cast<std::uint32_t>(std::get<std::int32_t>(record.value)));
      break;
    case PropertyValueType::Float:
      PutFloat(value, std::get<float>(record.value));
      break;
    case PropertyValueType::Color: {
      // Three floats fill bytes 4 to 15, so MaxRecordLength must be at least 16. Alpha is not
      // sent; the reader sets it to 1.
      const engine::Color& c = std::get<engine::Color>(record.value);
      PutFloat(value, c.r);
      PutFloat(value + 4, c.g);
      PutFloat(value + 8, c.b);
      break;
    }
    case PropertyValueType::None:
      return 0;
  }
  const int length = RecordLengthFor(type);
  stream.insert(stream.end(), buffer.begin(), buffer.begin() + length);
  return static_cast<short>(length);
}

std::vector<std::uint8_t> CarTuningPhotonSync::SerializeCarVisualData(const PropertyBag& bag,
                                                                      const PropertyValueData& record) {
  // The returned length is not needed here: a refused record shows as an empty vector.
  std::vector<std::uint8_t> bytes;
  SerializeCarVisualData(bag, bytes, record);
  return bytes;
}

std::optional<PropertyValueData> CarTuningPhotonSync::DeserializeCarVisualData(
    const PropertyBag& bag, std::span<const std::uint8_t> stream, std::size_t& offset, int length) {
  // The order matters: a negative length is caught before its cast, and the offset before the
  // subtraction, which could otherwise wrap. With 20 bytes, offset 16 and length 8, only 4 remain,
  // so the result is empty and the offset stays put.
  if (length < 0 || offset > stream.size() || static_cast<std::size_t>(length) > stream.size() - offset)
    return std::nullopt;
  const std::span<const std::uint8_t> record = stream.subspan(offset, static_cast<std::size_t>(length));
  // Advances by the full length even if the record then proves invalid, so the next one is read
  // from its own start.
  offset += record.size();
  return DeserializeCarVisualData(bag, record);
}

PropertyValueData CarTuningPhotonSync::DeserializeCarVisualData(const PropertyBag& bag,
                                                                std::span<const std::uint8_t> record) {
  // A zeroed buffer: a short record can never read bytes of an earlier one.
  std::array<std::uint8_t, MaxRecordLength> buffer{};
  // Bytes beyond the longest record are dropped.
  const std::size_t used = std::min(record.size(), buffer.size());
  std::copy_n(record.begin(), used, buffer.begin());
  // First check, before the kind is known; the exact length is tested once the definition is
  // found.
  if (used < static_cast<std::size_t>(BoolRecordLength)) return InvalidRecord();

  // Values from 0x80000000 up become negative here, and the lookup below has to turn them down.
  const auto index = static_cast<std::int32_t>(GetU32(buffer.data()));
  PropertyDefinitionPtr definition;
  if (!bag.TryGetPropertyDefinitionByIndex(index, definition) || !definition) return InvalidRecord();
  const PropertyValueType type = definition->TargetValueType();
  const int needed = RecordLengthFor(type);
  // A definition without a value kind keeps its id and gets an empty value, unlike an unreadable
  // record.
  if (needed == 0) return PropertyValueData(definition->ID(), std::monostate{});
  if (used < static_cast<std::size_t>(needed)) return InvalidRecord();

  const std::uint8_t* value = buffer.data() + 4;
  PropertyValue read;
  switch (type) {
    case PropertyValueType::Boolean:
      // Only 1 reads as true; any other byte is false.
      read = value[0] == 1;
      break;
    case PropertyValueType::Int:
      read = static_cast<std::int32_t>(GetU32(value));
      break;
    case PropertyValueType::Float:
      read = GetFloat(value);
      break;
    case PropertyValueType::Color:
      read = engine::Color(GetFloat(value), GetFloat(value + 4), GetFloat(value + 8), 1.0F);
      break;
    case PropertyValueType::None:
      break;
  }
  return PropertyValueData(definition->ID(), read);
}

}  // namespace tarn
