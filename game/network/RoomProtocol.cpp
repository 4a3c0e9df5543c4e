/*
 * Turns game state into the values sent through the room service and checks what comes back.
 * Numbers from peers pass through ToInt32 and ToFloat, which mark an unusable value with nullopt
 * or NaN, and ReadTrafficState builds on them to drop single bad records. The finish order is a
 * read, an append and a conditional write: AppendFinishOrder pairs the new JSON with the value it
 * was based on, and TryAppendFinishOrder sends both. No state is kept here between calls.
 */
#include "game/network/RoomProtocol.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/multiplayer/Client.h"

namespace tarn::RoomProtocol {

namespace mp = platform::mp;

namespace {

// JSON text holds only valid UTF-8: a nickname cut inside a character would make the
// writer throw, so such bytes become U+FFFD, the same on every write and compare.
std::string AsJsonText(const std::string& text) {
  // Writing with the replace handler yields valid JSON text, so the parse that undoes the quoting
  // accepts it. A name ending in a lone 0xC3 byte comes back ending in U+FFFD.
  const std::string quoted =
      nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return nlohmann::json::parse(quoted).get<std::string>();
}

}  // namespace

std::optional<int> ToInt32(const mp::Value& value) {
  if (std::optional<std::int64_t> whole = value.ToInteger()) {
    if (*whole < std::numeric_limits<int>::min() || *whole > std::numeric_limits<int>::max())
      return std::nullopt;
    return static_cast<int>(*whole);
  }
  const std::optional<double> number = value.ToNumber();
  if (!number || !std::isfinite(*number)) return std::nullopt;
  const double rounded = std::nearbyint(*number);
  // The limits apply to the rounded number: 2147483647.4 becomes 2147483647 and passes, while
  // 2147483647.5 becomes 2147483648 and is refused.
  if (rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(rounded);
}

float ToFloat(const mp::Value& value) {
  if (const float* f = value.As<float>()) return *f;
  const std::optional<double> number = value.ToNumber();
  if (!number) return std::numeric_limits<float>::quiet_NaN();
  // Narrowing a double beyond the float range is undefined; say what it means instead.
  if (std::abs(*number) > static_cast<double>(std::numeric_limits<float>::max()))
    return *number > 0.0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  // NaN fails the comparison above and so reaches this cast, which keeps it NaN.
  return static_cast<float>(*number);
}

std::vector<std::string> LobbyVisibleRoomKeyList() {
  return std::vector<std::string>(LobbyVisibleRoomKeys.begin(), LobbyVisibleRoomKeys.end());
}

std::set<std::uint8_t> MasterOnlyEventCodeSet() {
  return std::set<std::uint8_t>(MasterOnlyEventCodes.begin(), MasterOnlyEventCodes.end());
}

// ---- event 52

mp::ObjectArray WriteTrafficState(const std::vector<TrafficCarState>& cars) {
  mp::ObjectArray content;
  content.reserve(cars.size() * TrafficStateEntriesPerCar);
  for (const TrafficCarState& car : cars) {
    // The position of each entry is the format: ReadTrafficState takes index and chunk from 0 and
    // 1, the position from 2 to 4, the heading from 5 and the velocity from 6 to 8.
    content.emplace_back(static_cast<std::int32_t>(car.carIndex));
    content.emplace_back(static_cast<std::int32_t>(car.chunk));
    content.emplace_back(car.localPosition.x);
    content.emplace_back(car.localPosition.y);
    content.emplace_back(car.localPosition.z);
    content.emplace_back(car.heading);
    content.emplace_back(car.velocity.x);
    content.emplace_back(car.velocity.y);
    content.emplace_back(car.velocity.z);
  }
  return content;
}

TrafficStateRead ReadTrafficState(const mp::Value& content) {
  TrafficStateRead read;
  const mp::ObjectArray* entries = content.As<mp::ObjectArray>();
  if (entries == nullptr) {
    read.error = "CustomData is not object[]";
    return read;
  }
  // With a partial record the boundaries cannot be relied on, so 20 entries are refused whole,
  // while 0 entries pass as an empty list. The test also keeps e[0] to e[8] below inside the
  // array.
  if (entries->size() % TrafficStateEntriesPerCar != 0) {
    read.error = "Invalid data length: " + std::to_string(entries->size()) + ", not divisible by 9";
    return read;
  }
  read.cars.reserve(entries->size() / TrafficStateEntriesPerCar);
  for (std::size_t at = 0; at < entries->size(); at += TrafficStateEntriesPerCar) {
    const mp::Value* e = entries->data() + at;
    const std::optional<int> index = ToInt32(e[0]);
    const std::optional<int> chunk = ToInt32(e[1]);
    std::array<float, 7> numbers{};
    bool usable = index.has_value() && chunk.has_value();
    for (std::size_t i = 0; usable && i < numbers.size(); ++i) {
      numbers[i] = ToFloat(e[2 + i]);
      // A NaN or an infinity would put the car nowhere, and stay in its body.
      usable = std::isfinite(numbers[i]);
    }
    if (!usable) {
      ++read.skipped;
      continue;
    }
    TrafficCarState car;
    car.carIndex = *index;
    car.chunk = *chunk;
    car.localPosition = {numbers[0], numbers[1], numbers[2]};
    car.heading = numbers[3];
    car.velocity = {numbers[4], numbers[5], numbers[6]};
    read.cars.push_back(car);
  }
  return read;
}

// ---- "FinishOrder"

std::vector<std::string> ReadFinishOrder(const mp::Value* current) {
  std::vector<std::string> order;
  const std::string* text = current != nullptr ? current->As<std::string>() : nullptr;
  if (text == nullptr || text->empty()) return order;
  // A value no peer of ours wrote reads as an empty order; the compare-and-set still
  // expects it, so a racing writer cannot be overwritten.
  const nlohmann::json parsed = nlohmann::json::parse(*text, nullptr, false);
  // Parsing is told not to throw, so broken text arrives as a discarded value, which is no object
  // and ends here too.
  if (!parsed.is_object()) return order;
  const auto list = parsed.find("Order");
  if (list == parsed.end() || !list->is_array()) return order;
  for (const nlohmann::json& name : *list)
    if (name.is_string()) order.push_back(name.get<std::string>());
  return order;
}

std::string WriteFinishOrderJson(const std::vector<std::string>& order) {
  nlohmann::ordered_json doc;
  doc["Order"] = order;
  return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

FinishOrderAppend AppendFinishOrder(const mp::Hashtable& roomProperties, const std::string& rawNickName) {
  // Stored names went through the same replacement when written, so comparing the raw bytes could
  // miss an entry and list the player twice.
  const std::string nickName = AsJsonText(rawNickName);
  FinishOrderAppend append;
  const mp::Value* current = roomProperties.Find(FinishOrderKey);
  append.order = ReadFinishOrder(current);
  for (const std::string& name : append.order) {
    if (name == nickName) {
      // The two property tables stay empty on this path, so a caller must look at alreadyListed
      // before sending them.
      append.alreadyListed = true;
      return append;
    }
  }
  append.order.push_back(nickName);
  const std::string key(FinishOrderKey);
  // With {"Order":["A"]} stored, adding B sets {"Order":["A","B"]} and expects the first text. The
  // value read is passed on untouched, as a rewritten copy might differ in spacing and fail to
  // match.
  append.properties.Set(mp::Value(key), mp::Value(WriteFinishOrderJson(append.order)));
  // Missing counts as a value of its own: null expects the key to be absent.
  append.expected.Set(mp::Value(key), current != nullptr ? *current : mp::Value());
  return append;
}

bool TryAppendFinishOrder(mp::Room& room, const std::string& nickName) {
  FinishOrderAppend append = AppendFinishOrder(room.CustomProperties(), nickName);
  if (append.alreadyListed) return false;
  return room.SetCustomProperties(append.properties, &append.expected);
}

// ---- "isLoaded"

bool WriteIsLoaded(mp::Room& room, bool loaded) {
  mp::Hashtable table;
  table.Set(mp::Value(std::string(IsLoadedKey)), mp::Value(loaded));
  // No expected table is passed, so this write is unconditional, unlike the finish order's.
  return room.SetCustomProperties(table);
}

}  // namespace tarn::RoomProtocol
