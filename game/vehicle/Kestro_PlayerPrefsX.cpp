/*
 * Stores typed values and arrays in a preference store that takes ints and strings. Numeric arrays
 * become 32-bit words, which SetWords packs behind a type byte and writes as Base64; GetWords
 * reverses this and checks the type. Single colours, vectors and rotations travel as Float arrays,
 * while string arrays are written as JSON. Array readers answer a missing or unreadable entry with
 * an empty result, from which the single-value readers choose their fallback.
 */
#include "game/vehicle/Kestro_PlayerPrefsX.h"

#include <bit>
#include <cstring>
#include <span>

#include "engine/core/Debug.h"
#include "engine/json/JsonUtility.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/text/EnumNames.h"
#include "engine/text/Format.h"

namespace tarn {

namespace {

using engine::PlayerPrefs;

// Copies the bit pattern, not the numeric value: 1.0f becomes 0x3F800000, so fractions and signs
// come back exactly.
std::uint32_t Word(float f) { return std::bit_cast<std::uint32_t>(f); }
float Float(std::uint32_t w) { return std::bit_cast<float>(w); }

// Flattens tuples in order: two three-float tuples become six words, the first tuple's three
// coming first.
template <std::size_t N>
std::vector<std::uint32_t> Words(const std::vector<std::array<float, N>>& tuples) {
  std::vector<std::uint32_t> words;
  words.reserve(tuples.size() * N);
  for (const auto& t : tuples)
    for (float f : t) words.push_back(Word(f));
  return words;
}

// The division drops an incomplete tail: seven words with N = 3 give two tuples, and the last word
// is ignored.
template <std::size_t N>
std::vector<std::array<float, N>> Tuples(const std::vector<std::uint32_t>& words) {
  std::vector<std::array<float, N>> out(words.size() / N);
  for (std::size_t i = 0; i < out.size(); ++i)
    for (std::size_t k = 0; k < N; ++k) out[i][k] = Float(words[i * N + k]);
  return out;
}

}  // namespace

const char* Kestro_PlayerPrefsX::TypeName(ArrayType type) {
  static constexpr engine::EnumName<ArrayType> kNames[] = {
      {ArrayType::Float, "Float"},           {ArrayType::Int32, "Int32"},     {ArrayType::Bool, "Bool"},
      {ArrayType::String, "String"},         {ArrayType::Vector2, "Vector2"}, {ArrayType::Vector3, "Vector3"},
      {ArrayType::Quaternion, "Quaternion"}, {ArrayType::Color, "Color"},
  };
  return engine::EnumNameOr(type, kNames, "Unknown");
}

// ---- bool and long ----

bool Kestro_PlayerPrefsX::SetBool(std::string_view name, bool value) {
  return PlayerPrefs::SetInt(name, value ? 1 : 0);
}
// Only a stored 1 reads as true; 2, for example, reads as false.
bool Kestro_PlayerPrefsX::GetBool(std::string_view name) { return PlayerPrefs::GetInt(name) == 1; }
bool Kestro_PlayerPrefsX::GetBool(std::string_view name, bool defaultValue) {
  // Tells a missing key from a stored false, which GetInt alone could not do.
  if (!PlayerPrefs::HasKey(name)) return defaultValue;
  return GetBool(name);
}

bool Kestro_PlayerPrefsX::SetLong(std::string_view key, std::int64_t value) {
  // Decimal text carries the full 64-bit range.
  return PlayerPrefs::SetString(key, std::to_string(value));
}
std::int64_t Kestro_PlayerPrefsX::GetLong(std::string_view key, std::int64_t defaultValue) {
  if (!PlayerPrefs::HasKey(key)) return defaultValue;
  // stoll throws both for text that does not start with a number and for one out of range; either
  // way the caller gets the default.
  try {
    return std::stoll(PlayerPrefs::GetString(key));
  } catch (const std::exception&) {
    return defaultValue;
  }
}

// ---- byte blocks ----

bool Kestro_PlayerPrefsX::SetWords(std::string_view key, ArrayType type,
                                   const std::vector<std::uint32_t>& words) {
  std::vector<std::uint8_t> block;
  // One type byte plus four bytes per word: three words take 13 bytes.
  block.reserve(1 + 4 * words.size());
  block.push_back(static_cast<std::uint8_t>(type));
  for (std::uint32_t w : words) {
    // Writes the lowest byte first whatever the host's byte order: 0x3F800000 is stored as 00 00
    // 80 3F. GetWords must mirror this order.
    for (int b = 0; b < 4; ++b) block.push_back(static_cast<std::uint8_t>(w >> (8 * b)));
  }
  return PlayerPrefs::SetString(key, engine::Base64Encode(std::span<const std::uint8_t>(block)));
}

std::vector<std::uint32_t> Kestro_PlayerPrefsX::GetWords(std::string_view key, ArrayType type) {
  // A key that was never written is normal and logs nothing, unlike the two failures below.
  if (!PlayerPrefs::HasKey(key)) return {};
  const std::optional<std::vector<std::uint8_t>> block = engine::Base64Decode(PlayerPrefs::GetString(key));
  // The empty test must come before size() - 1, which would wrap around at zero. A valid block is
  // 1 + 4n bytes: 13 passes, while 12 leaves a remainder of 3 and is rejected.
  if (!block || block->empty() || (block->size() - 1) % 4 != 0) {
    engine::Debug::LogError("Corrupt preference file for " + std::string(key));
    return {};
  }
  // Stops a block from being reinterpreted, such as ints read as floats. The message names the
  // type asked for, not the one stored.
  if ((*block)[0] != static_cast<std::uint8_t>(type)) {
    engine::Debug::LogError(std::string(key) + " is not a " + TypeName(type) + " array");
    return {};
  }
  std::vector<std::uint32_t> words((block->size() - 1) / 4);
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::uint32_t w = 0;
    // Widened before shifting, since a byte would promote to signed int and a shift by 24 could
    // reach the sign bit. Word 1 starts at byte 5, after the type byte and word 0.
    for (int b = 0; b < 4; ++b) w |= static_cast<std::uint32_t>((*block)[1 + 4 * i + b]) << (8 * b);
    words[i] = w;
  }
  return words;
}

