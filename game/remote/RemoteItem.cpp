/*
 * Turns the text of a remote parameter into a typed section object, falling back to the
 * parameter's default JSON when the text cannot be used. Load builds the item list from the
 * authored asset; each item then looks its kind up in a registry that supplies functions to
 * create, fill and inspect the matching class, so the parsing code names no concrete section.
 * IsValidValue and ParseDataFromJsonOrUseDefault both go through TryParse and so apply the same
 * rule. GetAllConfigs indexes the current sections by class, and an item contributes nothing to it
 * until its first parse.
 */
#include "game/remote/RemoteItem.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "engine/text/EnumNames.h"
#include "engine/text/Format.h"
#include "game/base/GameSections.h"
#include "game/core/data/RuntimeOptions.h"
#include "game/remote/sections/CareerSections.h"
#include "game/remote/sections/TleSections.h"

namespace tarn {

namespace {

// FNV-1a over the text, as 16 hex digits: enough to tell two documents apart in a log.
std::string DocumentDigest(std::string_view text) {
  constexpr std::uint64_t kOffset = 14695981039346656037ULL;
  constexpr std::uint64_t kPrime = 1099511628211ULL;
  std::uint64_t hash = kOffset;
  for (const char c : text) {
    // Without the cast, a byte above 0x7F could be sign-extended where char is signed, which would
    // flip the upper bits of the hash too and change the digest between platforms.
    hash ^= static_cast<unsigned char>(c);
    hash *= kPrime;
  }
  // Sixteen digits and the terminating zero; the format pads with leading zeros, so the digest has
  // a fixed length.
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(hash));
  return out;
}

}  // namespace

std::string ToString(ConfigItemType type) {
  static constexpr engine::EnumName<ConfigItemType> kNames[] = {
      {ConfigItemType::None, "None"},
      {ConfigItemType::Events, "Events"},
      {ConfigItemType::CareerBossesSettings, "CareerBossesSettings"},
      {ConfigItemType::CareersRewards, "CareersRewards"},
      {ConfigItemType::MapsSettings, "MapsSettings"},
      {ConfigItemType::SecondCareerParams, "SecondCareerParams"},
      {ConfigItemType::GoogleAdsAdImpressionParams, "GoogleAdsAdImpressionParams"},
      {ConfigItemType::InternetConnectionTrigger, "InternetConnectionTrigger"},
      {ConfigItemType::CareerChangesSettings, "CareerChangesSettings"},
      {ConfigItemType::CareerEnergySettings, "CareerEnergySettings"},
      {ConfigItemType::CareerBotsSettings, "CareerBotsSettings"},
      {ConfigItemType::CarPricesSettings, "CarPricesSettings"},
      {ConfigItemType::CareerAdditionalRewards, "CareerAdditionalRewards"},
      {ConfigItemType::MonoseriesEnabled, "MonoseriesEnabled"},
      {ConfigItemType::TleRemoteSettings, "TleRemoteSettings"},
      {ConfigItemType::TLERaceBalance, "TLERaceBalance"},
      {ConfigItemType::EnergyServiceConfig, "EnergyServiceConfig"},
      {ConfigItemType::GarageTutorial, "GarageTutorial"},
      {ConfigItemType::OrganicAds, "OrganicAds"},
      {ConfigItemType::MainMenuCarStrip, "MainMenuCarStrip"},
  };
  return engine::EnumNameOrNumber(type, kNames);
}

// ---- registry ----

namespace {

struct SectionRegistry {
  bool built = false;
  std::map<ConfigItemType, SectionClass> _typesMap;
};

// emplace keeps the first class registered for a kind, so a second class with the same
// RemoteItemType would be ignored without an error.
template <class... Sections>
void RegisterAll(std::map<ConfigItemType, SectionClass>& map) {
  (map.emplace(Sections::RemoteItemType, SectionClass::Of<Sections>()), ...);
}

}  // namespace

