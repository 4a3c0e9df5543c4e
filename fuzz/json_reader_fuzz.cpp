// Arbitrary text read into a rich record: it either throws JsonException or reads, and
// what it read writes to text that reads back to the same text, compact or pretty.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/JsonUtility.h"

namespace {

using tarn::engine::JsonException;
using tarn::engine::JsonUtility;

// The values have a gap and a negative entry, so an enumerator cannot be treated as an index from
// 0.
enum class Surface : std::int16_t { Asphalt = 0, Gravel = 3, Ice = -2 };

struct Wheel {
  float radius = 0.35f;
  double grip = 1.0;
  Surface surface = Surface::Asphalt;
  std::array<float, 2> slip{};
  TARN_FIELDS(radius, grip, surface, slip)
};

// Serialised as two lists, kept at run time as a map: the hooks must agree.
struct Table {
  std::vector<std::string> keys;
  std::vector<int> values;
  std::map<std::string, int> lookup;
  TARN_FIELDS(keys, values)
  void OnBeforeSerialize() {
    // Drops whatever lists were last read, so the written pair comes from the map alone, in key
    // order and with equal lengths.
    keys.clear();
    values.clear();
    for (const auto& [k, v] : lookup) {
      keys.push_back(k);
      values.push_back(v);
    }
  }
  void OnAfterDeserialize() {
    lookup.clear();
    // Stops at the shorter list, and a repeated key keeps its last value: keys a, a with values 1,
    // 2, 3 become {a: 2}, written back as one key and one value.
    for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i) lookup[keys[i]] = values[i];
  }
};

struct Car {
  bool enabled = true;
  std::int8_t i8 = 0;
  std::uint8_t u8 = 0;
  std::int16_t i16 = 0;
  std::uint32_t u32 = 0;
  std::int64_t i64 = 0;
  std::uint64_t u64 = 0;
  int gear = 1;
  float mass = 1200;
  double odometer = 0;
  std::string name = "car";
  Surface surface = Surface::Gravel;
  Wheel front;
  std::vector<Wheel> wheels;
  std::vector<int> ints;
  std::vector<bool> flags;
  std::vector<std::string> tags;
  std::vector<std::vector<double>> curves;
  std::array<std::uint16_t, 3> rpm{};
  glm::vec2 v2{};
  glm::vec3 v3{};
  glm::vec4 v4{};
  glm::quat q{1, 0, 0, 0};
  // Tables sit both as a direct field and inside a list, so the hooks are needed at either depth.
  Table table;
  std::vector<Table> tables;
  TARN_FIELDS(enabled, i8, u8, i16, u32, i64, u64, gear, mass, odometer, name, surface, front, wheels, ints,
              flags, tags, curves, rpm, v2, v3, v4, q, table, tables)
};

[[noreturn]] void Fail(const char* what, const std::string& a, const std::string& b = {}) {
  std::fprintf(stderr, "json_reader_fuzz: %s\n%s\n%s\n", what, a.c_str(), b.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Car car;
  try {
    car = JsonUtility::FromJson<Car>(text);
  } catch (const JsonException&) {
    // Only JsonException counts as a refusal; another exception type escapes and ends the run.
    return 0;
  }
  // The first written text is the reference, not the input, because reading may normalise, as
  // Table does with duplicate keys.
  const std::string first = JsonUtility::ToJson(car);
  std::string second;
  try {
    second = JsonUtility::ToJson(JsonUtility::FromJson<Car>(first));
  } catch (const JsonException& e) {
    Fail("written text does not read", first, e.what());
  }
  if (second != first) Fail("text changed on the second round", first, second);
  const std::string pretty = JsonUtility::ToJson(car, true);
  // Pretty text is read, then written compactly, so layout cannot cause a mismatch. No catch
  // surrounds this read: a JsonException here ends the run too.
  if (JsonUtility::ToJson(JsonUtility::FromJson<Car>(pretty)) != first)
    Fail("pretty text reads differently", pretty);
  return 0;
}
