/*
 * Shows the race to the player: markers along a progress bar, a list of positions with gaps, and
 * the objective panel. Init has to come first, as it sets the race length and pairs each racer
 * with a marker; LateUpdate then moves the markers by themselves. The slider, list and panel
 * change only when their setters are called, and those setters also fade a hidden group in. Row
 * texts are written through small character buffers, and rows are kept and reused between calls.
 */
#include "game/modes/career/CareerView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Resources.h"
#include "engine/localization/Localization.h"
#include "engine/math/Math.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/modes/career/CareerFinishPanel.h"
#include "game/modes/career/MarkerController.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"

namespace tarn {

namespace {

using engine::ui::CanvasGroup;
using engine::ui::RectTransform;

constexpr float kDefaultZLimit = 500.0F;  // m, when the scene has no floating origin

// The test for exactly zero keeps repeated calls from restarting a fade that is under way, so the
// setters can be called again and again.
void FadeInWhenHidden(CanvasGroup* group, float fadeTime) {
  if (group != nullptr && group->alpha() == 0.0F) engine::TweenFade(*group, 1.0F, fadeTime);
}

// One or two decimal digits at `at`; the count written.
int WriteNumber(int value, std::span<char> into, int at) {
  // Clamping holds the result to two characters, so the caller needs room for two from `at` on. A
  // value of 120 is written as 99, a negative one as 0.
  value = std::clamp(value, 0, 99);
  if (value >= 10) {
    into[static_cast<std::size_t>(at)] = static_cast<char>('0' + value / 10);
    into[static_cast<std::size_t>(at) + 1] = static_cast<char>('0' + value % 10);
    return 2;
  }
  into[static_cast<std::size_t>(at)] = static_cast<char>('0' + value);
  return 1;
}

}  // namespace

// ---- progress-bar markers ----

float Career::PlayerMarker::GetCurrentPosition() const {
  const engine::Transform* car = currentPosition.Get();
  if (car == nullptr) return 0.0F;
  const glm::vec3 position = car->position();
  const Tarn_FixFloatingOrigin* origin = Tarn_FixFloatingOrigin::Instance();
  if (origin == nullptr) return position.z;
  // The floating origin shifts the world back, so z alone is no race distance. The chunk index,
  // worked out from the car's own position, adds the lengths already passed: with a limit of 500,
  // chunk 3 and z 120 give 1620.
  return position.z + origin->ZLimit() * static_cast<float>(origin->GetChunkIdFromWorldPosition(position));
}

float Career::EnemyMarker::GetCurrentPosition() const {
  const engine::Transform* car = currentPosition.Get();
  if (car == nullptr) return 0.0F;
  const Tarn_FixFloatingOrigin* origin = Tarn_FixFloatingOrigin::Instance();
  const float zLimit = origin != nullptr ? origin->ZLimit() : kDefaultZLimit;
  // Unlike the player's marker, this one takes the origin's current chunk and not one derived from
  // the car's position.
  const int chunk = origin != nullptr ? origin->ChunkId : 0;
  return car->position().z + zLimit * static_cast<float>(chunk);
}

// ---- one row ----

void PlayerPositionItem::SetData(const PlayerPosition& entry, const PlayerPosition* ahead) {
  if (engine::ui::RichText* text = positionText.Get()) {
    std::array<char, 2> digits{};
    const int count = WriteNumber(entry.position, digits, 0);
    text->SetCharArray(digits, 0, count);
  }
  engine::ui::RichText* text = nameText.Get();
  // The name is looked up again only when the row changes to another racer. Rows are reused as
  // places change, so both the id and the player flag are compared, and `named_` forces the first
  // write.
  if (text != nullptr && (!named_ || entry.isPlayer != shownPlayer_ || entry.playerName != shownId_)) {
    named_ = true;
    shownPlayer_ = entry.isPlayer;
    shownId_ = entry.playerName;
    if (entry.isPlayer) {
      text->SetText(AdditionalParamsService::Nickname());
    } else if (engine::Localization::HasKey(entry.playerName)) {
      text->SetText(engine::Localization::GetTranslation(entry.playerName));
    } else {
      // A bot whose id has no translation gets the general bot name instead of showing its raw
      // key.
      text->SetText(engine::Localization::GetTranslation(emptyBotName, emptyBotName));
    }
  }
  ColorSettings(entry.isPlayer);
  SetDistanceSettings(entry, ahead);
  gameObject()->SetActive(true);
}

void PlayerPositionItem::ColorSettings(bool isPlayer) {
  if (engine::ui::Image* row = parent.Get()) row->SetColor(isPlayer ? myColor : otherColor);
  if (engine::ui::Image* image = icon.Get()) image->SetColor(isPlayer ? iconColor : otherIconColor);
}

void PlayerPositionItem::FormatGap(float metres, std::array<char, DistanceChars>& into) {
  // A negative gap counts as zero. The digits are cut off, not rounded: 1234 m is 1.234 km, which
  // gives whole 1 and hundredths 23, shown as "01.23km".
  const float km = std::max(metres, 0.0F) / 1000.0F;
  const auto whole = static_cast<long long>(km);
  const auto hundredths = static_cast<long long>((km - static_cast<float>(whole)) * 100.0F);
  into[0] = static_cast<char>('0' + whole / 10 % 10);
  into[1] = static_cast<char>('0' + whole % 10);
  into[2] = '.';
  into[3] = static_cast<char>('0' + hundredths / 10 % 10);
  into[4] = static_cast<char>('0' + hundredths % 10);
  into[5] = 'k';
  into[6] = 'm';
}

void PlayerPositionItem::SetDistanceSettings(const PlayerPosition& entry, const PlayerPosition* ahead) {
  engine::ui::RichText* text = distanceText.Get();
  if (text == nullptr) return;
  // The leader has nobody ahead and shows the empty-distance text. Comparing first avoids setting
  // the same text on every update.
  if (ahead == nullptr || entry.position == 1) {
    if (text->text() != emptyDistanceString) text->SetText(std::string_view(emptyDistanceString));
    return;
  }
  FormatGap(ahead->distance - entry.distance, distanceChars);
  text->SetCharArray(distanceChars);
}

void PlayerPositionItem::Hide() { gameObject()->SetActive(false); }

// ---- the HUD ----

float CareerView::SliderValue() const {
  const engine::ui::Slider* slider = finishSlider.Get();
  return slider != nullptr ? slider->value() : 0.0F;
}

void CareerView::MakeMarker(const engine::Template* prefab,
                            std::unique_ptr<Career::ISliderTrackable> trackable, bool onTop) {
  RectTransform* container = markersContainer.Get();
  if (prefab == nullptr || container == nullptr) return;
  engine::GameObject* made = engine::Instantiate(*prefab, container->transform());
  auto* rect = made != nullptr ? made->GetComponent<RectTransform>() : nullptr;
  if (rect == nullptr) return;
  // Later siblings are drawn over earlier ones. The player goes last and rivals first, so the
  // player's marker stays on top in whatever order the racers are visited.
  if (onTop) {
    rect->transform()->SetAsLastSibling();
  } else {
    rect->transform()->SetAsFirstSibling();
  }
  rect->SetAnchoredPosition({0.0F, 0.0F});
  trackableMarkers.emplace_back(std::move(trackable), rect);
}

// Can be called again for a new race: the old marker objects are destroyed and their list cleared
// before new ones are made, so none is left pointing at a former racer.
void CareerView::Init(const CareerRacers& racers, std::string_view playerId, float raceDistance) {
  finalPosition = raceDistance;
  if (RectTransform* container = markersContainer.Get()) {
    for (std::size_t i = 0; i < container->transform()->childCount(); ++i)
      engine::Destroy(container->transform()->GetChild(i)->gameObject());
  }
  trackableMarkers.clear();
  for (const auto& [id, racer] : racers) {
    if (id == playerId) {
      MakeMarker(playerMarkerPrefab, std::make_unique<Career::PlayerMarker>(racer.Get()), true);
    } else {
      MakeMarker(enemyMarkerPrefab, std::make_unique<Career::EnemyMarker>(racer.Get()), false);
    }
  }
}

// Returns the fade time even when no fade was started, so a caller can wait the same time in
// either case.
float CareerView::SetFinishPanel(std::string_view descriptionKey, std::string_view positionKey,
                                 float fadeTime) {
  FadeInWhenHidden(finishPanel.Get(), fadeTime);
  if (engine::ui::RichText* text = FinishTextDescription.Get())
    text->SetText(engine::Localization::GetTranslation(descriptionKey, descriptionKey));
  if (engine::ui::RichText* text = finishRacePosition.Get())
    text->SetText(engine::Localization::GetTranslation(positionKey, positionKey));
  return fadeTime;
}

float CareerView::HideFinishPanel(float fadeTime) {
  // Only a fully shown panel is faded out; one that is hidden or still fading is left as it is.
  if (CanvasGroup* group = finishPanel.Get(); group != nullptr && group->alpha() == 1.0F)
    engine::TweenFade(*group, 0.0F, fadeTime);
  return fadeTime;
}

void CareerView::SetSliderValue(float value, float fadeTime) {
  FadeInWhenHidden(sliderPanel.Get(), fadeTime);
  if (engine::ui::Slider* slider = finishSlider.Get()) slider->SetValue(value);
}

// Expects the list in race order, leader first, because each row measures its gap to the entry
// just before it.
void CareerView::SetPlayersPositionList(const std::vector<PlayerPosition>& positions, float fadeTime) {
  FadeInWhenHidden(playersPositionPanel.Get(), fadeTime);
  engine::Transform* grid = gridParent.Get();
  // Rows are added only when there are more racers than rows. The break on a failed row matters:
  // the list would not grow, and the loop would never end.
  while (playerPositionItems.size() < positions.size() && itemPrefab != nullptr && grid != nullptr) {
    engine::GameObject* made = engine::Instantiate(*itemPrefab, grid);
    auto* row = made != nullptr ? made->GetComponent<PlayerPositionItem>() : nullptr;
    if (row == nullptr) break;
    playerPositionItems.emplace_back(row);
  }
  for (std::size_t i = 0; i < positions.size() && i < playerPositionItems.size(); ++i) {
    PlayerPositionItem* row = playerPositionItems[i].Get();
    if (row == nullptr) continue;
    row->SetData(positions[i], i == 0 ? nullptr : &positions[i - 1]);
    if (positions[i].isPlayer) UpdateYourPosition(positions[i], static_cast<int>(positions.size()));
    row->gameObject()->SetActive(true);
  }
  // Rows left over from a longer list are hidden, not destroyed, and are used again when the list
  // grows.
  for (std::size_t i = positions.size(); i < playerPositionItems.size(); ++i)
    if (PlayerPositionItem* row = playerPositionItems[i].Get()) row->Hide();
}

void CareerView::UpdateYourPosition(const PlayerPosition& entry, int total) {
  engine::ui::RichText* text = yourPosition.Get();
  if (text == nullptr) return;
  // The second number starts right after the slash, wherever the first one ended: place 3 of 12
  // gives "3/12" and length 4. Passing the length keeps leftovers of a longer text, such as
  // "10/12", from showing.
  int length = WriteNumber(entry.position, yourPositionChars, 0);
  yourPositionChars[static_cast<std::size_t>(length++)] = '/';
  length += WriteNumber(total, yourPositionChars, length);
  text->SetCharArray(yourPositionChars, 0, length);
}

void CareerView::LateUpdate() {
  // Until Init has set a positive race length there is nothing to divide by, so the markers stay
  // where they are.
  if (finalPosition <= 0.0F) return;
  for (auto& [trackable, ref] : trackableMarkers) {
    RectTransform* rect = ref.Get();
    if (rect == nullptr) continue;
    // The marker of an inactive racer is switched off but kept in the list, so it comes back once
    // the racer is active again.
    if (trackable == nullptr || !trackable->IsActive()) {
      rect->gameObject()->SetActive(false);
      continue;
    }
    if (!rect->gameObject()->activeSelf()) rect->gameObject()->SetActive(true);
    // The share of the race covered, held between 0 and 1 so a car behind the start or past the
    // finish stays on the bar. At 1500 m of 3000 m it is 0.5, and both anchors move to the middle.
    const float p = engine::Clamp01(trackable->GetCurrentPosition() / finalPosition);
    rect->SetAnchors({p, 0.5F}, {p, 0.5F}, trackable->GetAnchorPosition());
  }
}

}  // namespace tarn
