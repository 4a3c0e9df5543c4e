#pragma once

// The localisation package: string tables by key for the game's languages,
// authored as `assets/Localization/<Language>.json` (an object of key -> text),
// with the language names, in the package's order, in
// `assets/Localization/Languages.json`.
//
// Nothing is resolved before the package's root component exists: until a
// LocalizationManager wakes, lookups give their fallback, no table is read and no
// localised label is re-texted. From then on a lookup tries the current language,
// then English, then gives the fallback (the key itself unless one is given).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn::engine {

// The root component. The first one to wake initialises the package for its
// application; while it lives, localised text resolves.
class LocalizationManager : public Component {
 public:
  // The language used when none was chosen before the package started.
  std::string defaultLanguage = "English";

  void Awake() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }
};

class Localization {
 public:
  static constexpr std::string_view kFallbackLanguage = "English";
  static constexpr std::string_view kFolder = "Localization";

  // The names the package knows, in its order (read from the authored list; it
  // holds no phrases, so it may be read before the package starts).
  static const std::vector<std::string>& LanguageNames();
  static bool HasLanguage(std::string_view name);

  // A localisation manager exists (the package has started).
  static bool IsInitialized();

  static const std::string& CurrentLanguage();
  // Switches to a known language and re-texts every localised label. Before the
  // package starts it only remembers the choice. An unknown name is logged and
  // changes nothing.
  static bool SetCurrentLanguage(std::string_view name);
  // Raised after the current language changed (once the package has started).
  static Event<>& languageChanged();

  // The phrase in the current language, else in English, else the key itself (a
  // warning, once per key, says the key is missing). Before the start: the key.
  static std::string GetTranslation(std::string_view key);
  // As above with a fallback of the caller's instead of the key, and no warning.
  static std::string GetTranslation(std::string_view key, std::string_view fallback);
  // The phrase in the current language or English; nothing when neither has it or
  // the package has not started.
  static std::optional<std::string> TryGetTranslation(std::string_view key);
  static bool HasKey(std::string_view key);
  // The keys of the English table in authored order, then those only the current
  // language has. Empty before the start.
  static std::vector<std::string> Keys();
};

}  // namespace tarn::engine
