/*
 * Pins down the byte form of a car tuning record: a four-byte big-endian index into a property
 * bag, then the value in the kind that the indexed definition sets. The name itself is not sent,
 * so writer and reader agree only while their bags list the same definitions in the same order.
 * Most tests call the serializer directly on the fixture's bag; the last goes through Activate,
 * which sets the bag behind custom type 68, and then boxes, encodes, decodes and unboxes records.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "game/tuning/CarTuningPhotonSync.h"
#include "platform/multiplayer/Codec.h"
#include "platform/multiplayer/CustomTypes.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace mp = platform::mp;

// The test's own car bag: float, colour, bool, int at indexes 0..3.
class TuningWireTest : public test::AppFixture {
 protected:
  // The order here fixes the indexes that the byte literals below spell out: Camber 0, Body 1,
  // Spoiler 2, Rims 3. Reordering breaks those literals, and a fifth definition would make index 4
  // valid, which the "index past the bag" case needs to be out of range.
  TuningWireTest()
      : bag(std::make_shared<PropertyBag>(
            std::vector<PropertyDefinitionPtr>{std::make_shared<FloatPropertyDefinition>("Camber"),
                                               std::make_shared<ColorPropertyDefinition>("Body"),
                                               std::make_shared<BooleanPropertyDefinition>("Spoiler"),
                                               std::make_shared<IntPropertyDefinition>("Rims")})) {}

  Bytes Write(const PropertyValueData& record) const {
    return CarTuningPhotonSync::SerializeCarVisualData(*bag, record);
  }
  PropertyValueData Read(const Bytes& bytes) const {
    return CarTuningPhotonSync::DeserializeCarVisualData(*bag, bytes);
  }

  std::shared_ptr<PropertyBag> bag;
};

TEST_F(TuningWireTest, RecordsEncodeAsTheIndexThenTheBigEndianValue) {
  EXPECT_EQ(Write({"Rims", std::int32_t{7}}), (Bytes{0, 0, 0, 3, 0, 0, 0, 7}));
  // 1.0F is 0x3F800000 in IEEE 754 single precision, sent high byte first after the four zero
  // bytes of index 0.
  EXPECT_EQ(Write({"Camber", 1.0F}), (Bytes{0, 0, 0, 0, 0x3F, 0x80, 0, 0}));
  EXPECT_EQ(Write({"Spoiler", true}), (Bytes{0, 0, 0, 2, 1}));
  EXPECT_EQ(Write({"Spoiler", false}), (Bytes{0, 0, 0, 2, 0}));
  // Two's complement: -2 is 0xFFFFFFFE.
  EXPECT_EQ(Write({"Rims", std::int32_t{-2}}), (Bytes{0, 0, 0, 3, 0xFF, 0xFF, 0xFF, 0xFE}));
  // The colour's alpha stays home.
  EXPECT_EQ(Write({"Body", engine::Color(1.0F, 0.0F, 2.0F, 0.5F)}),
            (Bytes{0, 0, 0, 1, 0x3F, 0x80, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0}));

  // The stream overload appends and returns the number of bytes it added: 4 for the index and 1
  // for the bool, with the 0xAA already there left in front.
  Bytes stream{0xAA};
  EXPECT_EQ(CarTuningPhotonSync::SerializeCarVisualData(*bag, stream, {"Spoiler", true}), 5);
  EXPECT_EQ(stream, (Bytes{0xAA, 0, 0, 0, 2, 1}));
}

TEST_F(TuningWireTest, RecordsTheBagCannotNameOrWhoseValueIsOfAnotherKindWriteNothing) {
  Bytes stream;
  EXPECT_EQ(CarTuningPhotonSync::SerializeCarVisualData(*bag, stream, {"Exhaust", std::int32_t{1}}), 0);
  EXPECT_EQ(CarTuningPhotonSync::SerializeCarVisualData(*bag, stream, {"Rims", 1.0F}), 0);
  // An empty value is not taken as the int 0. As with the two calls above, not even the index is
  // written, so a refused record leaves no half-record in the stream.
  EXPECT_EQ(CarTuningPhotonSync::SerializeCarVisualData(*bag, stream, {"Rims", {}}), 0);
  EXPECT_TRUE(stream.empty());
}

TEST_F(TuningWireTest, RecordsReadBackThroughTheDefinitionTheIndexNames) {
  // -40000 does not fit in 16 bits, so a narrowed int would show up here.
  for (const PropertyValueData& record :
       {PropertyValueData("Rims", std::int32_t{-40000}), PropertyValueData("Camber", -0.125F),
        PropertyValueData("Spoiler", true), PropertyValueData("Spoiler", false)}) {
    SCOPED_TRACE(record.propertyID);
    EXPECT_EQ(Read(Write(record)), record);
  }
  // The colour stays out of the loop because it does not come back equal: alpha 0.5 is not sent,
  // and the reader fills in 1.
  const PropertyValueData colour = Read(Write({"Body", engine::Color(0.2F, 0.4F, 0.6F, 0.5F)}));
  EXPECT_EQ(colour, PropertyValueData("Body", engine::Color(0.2F, 0.4F, 0.6F, 1.0F)));
  EXPECT_EQ(std::get<engine::Color>(colour.value).a, 1.0F);
}

TEST_F(TuningWireTest, OddRecordsReadAsInvalidOrAsTheirValueAlone) {
  const PropertyValueData invalid("INVALID_PROPERTY", {});
  struct Case {
    const char* name;
    Bytes bytes;
    PropertyValueData expected;
  };
  // The index picks the kind and the length only has to suffice: "float in 16 bytes" is as long as
  // a colour record (4 + 12), yet index 0 makes it a float and the last eight bytes are ignored. A
  // bool byte of 2 reads as false, unlike a C++ conversion to bool. Index 0xFFFFFFFF is -1, so a
  // check against the bag's size alone would not do for a signed index.
  const std::vector<Case> cases = {
      {"empty", {}, invalid},
      {"index only", {0, 0, 0, 2}, invalid},
      {"short for a float", {0, 0, 0, 0, 0x3F}, invalid},
      {"short for a colour", {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, invalid},
      {"index past the bag", {0, 0, 0, 4, 1}, invalid},
      {"negative index", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1}, invalid},
      {"bool byte 2", {0, 0, 0, 2, 2}, {"Spoiler", false}},
      {"float in 16 bytes", {0, 0, 0, 0, 0x3F, 0x80, 0, 0, 9, 9, 9, 9, 9, 9, 9, 9}, {"Camber", 1.0F}},
      {"over-long int", {0, 0, 0, 3, 0, 0, 0, 7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {"Rims", std::int32_t{7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(c.bytes), c.expected);
  }
}

TEST_F(TuningWireTest, TheStreamReaderConsumesExactlyTheRecordsLength) {
  // A short bool record followed by a good int record.
  const Bytes stream{0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 7};
  std::size_t offset = 0;
  // Three bytes cannot hold an index, yet the call returns a record, the invalid one, and moves
  // the offset by the full length given.
  std::optional<PropertyValueData> first =
      CarTuningPhotonSync::DeserializeCarVisualData(*bag, stream, offset, 3);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->propertyID, "INVALID_PROPERTY");
  EXPECT_EQ(offset, 3U);
  // The int record starts at 4, not at 3 where the last read stopped; from 3 the index bytes would
  // be 2, 0, 0, 0.
  offset = 4;
  std::optional<PropertyValueData> second =
      CarTuningPhotonSync::DeserializeCarVisualData(*bag, stream, offset, 8);
  EXPECT_EQ(second, PropertyValueData("Rims", std::int32_t{7}));
  EXPECT_EQ(offset, 12U);

  // Refused: nothing consumed.
  for (int length : {-1, 1}) {
    SCOPED_TRACE(length);
    // The offset is at the end of the 12 bytes, so -1 fails as a negative length and 1 as running
    // past the end. Such lengths give an empty optional, not INVALID_PROPERTY.
    EXPECT_FALSE(CarTuningPhotonSync::DeserializeCarVisualData(*bag, stream, offset, length).has_value());
    EXPECT_EQ(offset, 12U);
  }
}

TEST_F(TuningWireTest, ActivateRegistersTheRecordAsCustomType68) {
  CarTuningPhotonSync::Activate(bag);
  EXPECT_EQ(CarTuningPhotonSync::ActiveBag(), bag);
  const mp::CustomTypes::Entry* entry = mp::CustomTypes::Find(68);
  ASSERT_NE(entry, nullptr);

  const mp::Value boxed = mp::CustomTypes::Box(PropertyValueData("Rims", std::int32_t{7}));
  // Boxing has already serialized the record: the custom value holds bytes, not the
  // PropertyValueData.
  const mp::CustomValue* custom = boxed.As<mp::CustomValue>();
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(custom->code, 68);
  EXPECT_EQ(custom->body, (Bytes{0, 0, 0, 3, 0, 0, 0, 7}));

  // Through the value codec and back, as a remote call's argument travels.
  const mp::DecodeResult decoded = mp::Decode(mp::Encode(boxed));
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(mp::CustomTypes::Unbox<PropertyValueData>(decoded.value),
            PropertyValueData("Rims", std::int32_t{7}));
  const mp::Value shortRecord(mp::CustomValue{68, {0, 0, 0}});
  EXPECT_EQ(mp::CustomTypes::Unbox<PropertyValueData>(shortRecord),
            PropertyValueData("INVALID_PROPERTY", {}));

  // In an argument list a short record is consumed whole: the record after it reads intact.
  const mp::DecodeResult arguments = mp::Decode(mp::Encode(
      mp::Value(mp::ObjectArray{shortRecord, mp::CustomTypes::Box(PropertyValueData("Spoiler", true))})));
  ASSERT_TRUE(arguments.ok());
  const mp::ObjectArray* records = arguments.value.As<mp::ObjectArray>();
  ASSERT_NE(records, nullptr);
  ASSERT_EQ(records->size(), 2U);
  EXPECT_EQ(mp::CustomTypes::Unbox<PropertyValueData>((*records)[0]),
            PropertyValueData("INVALID_PROPERTY", {}));
  EXPECT_EQ(mp::CustomTypes::Unbox<PropertyValueData>((*records)[1]), PropertyValueData("Spoiler", true));

  // A second activation repoints the codec at the new bag; the registration stays.
  auto reordered = std::make_shared<PropertyBag>(
      std::vector<PropertyDefinitionPtr>{std::make_shared<IntPropertyDefinition>("Rims")});
  CarTuningPhotonSync::Activate(reordered);
  EXPECT_EQ(mp::CustomTypes::Find(68), entry);
  // Rims was index 3 in the fixture's bag and is index 0 in this one, so the same record now
  // starts with four zeros.
  EXPECT_EQ(mp::CustomTypes::Box(PropertyValueData("Rims", std::int32_t{7})).As<mp::CustomValue>()->body,
            (Bytes{0, 0, 0, 0, 0, 0, 0, 7}));
}

}  // namespace
}  // namespace tarn
