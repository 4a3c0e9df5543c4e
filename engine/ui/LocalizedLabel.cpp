/*
 * Fills text components from translation keys through a resolver held in the UIRegistry. Enabled
 * labels register themselves there, so a language switch can reach them all, and each one resolves
 * its key again when enabled.
 */
#include "engine/ui/LocalizedLabel.h"

#include "engine/core/Application.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRegistry.h"

namespace tarn::engine::ui {

void LocalizedLabel::SetResolver(Resolver resolver) {
  UIRegistry::Current().localizedTextResolver = std::move(resolver);
}

bool LocalizedLabel::HasResolver() { return static_cast<bool>(UIRegistry::Current().localizedTextResolver); }

void LocalizedLabel::RetextAll() {
  // A copy, since refreshing can run code that enables or disables labels and so changes the list.
  const std::vector<LocalizedLabel*> labels = UIRegistry::Current().localizedLabels;
  for (LocalizedLabel* label : labels) label->Refresh();
}

void LocalizedLabel::SetKey(std::string key) {
  key_ = std::move(key);
  // A disabled label only stores the key; OnEnable resolves it later.
  if (isActiveAndEnabled()) Refresh();
}

TextGraphic* LocalizedLabel::label() const { return gameObject()->GetComponent<TextGraphic>(); }

bool LocalizedLabel::Refresh() {
  const auto& resolver = UIRegistry::Of(*this).localizedTextResolver;
  TextGraphic* text = label();
  if (!resolver || text == nullptr || key_.empty()) return false;
  std::optional<std::string> value = resolver(key_);
  if (!value) return false;
  text->SetText(std::move(*value));
  return true;
}

void LocalizedLabel::OnEnable() {
  AddUnique(UIRegistry::Of(*this).localizedLabels, this);
  Refresh();
}

void LocalizedLabel::OnDisable() { RemoveValue(UIRegistry::Of(*this).localizedLabels, this); }

}  // namespace tarn::engine::ui
