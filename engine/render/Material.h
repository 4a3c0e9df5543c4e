#pragma once

#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/Texture.h"

namespace tarn::engine {

// A value of a shader property: float, int, colour, vector, texture or matrix.
using MaterialValue = std::variant<float, int, Color, glm::vec4, TexturePtr, glm::mat4>;
using MaterialProperties = std::map<std::string, MaterialValue, std::less<>>;

// A shader known by name, with the properties it declares and their defaults.
// The application knows the engine's common shaders; the game may register more.
struct Shader {
  std::string name;
  MaterialProperties properties;             // declared properties and their defaults
  std::string mainColorProperty = "_Color";  // what Material::color reads and writes
  std::string mainTextureProperty = "_MainTex";
  int renderQueue = 2000;  // geometry 2000, transparent 3000

  bool HasProperty(std::string_view property) const { return properties.find(property) != properties.end(); }

  // The application's shader of that name, or null when there is none. Built in:
  // "Lit", "Lit/Classic" (the older property names: _Color, _MainTex, _Glossiness),
  // "Unlit", "Particles/Unlit", "UI/Default", "UI/Unlit/Desaturate",
  // "Sprites/Default", "Text/Distance Field", "Unlit/Color" and
  // "Hidden/InternalErrorShader".
  static std::shared_ptr<Shader> Find(std::string_view name);
  // Adds (or replaces) a shader that Find then knows; returns the stored one.
  static std::shared_ptr<Shader> Register(Shader shader);
};

using ShaderPtr = std::shared_ptr<Shader>;

// A shader and the property values and keywords it was given, all readable back,
// so a test sees exactly what a renderer would draw with.
class Material {
 public:
  // A null shader is replaced by the error shader, with the error logged.
  explicit Material(ShaderPtr shader);
  // The engine's "new Material(other)": same name, shader, values and keywords (a
  // copy of a destroyed material is alive).
  Material(const Material& other);
  Material& operator=(const Material& other);

  // A material of the named shader; an unknown name logs an error and gives the
  // error shader, as a missing shader shows pink rather than nothing.
  static std::shared_ptr<Material> Create(std::string_view shaderName);
  static std::shared_ptr<Material> Copy(const Material& other) { return std::make_shared<Material>(other); }
  // The engine's Instantiate of a material: a copy named "<name>(Clone)".
  static std::shared_ptr<Material> Instantiate(const Material& original);

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const ShaderPtr& shader() const { return shader_; }
  void SetShader(ShaderPtr shader);
  // The shader's queue unless one was set (-1 goes back to the shader's).
  int renderQueue() const { return renderQueue_ >= 0 ? renderQueue_ : shader_->renderQueue; }
  void SetRenderQueue(int queue) { renderQueue_ = queue; }

  // Declared by the shader or given to this material.
  bool HasProperty(std::string_view property) const;

  // Getters read the value given, else the shader's default, else zero (null for a
  // texture, identity for a matrix). Colours and vectors read each other, as floats
  // and ints do.
  void SetFloat(std::string_view property, float value) { Set(property, value); }
  float GetFloat(std::string_view property) const;
  void SetInt(std::string_view property, int value) { Set(property, value); }
  void SetInteger(std::string_view property, int value) { Set(property, value); }
  int GetInt(std::string_view property) const;
  int GetInteger(std::string_view property) const { return GetInt(property); }
  void SetColor(std::string_view property, const Color& value) { Set(property, value); }
  Color GetColor(std::string_view property) const;
  void SetVector(std::string_view property, const glm::vec4& value) { Set(property, value); }
  glm::vec4 GetVector(std::string_view property) const;
  void SetTexture(std::string_view property, TexturePtr texture) { Set(property, std::move(texture)); }
  TexturePtr GetTexture(std::string_view property) const;
  void SetMatrix(std::string_view property, const glm::mat4& value) { Set(property, value); }
  glm::mat4 GetMatrix(std::string_view property) const;

  // The shader's main colour and texture ("_Color" / "_BaseColor", "_MainTex" / "_BaseMap").
  Color color() const { return GetColor(shader_->mainColorProperty); }
  void SetColor(const Color& value) { SetColor(shader_->mainColorProperty, value); }
  TexturePtr mainTexture() const { return GetTexture(shader_->mainTextureProperty); }
  void SetMainTexture(TexturePtr texture) { SetTexture(shader_->mainTextureProperty, std::move(texture)); }

  void CopyPropertiesFromMaterial(const Material& other);

  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  void SetKeyword(std::string_view keyword, bool on) {
    on ? EnableKeyword(keyword) : DisableKeyword(keyword);
  }
  bool IsKeywordEnabled(std::string_view keyword) const {
    auto it = keywords_.find(keyword);
    return it != keywords_.end() && it->second;
  }
  std::vector<std::string> shaderKeywords() const;

  // Every property given so far, by name.
  const MaterialProperties& properties() const { return properties_; }

  // The engine's Destroy of a material: the object stays, users treat it as gone.
  static void Destroy(const std::shared_ptr<Material>& material);
  bool destroyed() const { return destroyed_; }

 private:
  template <class T>
  void Set(std::string_view property, T value);
  const MaterialValue* Lookup(std::string_view property) const;

  std::string name_;
  ShaderPtr shader_;
  int renderQueue_ = -1;
  MaterialProperties properties_;
  // Every keyword ever named, with whether it is on: one switched on and off every frame
  // (a light's emission) keeps its entry and allocates nothing.
  std::map<std::string, bool, std::less<>> keywords_;
  bool destroyed_ = false;
};

using MaterialPtr = std::shared_ptr<Material>;

// A material that exists and has not been destroyed.
inline bool IsAlive(const MaterialPtr& material) { return material && !material->destroyed(); }

template <class T>
void Material::Set(std::string_view property, T value) {
  // Assigning in place keeps a per-frame write free of allocation once the name is known.
  if (auto it = properties_.find(property); it != properties_.end()) {
    it->second = std::move(value);
  } else {
    properties_.emplace(std::string(property), std::move(value));
  }
}

}  // namespace tarn::engine
