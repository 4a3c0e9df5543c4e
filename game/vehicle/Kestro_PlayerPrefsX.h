/*
 * Declares a static front for typed values kept under string keys in the preference store. Each
 * kind has a Set that returns a bool and a Get that returns a value. The private pair SetWords and
 * GetWords handles 32-bit words tagged with an ArrayType, and that tag lets a reader reject a
 * block written for another type.
 */
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"

namespace tarn {

// Booleans, colours, vectors and arrays on top of the engine's preference store. A
// numeric array is stored as Base64 text of a byte block: the type code, then each
// value as 4 little-endian bytes.
class Kestro_PlayerPrefsX {
 public:
  // These numbers are written into stored data as the type code. Renumbering an entry would make
  // blocks already saved read as another type, so new kinds need unused values. The int array {1,
  // 2} takes 1 + 2 × 4 = 9 bytes and begins with code 1, which becomes 12 Base64 characters.
  enum class ArrayType : std::uint8_t {
    Float = 0,
    Int32 = 1,
    Bool = 2,
    String = 3,
    Vector2 = 4,
    Vector3 = 5,
    Quaternion = 6,
    Color = 7
  };

  Kestro_PlayerPrefsX() = delete;

  static bool SetBool(std::string_view name, bool value);
  static bool GetBool(std::string_view name);  // true exactly when the stored int is 1
  static bool GetBool(std::string_view name, bool defaultValue);

  static bool SetLong(std::string_view key, std::int64_t value);
  static std::int64_t GetLong(std::string_view key, std::int64_t defaultValue = 0);

  static bool SetColor(std::string_view key, const engine::Color& color);
  static engine::Color GetColor(std::string_view key);
  static engine::Color GetColor(std::string_view key, const engine::Color& defaultValue);
  static bool SetVector2(std::string_view key, const glm::vec2& value);
  static glm::vec2 GetVector2(std::string_view key, const glm::vec2& defaultValue = glm::vec2(0.0f));
  static bool SetVector3(std::string_view key, const glm::vec3& value);
  static glm::vec3 GetVector3(std::string_view key, const glm::vec3& defaultValue = glm::vec3(0.0f));
  static bool SetQuaternion(std::string_view key, const glm::quat& value);
  // The default is the identity rotation, since glm's constructor takes w first, then x, y and z.
  static glm::quat GetQuaternion(std::string_view key,
                                 const glm::quat& defaultValue = glm::quat(1.0f, 0.0f, 0.0f, 0.0f));

  static bool SetFloatArray(std::string_view key, const std::vector<float>& values);
  // The array getters return by value, so editing the result leaves the stored array as it was
  // until the matching setter is called.
  static std::vector<float> GetFloatArray(std::string_view key);
  static bool SetIntArray(std::string_view key, const std::vector<int>& values);
  static std::vector<int> GetIntArray(std::string_view key);
  // std::vector<bool> packs its bits and offers no pointer to plain bools, so its elements have to
  // be read one at a time.
  static bool SetBoolArray(std::string_view key, const std::vector<bool>& values);
  static std::vector<bool> GetBoolArray(std::string_view key);
  static bool SetStringArray(std::string_view key, const std::vector<std::string>& values);
  static std::vector<std::string> GetStringArray(std::string_view key);
  static bool SetVector2Array(std::string_view key, const std::vector<glm::vec2>& values);
  static std::vector<glm::vec2> GetVector2Array(std::string_view key);
  static bool SetVector3Array(std::string_view key, const std::vector<glm::vec3>& values);
  static std::vector<glm::vec3> GetVector3Array(std::string_view key);
  static bool SetQuaternionArray(std::string_view key, const std::vector<glm::quat>& values);
  static std::vector<glm::quat> GetQuaternionArray(std::string_view key);
  static bool SetColorArray(std::string_view key, const std::vector<engine::Color>& values);
  static std::vector<engine::Color> GetColorArray(std::string_view key);

  static const char* TypeName(ArrayType type);

 private:
  // A word is as wide as one float or one 32-bit int, so a single block layout can serve both.
  static bool SetWords(std::string_view key, ArrayType type, const std::vector<std::uint32_t>& words);
  // The stored words, or none (logged) when the block is corrupt or of another type.
  static std::vector<std::uint32_t> GetWords(std::string_view key, ArrayType type);
};

}  // namespace tarn