// The first call fills the registry and later ones only search it. A section class has to be in
// the list below, or its kind is handled as one without a class. The returned pointer stays good
// while the registry lives, because map nodes do not move and no entry is removed.
const SectionClass* RemotesHelper::TryGetConfigType(ConfigItemType type) {
  SectionRegistry& registry = engine::Statics<SectionRegistry>();
  if (!registry.built) {
    RegisterAll<Events, CareerBossesSettings, CareersRewardsRemoteConfig, MapsConfig, GoogleAdsAdImpression,
                InternetConnectionTrigger, CareerCarRewardParams, CareerEnergyConfig, CareerBotsSettings,
                CarPrices, CareerAdditionalRewardsRemoteConfig, MonoseriesEnabled, TleRemoteSettings,
                TLERaceBalance, EnergyConfig, GarageTutorialConfig, OrganicAdsConfig, MainMenuCarStripConfig>(
        registry._typesMap);
    registry.built = true;
  }
  auto it = registry._typesMap.find(type);
  return it == registry._typesMap.end() ? nullptr : &it->second;
}

// ---- the validity rule and the fallback ----

namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // Sizes are compared first because this form of std::equal reads as many characters from b as a
  // has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The text without the line breaks a file ends with, so each log line stays one line.
std::string Trimmed(std::string_view text) {
  const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// Whether the object names at least one serialised field of the class.
bool NamesAField(const nlohmann::json& object, const std::vector<std::string>& fields, bool ignoreCase) {
  // A class without serialised fields has nothing to match, so even {} passes for it.
  if (fields.empty()) return true;
  for (auto it = object.begin(); it != object.end(); ++it) {
    for (const std::string& field : fields) {
      if (ignoreCase ? EqualsIgnoreCase(it.key(), field) : it.key() == field) return true;
    }
  }
  return false;
}

}  // namespace

// Returns null for each kind of refusal and leaves the item itself unchanged, so it can serve both
// as a pure check and as the first half of a real parse.
std::shared_ptr<IBaseItem> RemoteItem::TryParse(std::string_view text, const SectionClass& type) const {
  if (text.empty()) return nullptr;
  // The last argument turns exceptions off: malformed text gives a discarded value, which the next
  // line tests together with arrays and bare values at the top level.
  const nlohmann::json parsed = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return nullptr;
  // Outside text: refused before the readers below walk it recursively, and before it
  // can reach the cache and the log.
  if (engine::JsonDeeperThan(parsed, MaxTextDepth)) return nullptr;
  // An object that shares no key with the class is refused, so it leads to the default JSON and
  // not to a section that nothing was written to. Key case is ignored just for the classes that
  // UsesLibraryJson reports.
  if (!NamesAField(parsed, type.fieldNames(), JsonSerializationHelper::UsesLibraryJson(*type.type)))
    return nullptr;

  std::shared_ptr<IBaseItem> section = type.create();
  if (!JsonSerializationHelper::PopulateObject(text, type.asRecord(*section))) return nullptr;

  // Top-level reference fields that the default fills must be filled by the text too.
  std::shared_ptr<IBaseItem> reference = type.create();
  // The default is parsed into a second section to learn which nullable fields the text must
  // supply. With {true, true} from the default and {true, false} from the text, the second field
  // refuses the text; the reverse passes, since a text may fill more than the default does. If the
  // default itself cannot be read, this comparison is skipped.
  if (JsonSerializationHelper::PopulateObject(_jsonDefault, type.asRecord(*reference))) {
    const std::vector<bool> expected = type.referencePresence(*reference);
    const std::vector<bool> actual = type.referencePresence(*section);
    for (std::size_t i = 0; i < expected.size() && i < actual.size(); ++i)
      if (expected[i] && !actual[i]) return nullptr;
  }
  return section;
}

// Does the whole parse and discards the section. Empty text and a kind without a class both give
// false.
bool RemoteItem::IsValidValue(std::string_view text) const {
  const SectionClass* type = RemotesHelper::TryGetConfigType(_itemType);
  return type != nullptr && TryParse(text, *type) != nullptr;
}

