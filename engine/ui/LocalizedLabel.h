#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ui/UIBehaviour.h"

namespace tarn::engine::ui {

class TextGraphic;

// A label whose text comes from a translation key. The localisation layer registers
// the resolver of its application; until it does, no label is re-texted. A key the
// resolver does not know (nothing returned) leaves the label's text as it is.
class LocalizedLabel : public UIBehaviour {
 public:
  using Resolver = std::function<std::optional<std::string>(std::string_view key)>;

  static void SetResolver(Resolver resolver);
  static bool HasResolver();
  // Re-texts every enabled localised label of the application (after a language
  // switch).
  static void RetextAll();

  const std::string& key() const { return key_; }
  // Sets the key and re-texts the label.
  void SetKey(std::string key);
  // The text component on the same object (either kind).
  TextGraphic* label() const;
  // Resolves the key into the label now; false when nothing was resolved.
  bool Refresh();

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::string key_;
};

}  // namespace tarn::engine::ui
