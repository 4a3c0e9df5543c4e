/*
 * Switches one standings row between its looks: everything hidden, the separator line in place of
 * the texts, or the texts with place, name and gap. HidePanel and IsLine toggle the child objects;
 * SetPosition selects the text look before it fills and colours it. Missing references are
 * skipped, so a row may lack some of its parts.
 */
#include "game/scene/hud/PlayerView.h"

#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/text/Utf8.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace tarn {

namespace {

void SetShown(engine::Component* component, bool shown) {
  if (component != nullptr) component->gameObject()->SetActive(shown);
}

// Tries both text types, since each has its own size setter; a null pointer fails both casts and
// is skipped. Plain text takes a whole number, so a fraction is cut off.
void SetSize(engine::ui::TextGraphic* text, float size) {
  if (auto* rich = dynamic_cast<engine::ui::RichText*>(text)) rich->SetFontSize(size);
  if (auto* plain = dynamic_cast<engine::ui::Text*>(text)) plain->SetFontSize(static_cast<int>(size));
}

void SetColour(engine::ui::TextGraphic* text, const engine::Color& colour) {
  if (text != nullptr) text->SetColor(colour);
}

}  // namespace

void PlayerView::ShowTexts(bool shown) {
  SetShown(positionText.Get(), shown);
  SetShown(playerNameText.Get(), shown);
  SetShown(distanceText.Get(), shown);
}

void PlayerView::HidePanel() {
  if (engine::ui::Image* highlight = image.Get()) highlight->SetEnabled(false);
  ShowTexts(false);
  SetShown(line.Get(), false);
}

void PlayerView::IsLine(bool needLine) {
  ShowTexts(!needLine);
  SetShown(line.Get(), needLine);
}

void PlayerView::SetLine() { IsLine(true); }

void PlayerView::ChangeTextSize(bool needToChange) {
  const float size = needToChange ? LargeFont : SmallFont;
  SetSize(positionText.Get(), size);
  SetSize(playerNameText.Get(), size);
  SetSize(distanceText.Get(), size);
}

std::string PlayerView::FormatDistance(float distance) {
  char text[48];
  const double shown = std::abs(static_cast<double>(distance));
  // The sign is printed apart from the absolute value, so a gap of -0.001 still reads "- 0.00 km".
  // The buffer just holds the largest float: 39 digits with sign, spaces, decimals and unit take
  // 47 characters, plus the terminator.
  std::snprintf(text, sizeof text, "%s %.2f km", distance > 0.0F ? "+" : distance < 0.0F ? "-" : "", shown);
  return text;
}

std::string PlayerView::ShortName(const std::string& name, bool isPlayer) {
  const int limit = isPlayer ? LocalNameChars : OtherNameChars;
  // A name exactly at the limit stays whole; a local name of 13 characters keeps 8 and becomes 11
  // with the dots.
  if (engine::utf8::Count(name) <= limit) return name;
  return engine::utf8::Prefix(name, ShortNameChars) + "...";
}

void PlayerView::SetPosition(int index, const std::string& name, float distance,
                             const platform::mp::Player& player, bool isPlayer) {
  // Turns the texts back on, as HidePanel may have switched them off earlier in the frame.
  IsLine(false);
  ChangeTextSize(index == 1 || isPlayer);
  if (engine::ui::RichText* place = positionText.Get()) place->SetText(std::to_string(index));
  const std::string shortName = ShortName(name, isPlayer);
  if (engine::ui::TextGraphic* nameText = playerNameText.Get()) nameText->SetText(shortName);
  if (engine::ui::TextGraphic* gap = distanceText.Get())
    gap->SetText(isPlayer ? std::string() : FormatDistance(distance));
  const engine::Color colour = isPlayer ? playerTextColor : engine::Color::white();
  if (engine::ui::Image* highlight = image.Get()) highlight->SetEnabled(isPlayer);
  SetColour(positionText.Get(), colour);
  SetColour(playerNameText.Get(), colour);
  SetColour(distanceText.Get(), colour);
  Name = shortName;
  Id = index;
  View = transform();
  Player = player;
}

}  // namespace tarn
