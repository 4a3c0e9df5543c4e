/*
 * Tests how C++ types registered under a one-byte code are boxed into CustomValue and read back. A
 * small Grid type with its own write and read functions serves as the sample, and registration has
 * to come before boxing or unboxing it. The registry belongs to the application whose Scope is
 * current, so the fixture gives each test a fresh application and enters it.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Application.h"
#include "platform/multiplayer/Codec.h"
#include "platform/multiplayer/CustomTypes.h"

namespace tarn::platform::mp {
namespace {

struct Grid {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const Grid&) const = default;
};

// The casts to unsigned keep the two's complement bits, so -1 is written as four 0xFF bytes and
// ReadGrid turns it back into -1.
ByteArray WriteGrid(const Grid& g) {
  Writer w;
  w.PutU32(static_cast<std::uint32_t>(g.x));
  w.PutU32(static_cast<std::uint32_t>(g.y));
  return w.Take();
}

std::optional<Grid> ReadGrid(std::span<const std::uint8_t> body) {
  // Requiring exactly 8 bytes refuses both short and long bodies, and it means that the two takes
  // below can't run out, which is why their results are ignored.
  if (body.size() != 8) return std::nullopt;
  Reader r(body);
  std::uint32_t x = 0, y = 0;
  r.TakeU32(x);
  r.TakeU32(y);
  return Grid{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
}

constexpr std::uint8_t kGridCode = 71;

class CustomTypesTest : public ::testing::Test {
 protected:
  CustomTypesTest() : scope_(app_) {}
  // A failed ASSERT here returns from this helper, not from the test that called it.
  void RegisterGrid() { ASSERT_TRUE(CustomTypes::Register<Grid>(kGridCode, "Grid", WriteGrid, ReadGrid)); }

  engine::Application app_;
  // Must stay declared after app_: members are built in order and destroyed in reverse, so the
  // scope ends before its application does.
  engine::Application::Scope scope_;
};

TEST_F(CustomTypesTest, BoxedObjectTravelsAndUnboxes) {
  RegisterGrid();
  const Value boxed = CustomTypes::Box(kGridCode, Grid{3, -1});
  ASSERT_TRUE(boxed.Is<CustomValue>());
  EXPECT_EQ(*boxed.As<CustomValue>(), (CustomValue{kGridCode, {0, 0, 0, 3, 0xFF, 0xFF, 0xFF, 0xFF}}));
  EXPECT_EQ(CustomTypes::Box(Grid{3, -1}), boxed);  // by the type's registered code

  // Inside a container, through the wire.
  const DecodeResult decoded = Decode(Encode(ObjectArray{Value("cell"), boxed}));
  ASSERT_TRUE(decoded.ok());
  const Value& item = (*decoded.value.As<ObjectArray>())[1];
  EXPECT_EQ(CustomTypes::Unbox<Grid>(item), (Grid{3, -1}));
  // UnboxAny is given no type. It goes by the code in the value, and the std::any then holds a
  // Grid.
  const std::optional<std::any> any = CustomTypes::UnboxAny(item);
  ASSERT_TRUE(any);
  EXPECT_EQ(std::any_cast<Grid>(*any), (Grid{3, -1}));
}

// Code and type must each be unused: a second type can't take Grid's code, and Grid can't be
// registered again under another code. A refused attempt leaves the first entry, including its
// name, untouched.
TEST_F(CustomTypesTest, RegistrationIsFirstComeForCodeAndType) {
  RegisterGrid();
  EXPECT_FALSE(CustomTypes::Register<std::string>(
      kGridCode, "Other", [](const std::string& s) { return ByteArray(s.begin(), s.end()); },
      [](std::span<const std::uint8_t> b) {
        return std::optional<std::string>(std::string(b.begin(), b.end()));
      }));
  EXPECT_FALSE(CustomTypes::Register<Grid>(kGridCode + 1, "Grid again", WriteGrid, ReadGrid));
  ASSERT_NE(CustomTypes::Find(kGridCode), nullptr);
  EXPECT_EQ(CustomTypes::Find(kGridCode)->name, "Grid");
  EXPECT_FALSE(CustomTypes::IsRegistered(kGridCode + 1));
  CustomTypes::Clear();
  EXPECT_FALSE(CustomTypes::IsRegistered(kGridCode));
}

TEST_F(CustomTypesTest, ReadingFailsCleanly) {
  RegisterGrid();
  const struct {
    const char* what;
    Value value;
  } cases[] = {
      {"not a custom value", Value(std::int32_t{3})},
      {"null", Value()},
      {"unregistered code", Value(CustomValue{99, {0, 0, 0, 1, 0, 0, 0, 2}})},
      {"body too short", Value(CustomValue{kGridCode, {0, 0, 0, 1}})},
      {"body too long", Value(CustomValue{kGridCode, ByteArray(9, 0)})},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(CustomTypes::Unbox<Grid>(c.value)) << c.what;
    EXPECT_FALSE(CustomTypes::UnboxAny(c.value)) << c.what;
  }
  // Registered, but for another type than asked.
  EXPECT_FALSE(CustomTypes::Unbox<std::string>(CustomTypes::Box(Grid{1, 2})));
}

// Decoding does not need the code to be registered. The wire is the tag, code 99, a count of 3 and
// the body, and the body is kept as raw bytes.
TEST_F(CustomTypesTest, UnregisteredCodeFromAPeerIsKeptAsItCame) {
  const ByteArray wire = {0x0D, 99, 0, 0, 0, 3, 7, 8, 9};
  const DecodeResult decoded = Decode(wire);
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(*decoded.value.As<CustomValue>(), (CustomValue{99, {7, 8, 9}}));
  EXPECT_EQ(Encode(decoded.value), wire);  // forwarded untouched
}

TEST_F(CustomTypesTest, BoxingRefusesWhatIsNotRegistered) {
  EXPECT_THROW(CustomTypes::Box(kGridCode, Grid{}), std::invalid_argument);
  EXPECT_THROW(CustomTypes::Box(Grid{}), std::invalid_argument);
  RegisterGrid();
  // The code is registered now, but for Grid, so a string can't be boxed under it.
  EXPECT_THROW(CustomTypes::Box(kGridCode, std::string("not a grid")), std::invalid_argument);
}

TEST_F(CustomTypesTest, EachApplicationHasItsOwnRegistry) {
  RegisterGrid();
  engine::Application other;
  {
    engine::Application::Scope inOther(other);
    EXPECT_FALSE(CustomTypes::IsRegistered(kGridCode));
    // ReadGrid would accept these eight zero bytes, so the empty result comes from the other
    // application's registry having no such code.
    EXPECT_FALSE(CustomTypes::Unbox<Grid>(Value(CustomValue{kGridCode, ByteArray(8, 0)})));
  }
  // Leaving the inner scope makes the first application current again, with its registration
  // intact.
  EXPECT_TRUE(CustomTypes::IsRegistered(kGridCode));
}

}  // namespace
}  // namespace tarn::platform::mp