bool Kestro_PlayerPrefsX::SetFloatArray(std::string_view key, const std::vector<float>& values) {
  std::vector<std::uint32_t> words;
  words.reserve(values.size());
  for (float f : values) words.push_back(Word(f));
  return SetWords(key, ArrayType::Float, words);
}

std::vector<float> Kestro_PlayerPrefsX::GetFloatArray(std::string_view key) {
  std::vector<float> out;
  for (std::uint32_t w : GetWords(key, ArrayType::Float)) out.push_back(Float(w));
  return out;
}

bool Kestro_PlayerPrefsX::SetIntArray(std::string_view key, const std::vector<int>& values) {
  std::vector<std::uint32_t> words;
  words.reserve(values.size());
  // Negative values wrap and return unchanged: -1 is stored as 0xFFFFFFFF and cast back to -1.
  for (int v : values) words.push_back(static_cast<std::uint32_t>(v));
  return SetWords(key, ArrayType::Int32, words);
}

std::vector<int> Kestro_PlayerPrefsX::GetIntArray(std::string_view key) {
  std::vector<int> out;
  for (std::uint32_t w : GetWords(key, ArrayType::Int32)) out.push_back(static_cast<int>(w));
  return out;
}

bool Kestro_PlayerPrefsX::SetBoolArray(std::string_view key, const std::vector<bool>& values) {
  std::vector<std::uint32_t> words;
  words.reserve(values.size());
  // Each flag takes a whole word, so bools share the block format at four bytes apiece.
  for (bool v : values) words.push_back(v ? 1u : 0u);
  return SetWords(key, ArrayType::Bool, words);
}

std::vector<bool> Kestro_PlayerPrefsX::GetBoolArray(std::string_view key) {
  std::vector<bool> out;
  for (std::uint32_t w : GetWords(key, ArrayType::Bool)) out.push_back(w == 1u);
  return out;
}

bool Kestro_PlayerPrefsX::SetStringArray(std::string_view key, const std::vector<std::string>& values) {
  // JSON keeps the boundaries between strings of different lengths. It has no type byte, so the
  // reader checks for a JSON array instead.
  return PlayerPrefs::SetString(key, engine::Json(values).dump());
}

std::vector<std::string> Kestro_PlayerPrefsX::GetStringArray(std::string_view key) {
  if (!PlayerPrefs::HasKey(key)) return {};
  // The last argument turns parse exceptions off; malformed text then yields a value that is not
  // an array and is reported below.
  const engine::Json json = engine::Json::parse(PlayerPrefs::GetString(key), nullptr, false);
  std::vector<std::string> out;
  if (!json.is_array()) {
    engine::Debug::LogError("Corrupt preference file for " + std::string(key));
    return out;
  }
  // Items that are not strings are skipped, so the result can be shorter than the stored array.
  for (const auto& item : json)
    if (item.is_string()) out.push_back(item.get<std::string>());
  return out;
}

// ---- colours, vectors, rotations ----

bool Kestro_PlayerPrefsX::SetColor(std::string_view key, const engine::Color& c) {
  return SetFloatArray(key, {c.r, c.g, c.b, c.a});
}
engine::Color Kestro_PlayerPrefsX::GetColor(std::string_view key) {
  const std::vector<float> f = GetFloatArray(key);
  // Reached for a missing key as well as for an unreadable or short entry; all give transparent
  // black.
  if (f.size() < 4) return engine::Color(0.0f, 0.0f, 0.0f, 0.0f);
  return engine::Color(f[0], f[1], f[2], f[3]);
}
engine::Color Kestro_PlayerPrefsX::GetColor(std::string_view key, const engine::Color& defaultValue) {
  // The default covers only a missing key; an entry that exists but cannot be read gives
  // transparent black.
  if (!PlayerPrefs::HasKey(key)) return defaultValue;
  return GetColor(key);
}

