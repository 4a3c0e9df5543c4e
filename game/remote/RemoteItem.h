#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/json/Fields.h"
#include "game/base/IBaseItem.h"
#include "game/base/JsonSerializationHelper.h"
#include "game/base/Nullable.h"

namespace tarn {

namespace remote_detail {

struct FieldNameVisitor {
  std::vector<std::string>& names;
  template <class F>
  void operator()(const char* name, const F&) {
    names.emplace_back(name);
  }
};

// For each serialised field whose type is not a value type: whether it holds a value.
// Only nullable members can be empty; strings and lists always hold one. Numbers,
// enumerations and value records are not compared.
struct PresenceVisitor {
  std::vector<bool>& present;
  template <class F>
  void operator()(const char*, const F& value) {
    if constexpr (IsNullable<F>::value)
      present.push_back(value.has_value());
    else if constexpr (std::is_same_v<F, std::string> || requires { typename F::value_type; })
      present.push_back(true);
  }
};

}  // namespace remote_detail

// What the registry knows of one section class.
struct SectionClass {
  const std::type_info* type = nullptr;
  ConfigItemType itemType = ConfigItemType::None;
  std::shared_ptr<IBaseItem> (*create)() = nullptr;
  JsonRecordRef (*asRecord)(IBaseItem& section) = nullptr;
  std::vector<std::string> (*fieldNames)() = nullptr;
  std::vector<bool> (*referencePresence)(const IBaseItem& section) = nullptr;

  template <class T>
  static SectionClass Of() {
    SectionClass c;
    c.type = &typeid(T);
    c.itemType = T::RemoteItemType;
    c.create = [] { return std::static_pointer_cast<IBaseItem>(std::make_shared<T>()); };
    c.asRecord = [](IBaseItem& section) { return JsonRecordRef::Of(&static_cast<T&>(section)); };
    c.fieldNames = [] {
      std::vector<std::string> names;
      remote_detail::FieldNameVisitor visitor{names};
      T probe;
      T::TarnVisitFields(probe, visitor);
      return names;
    };
    c.referencePresence = [](const IBaseItem& section) {
      std::vector<bool> present;
      remote_detail::PresenceVisitor visitor{present};
      T::TarnVisitFields(static_cast<const T&>(section), visitor);
      return present;
    };
    return c;
  }
};

// The kind-to-class registry, built once from the section classes of the game.
class RemotesHelper {
 public:
  RemotesHelper() = delete;
  // The class of a kind; null for kinds without one.
  static const SectionClass* TryGetConfigType(ConfigItemType type);
};

// One remote parameter: its server name (also its cache key in the preference store),
// its section kind, the section's built-in default JSON, and the section parsed last.
class RemoteItem {
 public:
  // A text nesting deeper than this fails the validity rule.
  static constexpr std::size_t MaxTextDepth = 64;

  RemoteItem() = default;
  RemoteItem(std::string param, ConfigItemType itemType, std::string jsonDefault)
      : _param(std::move(param)), _itemType(itemType), _jsonDefault(std::move(jsonDefault)) {}

  const std::string& ParamName() const { return _param; }
  ConfigItemType Type() const { return _itemType; }
  const std::string& RawValue() const { return _value; }
  const std::string& JsonDefault() const { return _jsonDefault; }

  // The section parsed last; empty until the first parse. Replaced, never changed in
  // place, so a reader keeping an older section keeps reading what it had.
  std::shared_ptr<IBaseItem> CurrentClass;

  // Whether `text` may become the section: the rule of the section kinds, and no
  // deeper nesting than MaxTextDepth.
  bool IsValidValue(std::string_view text) const;
  // Makes the section from `text`, or from the default JSON when `text` is empty or
  // fails the validity rule.
  void ParseDataFromJsonOrUseDefault(std::string_view text);
  // A fresh section filled from the default JSON; empty for a kind without class.
  std::shared_ptr<IBaseItem> GetDefaultObject() const;

 private:
  // The filled section when `text` passes the validity rule, else null.
  std::shared_ptr<IBaseItem> TryParse(std::string_view text, const SectionClass& type) const;

  std::string _param;
  ConfigItemType _itemType = ConfigItemType::None;
  std::string _jsonDefault;
  std::string _value;
  // Sections replaced by a later parse, kept alive for readers that hold them.
  std::vector<std::shared_ptr<IBaseItem>> _replaced;
};

// How the parameters are authored: RemoteConfig/RemoteConfigData.json names each
// parameter, its kind and the text asset of its default JSON.
struct RemoteItemAsset {
  std::string _param;
  ConfigItemType _itemType = ConfigItemType::None;
  std::string _jsonDefault;  // resource path of the default JSON text
  TARN_FIELDS(_param, _itemType, _jsonDefault)
};

struct RemoteConfigDataAsset {
  std::vector<RemoteItemAsset> RemoteItems;
  TARN_FIELDS(RemoteItems)
};

// The parameters in use, in order. Entries may be empty.
struct RemoteConfigData {
  static constexpr std::string_view DefaultPath = "RemoteConfig/RemoteConfigData";

  std::vector<std::shared_ptr<RemoteItem>> RemoteItems;

  // Section class -> section, in list order; entries without a section are skipped and
  // a later entry of the same class replaces an earlier one.
  std::map<std::type_index, std::shared_ptr<IBaseItem>> GetAllConfigs() const;

  // The authored data at `path` (loading it twice gives the same object); null when it
  // is missing or unreadable (logged). An entry without a parameter name is empty.
  static std::shared_ptr<RemoteConfigData> Load(std::string_view path = DefaultPath);
};

}  // namespace tarn
