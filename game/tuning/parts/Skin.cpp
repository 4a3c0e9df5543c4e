/*
 * Reads skins from JSON records and paints a car with a private copy of the chosen one. Skin::Load
 * keeps one shared source per path; CarSkinTuning copies it, activates the copy against the car's
 * property bag and passes it to the registered elements. Activation gives each style its own
 * material instance, subscribes it to the properties its overrides name, and fills the map from
 * skin type to style that Apply and the lookups use. When the skin property changes, the copy is
 * replaced and the elements are painted again.
 */
#include "game/tuning/parts/Skin.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/render/Renderer.h"
#include "engine/text/Format.h"
#include "game/base/DebugLogger.h"
#include "game/core/data/MaterialPropertyInfo.h"
#include "game/tuning/CarTuning.h"
#include "game/tuning/CarTuningsHelper.h"
#include "game/tuning/TuningData.h"
#include "game/tuning/parts/AnotherPartTuning.h"
#include "game/tuning/parts/TuningPart.h"
#include "game/tuning/properties/CarPropertiesProvider.h"
#include "game/tuning/properties/PropertyBag.h"
#include "game/vehicle/assembly/CarPropertiesByTuningType.h"

namespace tarn {

namespace {

// Used for log text. Types are cast from the record's integers, so a value outside the enum can
// arrive here and reads as "None".
const char* SkinTypeName(SkinType type) {
  switch (type) {
    case SkinType::Body:
      return "Body";
    case SkinType::Window:
      return "Window";
    case SkinType::BodyWithoutSkin:
      return "BodyWithoutSkin";
    default:
      return "None";
  }
}

// {"_shader": name, "_properties": [{"_targetProperty": definition path,
// "_materialProperty": shader property, "_propertyType": MaterialPropertyType}]}
SkinStyle ReadStyle(const engine::Json& record) {
  // A value that is not an object gives a style with no material, so Activate makes no instance
  // and Apply does nothing. An empty object differs: it gets a "Lit" material and no overrides.
  if (!record.is_object()) return {};
  const engine::MaterialPtr material = engine::Material::Create(record.value("_shader", std::string("Lit")));
  std::vector<CarMaterialPropertyOverride> overrides;
  if (const auto it = record.find("_properties"); it != record.end() && it->is_array()) {
    for (const engine::Json& entry : *it) {
      if (!entry.is_object()) continue;
      PropertyDefinitionPtr definition =
          PropertyDefinition::Load(entry.value("_targetProperty", std::string()));
      // Only this override is dropped, without a log; the rest of the style is still used.
      if (!definition) continue;
      const auto type = static_cast<MaterialPropertyType>(entry.value("_propertyType", 0));
      overrides.emplace_back(std::move(definition),
                             MaterialPropertyInfo(type, entry.value("_materialProperty", std::string())));
    }
  }
  return SkinStyle(material, std::move(overrides));
}

}  // namespace

// ---- styles ----

SkinStyle::SkinStyle(engine::MaterialPtr material, std::vector<CarMaterialPropertyOverride> overrides)
    : _material(std::move(material)), _properties(std::move(overrides)) {}

// Subscriptions are not copied: their callbacks hold the address of the source style, so a copy
// has to be activated on its own.
SkinStyle::SkinStyle(const SkinStyle& other) : _material(other._material), _properties(other._properties) {}

// Dispose has to run before the overrides are replaced, because it deactivates the old ones. The
// self check comes first, or assigning a style to itself would drop its instance and listeners.
SkinStyle& SkinStyle::operator=(const SkinStyle& other) {
  if (this == &other) return *this;
  Dispose();
  _material = other._material;
  _properties = other._properties;
  return *this;
}

// Creates the instance and connects it, but paints nothing yet; the first painting happens when
// Apply puts the instance in a renderer. With a null bag the instance still exists and keeps the
// values of its source material. The callbacks capture this, so the style must stay at its address
// until Dispose, and Dispose must come before another Activate, since listeners are appended.
void SkinStyle::Activate(PropertyBag* propertyBag, ICarPropertiesProvider* propertiesProvider,
                         const engine::Object* holder) {
  _materialInstance = _material ? engine::Material::Copy(*_material) : nullptr;
  _propertyBag = propertyBag;
  if (propertyBag == nullptr) return;
  for (CarMaterialPropertyOverride& entry : _properties) {
    if (entry.PropertyDefinition() == nullptr) continue;
    // A change of one property repaints all overrides of the style. An override whose property is
    // not found gets no listener but is still activated below.
    if (Property* property = propertyBag->GetProperty(*entry.PropertyDefinition(), holder))
      _listening.push_back(property->OnVauleChanged.Subscribe([this](Property&) { Apply(false); }));
    entry.Activate(propertyBag, propertiesProvider, holder);
  }
}

// The overrides are deactivated only if a bag was set, matching Activate, which returns before
// them on a null bag. Renderer slots that hold the instance are not restored here.
void SkinStyle::Dispose() {
  _materialInstance.reset();
  _listening.clear();
  if (_propertyBag != nullptr)
    for (CarMaterialPropertyOverride& entry : _properties) entry.Deactivate();
  _propertyBag = nullptr;
}

void SkinStyle::Apply(engine::Renderer* renderer, int materialIndex) {
  if (renderer == nullptr || renderer->sharedMaterials().empty() || !_materialInstance) return;
  std::vector<engine::MaterialPtr> materials = renderer->sharedMaterials();
  // Out-of-range indices are clamped: with three materials, 5 becomes 2 and -1 becomes 0. The
  // check for an empty list above keeps the upper bound from falling to -1.
  const auto slot =
      static_cast<std::size_t>(std::clamp(materialIndex, 0, static_cast<int>(materials.size()) - 1));
  materials[slot] = _materialInstance;
  renderer->SetSharedMaterials(std::move(materials));
  Apply(true);
}

void SkinStyle::Apply(bool isInitial) {
  if (!_materialInstance) return;
  for (CarMaterialPropertyOverride& entry : _properties) entry.Apply(_materialInstance, isInitial);
}

bool SkinStyle::TryGetCurrentMaterial(engine::MaterialPtr& material) const {
  material = _materialInstance;
  return material != nullptr;
}

// Compares definitions by address, not by content, and reads only the configuration, so it also
// works on a style that is not activated.
bool SkinStyle::HasPropertyOverride(const PropertyDefinition* definition) const {
  return definition != nullptr &&
         std::any_of(_properties.begin(), _properties.end(),
                     [definition](const auto& e) { return e.PropertyDefinition().get() == definition; });
}

// ---- skins ----

Skin::Skin(const Skin& other) : engine::Object(other.name()), _availableStyles(other._availableStyles) {}

// A failed load is not registered, so the next call with the same path tries to read the record
// again.
std::shared_ptr<Skin> Skin::Load(std::string_view path) {
  if (auto loaded = engine::Resources::Find<Skin>(path)) return loaded;
  const std::optional<std::string> text = engine::Resources::LoadText(path);
  if (!text) return nullptr;
  // With exceptions turned off, malformed text yields a value that is not an object, so the one
  // check below covers both broken JSON and a wrong root type.
  const engine::Json record = engine::Json::parse(*text, nullptr, false);
  if (!record.is_object()) {
    CarTuning::Logger().Error("The skin " + std::string(path) + " does not read");
    return nullptr;
  }
  // The skin is named after the last path segment: "Skins/Flame" gives "Flame", and a path without
  // a slash is used whole.
  const std::size_t slash = path.rfind('/');
  auto skin =
      std::make_shared<Skin>(std::string(slash == std::string_view::npos ? path : path.substr(slash + 1)));
  if (const auto it = record.find("_availableStyles"); it != record.end() && it->is_array()) {
    for (const engine::Json& entry : *it) {
      if (!entry.is_object()) continue;
      // A missing "style" is read as an empty object, so the entry still gets the default
      // material.
      StyleByType style{ReadStyle(entry.value("style", engine::Json::object())), {}};
      for (const engine::Json& type : entry.value("availableTypes", engine::Json::array()))
        if (type.is_number_integer()) style.availableTypes.push_back(static_cast<SkinType>(type.get<int>()));
      skin->_availableStyles.push_back(std::move(style));
    }
  }
  // Registered only once the styles are filled in, so a later Find returns a complete skin.
  engine::Resources::Register(std::string(path), skin);
  return skin;
}

// All styles are activated, but the first one to list a type keeps it. If the first style lists
// Body and the second Body and Window, Body maps to the first, Window to the second, and an error
// is logged. Dispose must come between two activations, or the types already mapped would be
// reported as duplicates.
void Skin::Activate(PropertyBag* properties, ICarPropertiesProvider* propertiesProvider,
                    const engine::Object* holder) {
  _properties = properties;
  for (StyleByType& entry : _availableStyles) {
    entry.style.Activate(properties, propertiesProvider, holder);
    for (SkinType type : entry.availableTypes) {
      if (_styles.contains(type)) {
        CarTuning::Logger().Error(
            engine::FormatString("Duplicated skin style of type {0}! Skin: {1}", SkinTypeName(type), name()),
            this);
        continue;
      }
      // This points into _availableStyles, so that vector must not be resized while the map is
      // filled.
      _styles[type] = &entry.style;
    }
  }
}

// A type with no mapped style leaves the renderer as it was.
void Skin::Apply(SkinType type, engine::Renderer* renderer, int materialIndex) {
  SkinStyle* style = nullptr;
  if (TryGetStyle(type, style)) style->Apply(renderer, materialIndex);
}

bool Skin::TryGetStyle(SkinType type, SkinStyle*& style) const {
  const auto found = _styles.find(type);
  style = found != _styles.end() ? found->second : nullptr;
  return style != nullptr;
}

// Ordered by type; a style mapped to two types appears twice.
std::vector<SkinStyle*> Skin::GetCurrentStyles() const {
  std::vector<SkinStyle*> styles;
  for (const auto& [type, style] : _styles) styles.push_back(style);
  return styles;
}

// Searches all authored styles, whether or not they are mapped to a type, so it works before
// activation.
bool Skin::HasPropertyOverride(const PropertyDefinition* definition) const {
  return std::any_of(
      _availableStyles.begin(), _availableStyles.end(),
      [definition](const StyleByType& entry) { return entry.style.HasPropertyOverride(definition); });
}

bool Skin::HasPropertyOverride(const PropertyDefinition* definition,
                               const std::vector<SkinType>& types) const {
  for (SkinType type : types) {
    SkinStyle* style = nullptr;
    if (TryGetStyle(type, style) && style->HasPropertyOverride(definition)) return true;
  }
  return false;
}

void Skin::Dispose() {
  for (StyleByType& entry : _availableStyles) entry.style.Dispose();
  _styles.clear();
}

// ---- the car's skin ----

void CarSkinTuning::Activated() {
  // Needs the skin category with loadable data, a definition for the skin type and the property in
  // the car's bag. If one is absent it returns before loading, and elements added meanwhile are
  // just stored.
  CarTuning* root = Root();
  const TuningDataCategoryInfo* entry = nullptr;
  if (root == nullptr || !root->tuningData.TryGetTuningCategory(TuningType::skin, entry)) return;
  _data = dynamic_cast<LoadableElementCategoryData*>(entry->Data());
  if (_data == nullptr) return;
  const CarPropertiesByTuningType* byType = CarTuningsHelper::PropertiesByTuningType();
  PropertyDefinitionPtr definition;
  PropertyBag* bag = root->PropertyBag();
  if (byType == nullptr || !byType->TryGetProperty(TuningType::skin, definition) || !definition ||
      bag == nullptr)
    return;
  _property = bag->GetProperty(*definition, this);
  if (_property == nullptr) return;
  std::int32_t initial = 0;
  const ICarPropertiesProvider* provider = root->PropertiesProvider();
  // Without an initial value from the provider, the category's default id is written. This happens
  // before the subscription, so the write does not trigger Load; the direct call below does the
  // first load once.
  if (provider == nullptr || !provider->TryGetInitialValue(definition->ID(), initial))
    _property->SetValue<std::int32_t>(_data->DefaultElementID(), this);
  _changed = _property->OnVauleChanged.Subscribe([this](Property&) { Load(); });
  Load();
  _isActive = true;
}

// An unknown id is logged and replaced by the first available element. If there is no element, its
// path is empty or the skin does not load, UpdateSkin receives null and falls back to the default
// skin.
void CarSkinTuning::Load() {
  if (_property == nullptr || _data == nullptr) return;
  const std::int32_t id = _property->GetValue<std::int32_t>(this);
  LoadableTuningInfo* element = nullptr;
  if (!_data->TryGetElement(id, element)) {
    CarTuning::Logger().Error(engine::FormatString("Missing car skin with id {0}!", id), _data);
    element = _data->AvailableElements().empty() ? nullptr : &_data->AvailableElements().front();
  }
  SkinPtr skin;
  if (element != nullptr && !element->ElementPath().empty()) skin = Skin::Load(element->ElementPath());
  UpdateSkin(skin);
}

void CarSkinTuning::UpdateSkin(const SkinPtr& skin) {
  // Destroying the old copy disposes its styles, so its listeners are gone before the new copy
  // adds its own.
  _currentSkin.reset();
  const Skin* source = skin ? skin.get() : CarTuningsHelper::CarsDefaultSkin();
  if (source == nullptr) return;
  // The source may serve several cars, while activation stores instances and listeners in the
  // skin, so each car activates a copy.
  _currentSkin = std::make_unique<Skin>(*source);
  CarTuning* root = Root();
  // Must precede ApplySkin, since the styles have no material instance until they are activated.
  _currentSkin->Activate(root != nullptr ? root->PropertyBag() : nullptr,
                         root != nullptr ? root->PropertiesProvider() : nullptr, this);
  // Elements destroyed since the last update are removed first, because the loop below
  // dereferences each entry.
  std::erase_if(_skinElements, [](const engine::Ref<AnotherPartTuning>& e) { return !e; });
  for (const engine::Ref<AnotherPartTuning>& element : _skinElements) element->ApplySkin(*_currentSkin);
}

// Once a skin is active the element is painted at once; otherwise it waits for the next
// UpdateSkin. Adding an element twice stores it twice, and RemoveElement then erases both entries.
void CarSkinTuning::AddElement(AnotherPartTuning* element) {
  if (element == nullptr) return;
  _skinElements.emplace_back(element);
  if (_isActive && _currentSkin) element->ApplySkin(*_currentSkin);
}

void CarSkinTuning::RemoveElement(AnotherPartTuning* element) {
  std::erase_if(_skinElements,
                [element](const engine::Ref<AnotherPartTuning>& e) { return e.Get() == element; });
}

// The pointer remains owned by this component and is valid only until the skin is replaced,
// destroyed or this component goes away.
bool CarSkinTuning::TryGetCurrentSkin(Skin*& skin) const {
  skin = _currentSkin.get();
  return skin != nullptr;
}

void CarSkinTuning::LateUpdate() {
  if (!IsActivated() || !_currentSkin) return;
  const CarTuning* root = Root();
  if (root == nullptr) return;
  // Turns world positions into car space: with the car at x = 10, unrotated and unscaled, a point
  // at x = 12 becomes 2. It changes as the car moves, so it is set anew each time.
  const glm::mat4 toCar = root->transform()->worldToLocalMatrix();
  // The styles are walked in place: this runs every frame.
  for (const auto& [type, style] : _currentSkin->_styles) {
    engine::MaterialPtr material;
    if (style != nullptr && style->TryGetCurrentMaterial(material))
      material->SetMatrix(MATRIX_WORLD_TO_CAR_POSITION, toCar);
  }
}

void CarSkinTuning::OnDestroy() {
  // The subscription goes first, as its callback would call Load on this component while the
  // fields below are being cleared.
  _changed.Reset();
  _property = nullptr;
  _currentSkin.reset();
  _skinElements.clear();
  _data = nullptr;
}

}  // namespace tarn
