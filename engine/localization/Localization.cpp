/*
 * Turns phrase keys into text from JSON string tables that are read on first use and then kept.
 * The static functions, the label resolver and the manager component share one LocalizationState,
 * reached through State(). Phrase queries go through Lookup, which yields nothing until a manager
 * has registered itself in Awake, then searches the current table and after it the English one.
 * The callers differ in what they do with a miss: return the key, a given fallback or nothing,
 * with or without a warning. Awake and SetCurrentLanguage also push new text to the labels, so
 * state has to be updated before they do.
 */
#include "engine/localization/Localization.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/ui/LocalizedLabel.h"

namespace tarn::engine {

namespace {

// `order` and `phrases` hold the same keys; the map alone would lose the authored sequence that
// Keys() returns.
struct StringTable {
  std::vector<std::string> order;  // keys as authored
  std::unordered_map<std::string, std::string> phrases;

  const std::string* Find(std::string_view key) const {
    auto it = phrases.find(std::string(key));
    return it == phrases.end() ? nullptr : &it->second;
  }
};

struct LocalizationState {
  Ref<LocalizationManager> manager;
  std::string current{Localization::kFallbackLanguage};
  // Stops Awake from replacing an explicit choice with the manager's defaultLanguage, even when
  // the choice was the language already current.
  bool chosen = false;  // a language was set before the start
  // Empty means not read yet; a list that failed to load is present but has no names, so the read
  // and its error are not repeated.
  std::optional<std::vector<std::string>> languages;
  // Lookup and Keys() hold pointers and references into one table while another may be added. That
  // works because std::map does not move its nodes on insertion.
  std::map<std::string, StringTable, std::less<>> tables;
  std::set<std::string, std::less<>> warnedKeys;
  Event<> languageChanged;
};

LocalizationState& State() { return Statics<LocalizationState>(); }

std::string Path(std::string_view file) {
  return std::string(Localization::kFolder) + "/" + std::string(file);
}

StringTable ReadTable(const std::string& language) {
  StringTable table;
  const std::optional<std::string> text = Resources::LoadText(Path(language + ".json"));
  if (!text) {
    Debug::LogWarning("[Localization] no string table for " + language);
    return table;
  }
  // The ordered variant keeps the keys as authored. With exceptions switched off, malformed text
  // gives a discarded value, which fails the is_object test below.
  const auto json = nlohmann::ordered_json::parse(*text, nullptr, false);
  if (!json.is_object()) {
    Debug::LogError("[Localization] the string table of " + language + " is not a JSON object");
    return table;
  }
  for (const auto& [key, value] : json.items()) {
    if (!value.is_string()) {
      std::string message = "[Localization] ";
      message.append(language).append(".").append(key).append(" is not text");
      Debug::LogWarning(message);
      continue;
    }
    // A key joins the order only when its phrase was really inserted, which keeps the two
    // containers in step.
    if (table.phrases.emplace(key, value.get<std::string>()).second) table.order.push_back(key);
  }
  return table;
}

const StringTable& Table(LocalizationState& s, const std::string& language) {
  auto it = s.tables.find(language);
  // Reading happens only after a failed find, so a language is loaded once. A missing or damaged
  // file is cached as an empty table, and its message is not logged on every lookup.
  if (it == s.tables.end()) it = s.tables.emplace(language, ReadTable(language)).first;
  return it->second;
}

bool Started(const LocalizationState& s) { return static_cast<bool>(s.manager); }

const std::string* Lookup(LocalizationState& s, std::string_view key) {
  if (!Started(s)) return nullptr;
  if (const std::string* phrase = Table(s, s.current).Find(key)) return phrase;
  // When English is current its table has just been searched, so a second search is skipped.
  if (s.current != Localization::kFallbackLanguage)
    return Table(s, std::string(Localization::kFallbackLanguage)).Find(key);
  return nullptr;
}

void WarnMissingOnce(LocalizationState& s, std::string_view key) {
  // The set is shared by the languages and not cleared on a switch: a key reported once stays
  // quiet afterwards.
  if (s.warnedKeys.emplace(key).second)
    Debug::LogWarning("[Localization] missing phrase \"" + std::string(key) + "\"");
}

// What localised labels show: the phrase, or nothing so the label keeps its text.
std::optional<std::string> ResolveForLabel(std::string_view key) {
  LocalizationState& s = State();
  if (const std::string* phrase = Lookup(s, key)) return *phrase;
  // A label with an empty key is not reported as missing, whereas GetTranslation(key) does report
  // an empty key.
  if (Started(s) && !key.empty()) WarnMissingOnce(s, key);
  return std::nullopt;
}

}  // namespace

// ---- LocalizationManager ------------------------------------------------------

void LocalizationManager::Awake() {
  LocalizationState& s = State();
  // The first manager keeps the role; a later one returns before it can touch the language or the
  // resolver.
  if (s.manager && s.manager.Get() != this) {
    Debug::LogWarning("[Localization] a second localisation manager is ignored", this);
    return;
  }
  // The order matters: Lookup refuses to answer until the manager is set, and the labels need both
  // the final language and the resolver before they are re-texted.
  s.manager = this;
  // An unknown defaultLanguage is passed over and the current language stays as it was.
  if (!s.chosen && Localization::HasLanguage(defaultLanguage)) s.current = defaultLanguage;
  ui::LocalizedLabel::SetResolver(&ResolveForLabel);
  ui::LocalizedLabel::RetextAll();
}

void LocalizationManager::OnDestroy() {
  LocalizationState& s = State();
  // A manager that was ignored in Awake must not shut the package down when it goes.
  if (s.manager.Get() != this) return;
  s.manager.Reset();
  ui::LocalizedLabel::SetResolver({});
}

// ---- Localization -------------------------------------------------------------

const std::vector<std::string>& Localization::LanguageNames() {
  LocalizationState& s = State();
  if (!s.languages) {
    // Filled before reading, so every later call returns this vector whether or not the load
    // succeeds.
    s.languages.emplace();
    const std::optional<std::string> text = Resources::LoadText(Path("Languages.json"));
    // A missing file becomes a null JSON value and ends in the same error branch as damaged text.
    const auto json = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (json.is_object() && json.contains("languages") && json["languages"].is_array()) {
      for (const auto& name : json["languages"])
        if (name.is_string()) s.languages->push_back(name.get<std::string>());
    } else {
      Debug::LogError("[Localization] the language list is missing or damaged");
    }
  }
  return *s.languages;
}

bool Localization::HasLanguage(std::string_view name) {
  const auto& names = LanguageNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool Localization::IsInitialized() { return Started(State()); }

const std::string& Localization::CurrentLanguage() { return State().current; }

bool Localization::SetCurrentLanguage(std::string_view name) {
  if (!HasLanguage(name)) {
    Debug::LogWarning("[Localization] unknown language \"" + std::string(name) + "\"");
    return false;
  }
  LocalizationState& s = State();
  // Compared before `current` is overwritten. Choosing the same language again still re-texts the
  // labels but raises no event.
  const bool changed = s.current != name;
  s.current = std::string(name);
  s.chosen = true;
  if (!Started(s)) return true;
  // Labels are updated first, so handlers of the event already find them in the new language.
  ui::LocalizedLabel::RetextAll();
  if (changed) s.languageChanged.Invoke();
  return true;
}

Event<>& Localization::languageChanged() { return State().languageChanged; }

std::string Localization::GetTranslation(std::string_view key) {
  LocalizationState& s = State();
  if (const std::string* phrase = Lookup(s, key)) return *phrase;
  if (Started(s)) WarnMissingOnce(s, key);
  return std::string(key);
}

std::string Localization::GetTranslation(std::string_view key, std::string_view fallback) {
  if (const std::string* phrase = Lookup(State(), key)) return *phrase;
  return std::string(fallback);
}

std::optional<std::string> Localization::TryGetTranslation(std::string_view key) {
  if (const std::string* phrase = Lookup(State(), key)) return *phrase;
  return std::nullopt;
}

bool Localization::HasKey(std::string_view key) { return Lookup(State(), key) != nullptr; }

std::vector<std::string> Localization::Keys() {
  LocalizationState& s = State();
  if (!Started(s)) return {};
  // With English keys a, b and current keys b, c the result is a, b, c.
  const StringTable& english = Table(s, std::string(kFallbackLanguage));
  std::vector<std::string> keys = english.order;
  if (s.current != kFallbackLanguage) {
    for (const std::string& key : Table(s, s.current).order)
      if (english.Find(key) == nullptr) keys.push_back(key);
  }
  return keys;
}

}  // namespace tarn::engine