void RemoteItem::ParseDataFromJsonOrUseDefault(std::string_view text) {
  const SectionClass* type = RemotesHelper::TryGetConfigType(_itemType);
  const std::string kind = ToString(_itemType);
  // Returning here leaves the previous section and raw value in place.
  if (type == nullptr) {
    engine::Debug::LogError(engine::FormatString("Failed to get type {0}", kind));
    return;
  }

  std::shared_ptr<IBaseItem> section = TryParse(text, *type);
  // A copy, so `text` may be a view of this item's own RawValue(), which is overwritten further
  // down.
  std::string used(text);
  if (section == nullptr) {
    // Empty text is the ordinary way to ask for the default, so just a refused text is logged as
    // an error.
    if (!text.empty())
      engine::Debug::LogError(
          engine::FormatString("Failed to Parse.Type: {0} use default Params: {1}", kind, _jsonDefault));
    used = _jsonDefault;
    section = type->create();
    // The new section is kept even when the default cannot be read, so for a registered kind
    // CurrentClass is non-null after this method.
    if (!JsonSerializationHelper::PopulateObject(_jsonDefault, type->asRecord(*section)))
      engine::Debug::LogError(engine::FormatString("Target is null.Type: {0}", kind));
  }

  _value = std::move(used);
  // The old section is moved aside, not released, because the raw-pointer TryGetConfig of the
  // service hands out pointers that do not own it.
  if (CurrentClass) _replaced.push_back(std::move(CurrentClass));
  CurrentClass = std::move(section);
  // A document can be tens of kilobytes: the log names it by size and digest unless
  // asked for the whole text.
  if (RuntimeOptions::Current().logDocuments) {
    engine::Debug::Log(engine::FormatString("Type: {0}, Params: {1}", kind, _value));
  } else {
    engine::Debug::Log(engine::FormatString("Type: {0}, Params: {1} bytes, digest {2}", kind,
                                            static_cast<int>(_value.size()), DocumentDigest(_value)));
  }
}

// Builds a new object on each call and does not store it, so a caller can change the result
// without affecting CurrentClass.
std::shared_ptr<IBaseItem> RemoteItem::GetDefaultObject() const {
  const SectionClass* type = RemotesHelper::TryGetConfigType(_itemType);
  if (type == nullptr) {
    engine::Debug::LogError(engine::FormatString("Failed to get type {0}", ToString(_itemType)));
    return nullptr;
  }
  std::shared_ptr<IBaseItem> section = type->create();
  JsonSerializationHelper::PopulateObject(_jsonDefault, type->asRecord(*section));
  return section;
}

// ---- the authored list ----

std::map<std::type_index, std::shared_ptr<IBaseItem>> RemoteConfigData::GetAllConfigs() const {
  std::map<std::type_index, std::shared_ptr<IBaseItem>> configs;
  for (const auto& item : RemoteItems) {
    if (!item || !item->CurrentClass) continue;
    // typeid of the reference yields the dynamic class, which is the key the service's lookups
    // use; typeid of the pointer would give the same type for each item.
    const IBaseItem& section = *item->CurrentClass;
    configs[std::type_index(typeid(section))] = item->CurrentClass;
  }
  return configs;
}

std::shared_ptr<RemoteConfigData> RemoteConfigData::Load(std::string_view path) {
  // Data registered by an earlier call is reused, along with the sections already parsed into it.
  if (auto loaded = engine::Resources::Find<RemoteConfigData>(path)) return loaded;
  std::shared_ptr<RemoteConfigDataAsset> asset = engine::Resources::Load<RemoteConfigDataAsset>(path);
  if (!asset) {
    engine::Debug::LogError("[RemoteConfigData] " + std::string(path) + " is missing");
    return nullptr;
  }
  auto data = std::make_shared<RemoteConfigData>();
  for (const RemoteItemAsset& entry : asset->RemoteItems) {
    if (entry._param.empty()) {
      // The null entry keeps later items at their authored positions, so code walking the list has
      // to test for null.
      data->RemoteItems.push_back(nullptr);
      continue;
    }
    // If the text asset is missing, the item is still created, with an empty default.
    std::string defaultText;
    if (auto text = engine::Resources::LoadText(entry._jsonDefault))
      defaultText = Trimmed(*text);
    else
      engine::Debug::LogError("[RemoteConfigData] the default JSON " + entry._jsonDefault + " of " +
                              entry._param + " is missing");
    data->RemoteItems.push_back(
        std::make_shared<RemoteItem>(entry._param, entry._itemType, std::move(defaultText)));
  }
  // Reached just on success, so a path whose asset was missing is tried again on the next call.
  engine::Resources::Register<RemoteConfigData>(std::string(path), data);
  return data;
}

}  // namespace tarn