bool Kestro_PlayerPrefsX::SetVector2(std::string_view key, const glm::vec2& v) {
  return SetFloatArray(key, {v.x, v.y});
}
glm::vec2 Kestro_PlayerPrefsX::GetVector2(std::string_view key, const glm::vec2& defaultValue) {
  const std::vector<float> f = GetFloatArray(key);
  // Extra floats are ignored, so a key written by SetVector3 yields its x and y here.
  return f.size() < 2 ? defaultValue : glm::vec2(f[0], f[1]);
}
bool Kestro_PlayerPrefsX::SetVector3(std::string_view key, const glm::vec3& v) {
  return SetFloatArray(key, {v.x, v.y, v.z});
}
glm::vec3 Kestro_PlayerPrefsX::GetVector3(std::string_view key, const glm::vec3& defaultValue) {
  const std::vector<float> f = GetFloatArray(key);
  return f.size() < 3 ? defaultValue : glm::vec3(f[0], f[1], f[2]);
}
bool Kestro_PlayerPrefsX::SetQuaternion(std::string_view key, const glm::quat& q) {
  return SetFloatArray(key, {q.x, q.y, q.z, q.w});
}
glm::quat Kestro_PlayerPrefsX::GetQuaternion(std::string_view key, const glm::quat& defaultValue) {
  const std::vector<float> f = GetFloatArray(key);
  // The glm constructor takes w first, while the entry holds x, y, z, w; hence f[3] leads.
  return f.size() < 4 ? defaultValue : glm::quat(f[3], f[0], f[1], f[2]);
}

bool Kestro_PlayerPrefsX::SetVector2Array(std::string_view key, const std::vector<glm::vec2>& values) {
  std::vector<std::array<float, 2>> t;
  t.reserve(values.size());
  for (const auto& v : values) t.push_back({v.x, v.y});
  // Tagged Vector2, not Float, so GetVector2 cannot read even a one-element array written here.
  return SetWords(key, ArrayType::Vector2, Words(t));
}
std::vector<glm::vec2> Kestro_PlayerPrefsX::GetVector2Array(std::string_view key) {
  std::vector<glm::vec2> out;
  for (const auto& t : Tuples<2>(GetWords(key, ArrayType::Vector2))) out.emplace_back(t[0], t[1]);
  return out;
}
bool Kestro_PlayerPrefsX::SetVector3Array(std::string_view key, const std::vector<glm::vec3>& values) {
  std::vector<std::array<float, 3>> t;
  t.reserve(values.size());
  for (const auto& v : values) t.push_back({v.x, v.y, v.z});
  return SetWords(key, ArrayType::Vector3, Words(t));
}
std::vector<glm::vec3> Kestro_PlayerPrefsX::GetVector3Array(std::string_view key) {
  std::vector<glm::vec3> out;
  for (const auto& t : Tuples<3>(GetWords(key, ArrayType::Vector3))) out.emplace_back(t[0], t[1], t[2]);
  return out;
}
bool Kestro_PlayerPrefsX::SetQuaternionArray(std::string_view key, const std::vector<glm::quat>& values) {
  std::vector<std::array<float, 4>> t;
  t.reserve(values.size());
  for (const auto& q : values) t.push_back({q.x, q.y, q.z, q.w});
  // Quaternions and colours both take four words per element, so only the type byte tells their
  // blocks apart.
  return SetWords(key, ArrayType::Quaternion, Words(t));
}
std::vector<glm::quat> Kestro_PlayerPrefsX::GetQuaternionArray(std::string_view key) {
  std::vector<glm::quat> out;
  // Moves w from last in storage to first in the constructor, as GetQuaternion does.
  for (const auto& t : Tuples<4>(GetWords(key, ArrayType::Quaternion)))
    out.emplace_back(t[3], t[0], t[1], t[2]);
  return out;
}
bool Kestro_PlayerPrefsX::SetColorArray(std::string_view key, const std::vector<engine::Color>& values) {
  std::vector<std::array<float, 4>> t;
  t.reserve(values.size());
  for (const auto& c : values) t.push_back({c.r, c.g, c.b, c.a});
  return SetWords(key, ArrayType::Color, Words(t));
}
std::vector<engine::Color> Kestro_PlayerPrefsX::GetColorArray(std::string_view key) {
  std::vector<engine::Color> out;
  // Colours are stored in constructor order, so no reordering is needed here.
  for (const auto& t : Tuples<4>(GetWords(key, ArrayType::Color))) out.emplace_back(t[0], t[1], t[2], t[3]);
  return out;
}

}  // namespace tarn
