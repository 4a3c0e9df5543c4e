/*
 * Keeps a table of shaders by name and lets materials layer their own property values over a
 * shader's defaults. A lookup tries the material's values first and the shader's second, and the
 * typed getters convert what it finds or fall back to a neutral value. Methods use the shader
 * pointer without checking it, so the constructor, Create and SetShader all keep it from becoming
 * null. Shaders are shared by pointer between the table and the materials, while values and
 * keywords belong to one material.
 */
#include "engine/render/Material.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"

namespace tarn::engine {

namespace {

constexpr const char* kErrorShader = "Hidden/InternalErrorShader";

Shader MakeShader(std::string name, MaterialProperties properties, std::string mainColor,
                  std::string mainTexture, int queue) {
  Shader s;
  s.name = std::move(name);
  s.properties = std::move(properties);
  s.mainColorProperty = std::move(mainColor);
  s.mainTextureProperty = std::move(mainTexture);
  s.renderQueue = queue;
  return s;
}

// The engine's common shaders with the defaults their properties start at.
std::vector<Shader> BuiltinShaders() {
  const Color white = Color::white();
  const Color black = Color(0.0F, 0.0F, 0.0F, 1.0F);
  // Settings common to the lit, unlit and particle shaders, which copy and extend this map. insert
  // leaves a name that is already present alone, so a shader that needs another default for one of
  // these must assign it.
  const MaterialProperties litSurface{{"_Surface", 0.0F}, {"_Blend", 0.0F},    {"_ZWrite", 1.0F},
                                      {"_Cull", 2.0F},    {"_SrcBlend", 1.0F}, {"_DstBlend", 0.0F}};
  MaterialProperties lit = litSurface;
  // An empty TexturePtr still declares the slot: HasProperty answers true while GetTexture gives
  // null.
  lit.insert({{"_BaseColor", white},
              {"_BaseMap", TexturePtr{}},
              {"_EmissionColor", black},
              {"_EmissionMap", TexturePtr{}},
              {"_Smoothness", 0.5F},
              {"_Metallic", 0.0F}});
  MaterialProperties unlit = litSurface;
  unlit.insert({{"_BaseColor", white}, {"_BaseMap", TexturePtr{}}});
  MaterialProperties particles = unlit;
  particles.insert({"_EmissionColor", black});
  const MaterialProperties ui{{"_Color", white}, {"_MainTex", TexturePtr{}}};
  MaterialProperties desaturate = ui;
  desaturate.insert({"_Saturation", 1.0F});

  return {
      MakeShader("Lit/Classic",
                 {{"_Color", white},
                  {"_MainTex", TexturePtr{}},
                  {"_EmissionColor", black},
                  {"_EmissionMap", TexturePtr{}},
                  {"_Glossiness", 0.5F},
                  {"_Metallic", 0.0F}},
                 "_Color", "_MainTex", 2000),
      MakeShader("Lit", lit, "_BaseColor", "_BaseMap", 2000),
      MakeShader("Unlit", unlit, "_BaseColor", "_BaseMap", 2000),
      MakeShader("Particles/Unlit", particles, "_BaseColor", "_BaseMap", 3000),
      MakeShader("UI/Default", ui, "_Color", "_MainTex", 3000),
      MakeShader("UI/Unlit/Desaturate", desaturate, "_Color", "_MainTex", 3000),
      MakeShader("Sprites/Default", ui, "_Color", "_MainTex", 3000),
      MakeShader("Text/Distance Field",
                 {{"_FaceColor", white},
                  {"_OutlineColor", black},
                  {"_OutlineWidth", 0.0F},
                  {"_MainTex", TexturePtr{}}},
                 "_FaceColor", "_MainTex", 3000),
      MakeShader("Unlit/Color", {{"_Color", white}}, "_Color", "_MainTex", 2000),
      MakeShader(kErrorShader, {}, "_Color", "_MainTex", 2000),
  };
}

struct ShaderRegistry {
  std::map<std::string, ShaderPtr, std::less<>> shaders;
  ShaderRegistry() {
    for (Shader& s : BuiltinShaders()) {
      // Copied before the shader is moved from: inside one call the order in which arguments are
      // evaluated is not fixed.
      std::string key = s.name;
      shaders.emplace(std::move(key), std::make_shared<Shader>(std::move(s)));
    }
  }
};

// Goes through the table, so a shader registered under this name takes over. The built-in one
// declares no properties, so color() on it gives clear until a colour is set.
ShaderPtr ErrorShader() { return Shader::Find(kErrorShader); }

// Null both for a missing value and for one of another type, so a getter can try several types in
// turn.
template <class T>
const T* As(const MaterialValue* v) {
  return v != nullptr ? std::get_if<T>(v) : nullptr;
}

}  // namespace

ShaderPtr Shader::Find(std::string_view name) {
  auto& shaders = Statics<ShaderRegistry>().shaders;
  auto it = shaders.find(name);
  return it != shaders.end() ? it->second : nullptr;
}

// Materials that already hold a replaced shader keep the old one through their own pointer; later
// Find calls give the new one.
ShaderPtr Shader::Register(Shader shader) {
  auto stored = std::make_shared<Shader>(std::move(shader));
  Statics<ShaderRegistry>().shaders.insert_or_assign(stored->name, stored);
  return stored;
}

Material::Material(ShaderPtr shader) : shader_(std::move(shader)) {
  if (!shader_) {
    Debug::LogError("Material: no shader given; the error shader is used.");
    shader_ = ErrorShader();
  }
}

// destroyed_ is left out on purpose of the copy and starts false. Declaring the copy operations
// also means there are no implicit moves, so std::move on a material copies it and the source
// keeps its shader.
Material::Material(const Material& other)
    : name_(other.name_),
      shader_(other.shader_),
      renderQueue_(other.renderQueue_),
      properties_(other.properties_),
      keywords_(other.keywords_) {}

// The target keeps its own destroyed_ flag: assigning to a destroyed material does not revive it.
Material& Material::operator=(const Material& other) {
  if (this != &other) {
    name_ = other.name_;
    shader_ = other.shader_;
    renderQueue_ = other.renderQueue_;
    properties_ = other.properties_;
    keywords_ = other.keywords_;
  }
  return *this;
}

std::shared_ptr<Material> Material::Create(std::string_view shaderName) {
  ShaderPtr shader = Shader::Find(shaderName);
  if (!shader) {
    // Checked here although the constructor also handles null, so that the log can name the
    // shader.
    Debug::LogError("Material: shader \"" + std::string(shaderName) +
                    "\" not found; the error shader is used.");
    shader = ErrorShader();
  }
  return std::make_shared<Material>(std::move(shader));
}

std::shared_ptr<Material> Material::Instantiate(const Material& original) {
  auto copy = std::make_shared<Material>(original);
  copy->name_ += "(Clone)";
  return copy;
}

// Null is ignored. Given values stay under their old names: a red set through "_Color" is no
// longer what color() reads after a switch to "Lit", which reads "_BaseColor" and gives its white
// default.
void Material::SetShader(ShaderPtr shader) {
  if (shader) shader_ = std::move(shader);
}

bool Material::HasProperty(std::string_view property) const {
  return shader_->HasProperty(property) || properties_.find(property) != properties_.end();
}

// The pointer leads into one of the two maps, so it must be read before either is changed. A given
// value hides the default even when it is a null texture or has another type.
const MaterialValue* Material::Lookup(std::string_view property) const {
  if (auto it = properties_.find(property); it != properties_.end()) return &it->second;
  if (auto it = shader_->properties.find(property); it != shader_->properties.end()) return &it->second;
  return nullptr;
}

float Material::GetFloat(std::string_view property) const {
  const MaterialValue* v = Lookup(property);
  if (const auto* f = As<float>(v)) return *f;
  if (const auto* i = As<int>(v)) return static_cast<float>(*i);
  return 0.0F;
}

// Floats are cut toward zero: 2.9 reads as 2 and -2.9 as -2. A value that is neither int nor float
// gives 0, without a second look at the shader's default.
int Material::GetInt(std::string_view property) const {
  const MaterialValue* v = Lookup(property);
  if (const auto* i = As<int>(v)) return *i;
  if (const auto* f = As<float>(v)) return static_cast<int>(*f);
  return 0;
}

Color Material::GetColor(std::string_view property) const {
  const MaterialValue* v = Lookup(property);
  if (const auto* c = As<Color>(v)) return *c;
  if (const auto* g = As<glm::vec4>(v)) return {g->x, g->y, g->z, g->w};
  return Color::clear();
}

glm::vec4 Material::GetVector(std::string_view property) const {
  const MaterialValue* v = Lookup(property);
  if (const auto* g = As<glm::vec4>(v)) return *g;
  if (const auto* c = As<Color>(v)) return {c->r, c->g, c->b, c->a};
  return glm::vec4(0.0F);
}

TexturePtr Material::GetTexture(std::string_view property) const {
  if (const auto* t = As<TexturePtr>(Lookup(property))) return *t;
  return nullptr;
}

glm::mat4 Material::GetMatrix(std::string_view property) const {
  if (const auto* m = As<glm::mat4>(Lookup(property))) return *m;
  return glm::mat4(1.0F);
}

// Replaces rather than merges: values and keywords set only on this material are lost. Name,
// shader and render queue stay.
void Material::CopyPropertiesFromMaterial(const Material& other) {
  properties_ = other.properties_;
  keywords_ = other.keywords_;
}

void Material::EnableKeyword(std::string_view keyword) {
  if (auto it = keywords_.find(keyword); it != keywords_.end()) {
    it->second = true;
  } else {
    keywords_.emplace(keyword, true);
  }
}

// A keyword that was never named gets no entry, since a missing one already reads as off.
void Material::DisableKeyword(std::string_view keyword) {
  if (auto it = keywords_.find(keyword); it != keywords_.end()) it->second = false;
}

// In name order, as the map is sorted, not in the order they were enabled.
std::vector<std::string> Material::shaderKeywords() const {
  std::vector<std::string> on;
  for (const auto& [keyword, enabled] : keywords_)
    if (enabled) on.push_back(keyword);
  return on;
}

void Material::Destroy(const std::shared_ptr<Material>& material) {
  if (material) material->destroyed_ = true;
}

}  // namespace tarn::engine
