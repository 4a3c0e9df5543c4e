/*
 * Ranks the racers by z and draws them as a list of reusable rows. Initialize must come first, as
 * it creates one record per racer id. While shown, the controller calls Rank each frame: it
 * refreshes the distances from the transforms, sorts the records, and passes them with the local
 * player's place to the view. The view matches row i to record i, creates rows when there are too
 * few and hides the surplus. Showing and hiding go through a single fade tween, which each new
 * show or hide replaces.
 */
#include "game/scene/hud/RaceLeaderboardController.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace tarn {

namespace {

constexpr float kFadeSeconds = 1.0F;

// One or two digits (the numbers stay below 100).
int WriteNumber(char* out, int value) {
  // Returns the number of characters written, so the caller can append after them: 7 writes one,
  // 12 writes two. The value must not be negative.
  if (value <= 9) {
    out[0] = static_cast<char>('0' + value);
    return 1;
  }
  out[0] = static_cast<char>('0' + (value / 10) % 10);
  out[1] = static_cast<char>('0' + value % 10);
  return 2;
}

}  // namespace

PlayerEntry::PlayerEntry(int id, std::string displayName, engine::Transform* transform, bool isCurrentPlayer)
    : id(id), displayName(std::move(displayName)), isCurrentPlayer(isCurrentPlayer), transform(transform) {}

glm::vec3 PlayerEntry::Position() const {
  const engine::Transform* t = transform.Get();
  return t != nullptr ? t->position() : glm::vec3(0.0F);
}

// ---- the row ----

void RaceLeaderboardElement::Show() { gameObject()->SetActive(true); }
void RaceLeaderboardElement::Hide() { gameObject()->SetActive(false); }

void RaceLeaderboardElement::SetData(const RaceLeaderboardElementData& data) {
  // Places are stored from 0 and shown from 1.
  if (engine::ui::RichText* text = _positionText.Get()) text->SetText(std::to_string(data.position + 1));
  if (engine::ui::RichText* text = _nameText.Get()) text->SetText(data.displayName);
  SetActive(data.isActive);
}

// A retired racer's row stays visible but dimmed, with its inactive marker switched on.
void RaceLeaderboardElement::SetActive(bool active) {
  if (engine::GameObject* inactive = _inactiveStateObject.Get()) inactive->SetActive(!active);
  if (engine::ui::CanvasGroup* group = _canvasGroup.Get()) group->SetAlpha(active ? 1.0F : _inactiveAlpha);
}

// Writes only the four digits; the dot and the unit stay as the array was initialised. Digits are
// cut, not rounded: 1234 m is 1.234 km, whole 1 and fraction 23, shown as "01.23km". The distance
// must not be negative, since the digits are computed as offsets from '0'.
void RaceLeaderboardElement::SetDistance(float distance) {
  const float km = distance / 1000.0F;
  const int whole = static_cast<int>(km);
  const int fraction = static_cast<int>((km - static_cast<float>(whole)) * 100.0F);
  _distanceChars[0] = static_cast<char>('0' + (whole / 10) % 10);
  _distanceChars[1] = static_cast<char>('0' + whole % 10);
  _distanceChars[3] = static_cast<char>('0' + (fraction / 10) % 10);
  _distanceChars[4] = static_cast<char>('0' + fraction % 10);
  if (engine::ui::RichText* text = _distanceText.Get())
    text->SetText(std::string_view(_distanceChars.data(), _distanceChars.size()));
}

void RaceLeaderboardElement::HideDistance() {
  if (engine::ui::RichText* text = _distanceText.Get()) text->SetText(std::string());
}

void RaceLeaderboardElement::SetBackgroundColor(const engine::Color& color) {
  if (engine::ui::Image* image = _background.Get()) image->SetColor(color);
}

void RaceLeaderboardElement::SetIconColor(const engine::Color& color) {
  if (engine::ui::Image* image = _icon.Get()) image->SetColor(color);
}

// ---- the view ----

void RaceLeaderboardView::Show(float duration) {
  // Ends a running fade first, so that an earlier Hide doesn't work against this one or switch the
  // object off when it completes.
  if (_fadeTween.IsActive()) _fadeTween.Kill();
  gameObject()->SetActive(true);
  engine::ui::CanvasGroup* group = _canvasGroup.Get();
  if (group == nullptr) return;
  engine::Ref<engine::ui::CanvasGroup> ref = group;
  // The fade starts from the present alpha, so showing a half-hidden view carries on from there
  // without a jump. The callbacks hold a Ref and test it, because the group may be gone before the
  // tween ends.
  _fadeTween = engine::Tweens::To<float>([ref] { return ref ? ref->alpha() : 1.0F; },
                                         [ref](float a) {
                                           if (ref) ref->SetAlpha(a);
                                         },
                                         1.0F, duration)
                   .SetEase(engine::Ease::Linear);
}

void RaceLeaderboardView::Hide(float duration) {
  if (_fadeTween.IsActive()) _fadeTween.Kill();
  engine::ui::CanvasGroup* group = _canvasGroup.Get();
  // Without a group there is nothing to fade, so the object is switched off at once and the
  // duration is ignored.
  if (group == nullptr) {
    gameObject()->SetActive(false);
    return;
  }
  engine::Ref<engine::ui::CanvasGroup> ref = group;
  engine::Ref<engine::GameObject> self = gameObject();
  _fadeTween = engine::Tweens::To<float>([ref] { return ref ? ref->alpha() : 0.0F; },
                                         [ref](float a) {
                                           if (ref) ref->SetAlpha(a);
                                         },
                                         0.0F, duration)
                   .SetEase(engine::Ease::Linear)
                   .OnComplete([self] {
                     // The object must stay active until the alpha reaches 0; switching it off
                     // earlier would end the fade through OnDisable.
                     if (self) self->SetActive(false);
                   });
}

void RaceLeaderboardView::ShowImmediate() {
  if (_fadeTween.IsActive()) _fadeTween.Kill();
  if (engine::ui::CanvasGroup* group = _canvasGroup.Get()) group->SetAlpha(1.0F);
  gameObject()->SetActive(true);
}

void RaceLeaderboardView::HideImmediate() {
  if (_fadeTween.IsActive()) _fadeTween.Kill();
  if (engine::ui::CanvasGroup* group = _canvasGroup.Get()) group->SetAlpha(0.0F);
  gameObject()->SetActive(false);
}

// Drops the fade when the object is switched off from elsewhere, so it doesn't go on changing the
// alpha of a hidden view.
void RaceLeaderboardView::OnDisable() {
  if (_fadeTween.IsActive()) _fadeTween.Kill();
}

// Rows belong to places, not to racers: a row keeps the position it got on creation, and an
// overtake only changes the data written into it.
void RaceLeaderboardView::DisplayElements(const std::vector<RaceLeaderboardElementData>& records) {
  engine::ui::RectTransform* root = _elementsRoot.Get();
  float rowHeight = 0.0F;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const RaceLeaderboardElementData& record = records[i];
    // An empty slot, whether past the end or left by a destroyed row, gets a new row below.
    RaceLeaderboardElement* row = i < _availableElements.size() ? _availableElements[i].Get() : nullptr;
    if (row == nullptr) {
      const engine::Template* prefab = engine::Resources::LoadTemplate(_elementTemplate);
      // Without a template or a root no row can be made, so the pass stops here: rows already
      // written stay, while hiding the surplus and resizing the root are left out.
      if (prefab == nullptr || root == nullptr) return;
      engine::GameObject* go = engine::Instantiate(*prefab, root->transform());
      row = go->GetComponent<RaceLeaderboardElement>();
      if (row == nullptr) return;
      if (auto* rect = go->GetComponent<engine::ui::RectTransform>()) {
        rowHeight = rect->sizeDelta().y;
        // Rows are stacked downwards by index: at a height of 40 the third row, index 2, sits at
        // -80.
        rect->SetAnchoredPosition({0.0F, -rowHeight * static_cast<float>(i)});
      }
      if (i < _availableElements.size()) {
        _availableElements[i] = row;
      } else {
        _availableElements.emplace_back(row);
      }
    }
    row->Show();
    row->SetActive(record.isActive);
    // The leader has no gap to show, and a retired racer's is hidden. Rank puts active racers
    // first by falling z, so record 0 is the leader and the gap of an active row is not negative.
    if (i > 0 && record.isActive) {
      row->SetDistance(records[0].currentDistance - record.currentDistance);
    } else {
      row->HideDistance();
    }
    const RaceLeaderboardElement::VisualSettings& colours =
        record.isCurrentPlayer ? _playerElementVisualSettings : _otherElementsVisualSettings;
    row->SetBackgroundColor(colours.backgroundColor);
    row->SetIconColor(colours.iconColor);
    row->SetData(record);
  }
  // Surplus rows are hidden and kept, ready for a longer list.
  for (std::size_t i = records.size(); i < _availableElements.size(); ++i)
    if (RaceLeaderboardElement* row = _availableElements[i].Get()) row->Hide();
  const int count = static_cast<int>(records.size());
  // The root is resized only when the number of records changes. The height is read again from the
  // first row, because rowHeight is still 0 when this pass created no row. Six rows of 40 make a
  // root 240 high.
  if (count != _lastActiveElements && root != nullptr && !_availableElements.empty()) {
    if (const RaceLeaderboardElement* first = _availableElements.front().Get())
      if (const auto* rect = first->GetComponent<engine::ui::RectTransform>())
        rowHeight = rect->sizeDelta().y;
    root->SetSizeDelta({root->sizeDelta().x, rowHeight * static_cast<float>(count)});
    _lastActiveElements = count;
  }
}

// The longest text, such as "12/34", fills the five-character buffer exactly, so both numbers must
// stay below 100.
void RaceLeaderboardView::UpdatePlayerPosition(int currentPosition, int totalPlayers) {
  int length = WriteNumber(_playerPosition.data(), currentPosition);
  _playerPosition[static_cast<std::size_t>(length++)] = '/';
  length += WriteNumber(_playerPosition.data() + length, totalPlayers);
  if (engine::ui::RichText* text = _playerPositionText.Get())
    text->SetText(std::string_view(_playerPosition.data(), static_cast<std::size_t>(length)));
}

// ---- the controller ----

void RaceLeaderboardController::Awake() {
  // The view starts hidden at alpha 0, from which the first Show fades it in.
  if (RaceLeaderboardView* view = _view.Get()) view->HideImmediate();
}

void RaceLeaderboardController::Initialize(const std::vector<PlayerEntry>& players) {
  _sortedElements.clear();
  _allPlayers = players;
  // Lowest z first, so the indices stored here run from the back of the field; Rank replaces them
  // with real places.
  std::stable_sort(_allPlayers.begin(), _allPlayers.end(), [](const PlayerEntry& a, const PlayerEntry& b) {
    return a.Position().z < b.Position().z;
  });
  // -1 marks that there is no local racer; if several entries are flagged, the last one counts.
  _targetPlayerId = -1;
  for (std::size_t i = 0; i < _allPlayers.size(); ++i) {
    const PlayerEntry& entry = _allPlayers[i];
    // A later entry of the same id replaces the earlier.
    if (RaceLeaderboardElementData* old = Record(entry.id)) {
      *old = RaceLeaderboardElementData(static_cast<int>(i), entry.displayName, entry.Position().z,
                                        entry.isCurrentPlayer);
      // The constructor doesn't take the id, so it must be set again after the assignment, or
      // later lookups by this id would miss the record.
      old->id = entry.id;
    } else {
      RaceLeaderboardElementData record(static_cast<int>(i), entry.displayName, entry.Position().z,
                                        entry.isCurrentPlayer);
      record.id = entry.id;
      _sortedElements.push_back(std::move(record));
    }
    if (entry.isCurrentPlayer) _targetPlayerId = entry.id;
  }
}

// Returns null for an unknown id. The pointer refers into _sortedElements, so don't keep it across
// a push_back or the sort in Rank, which moves the records.
RaceLeaderboardElementData* RaceLeaderboardController::Record(int id) {
  for (RaceLeaderboardElementData& record : _sortedElements)
    if (record.id == id) return &record;
  return nullptr;
}

void RaceLeaderboardController::Show() {
  // Lets Update rank from the next frame step on.
  _isShown = true;
  if (RaceLeaderboardView* view = _view.Get()) view->Show(kFadeSeconds);
}

void RaceLeaderboardController::Hide() {
  // Ranking by Update stops at once, so the view fades out with the last standings it was given.
  _isShown = false;
  if (RaceLeaderboardView* view = _view.Get()) view->Hide(kFadeSeconds);
}

void RaceLeaderboardController::DeactivatePlayer(int playerID) {
  RaceLeaderboardElementData* record = Record(playerID);
  if (record == nullptr) throw std::out_of_range("No leaderboard racer " + std::to_string(playerID));
  // Only the flag changes here; the row is dimmed and moved down at the next Rank. A new
  // Initialize makes the racer active again.
  record->isActive = false;
}

void RaceLeaderboardController::Rank() {
  for (const PlayerEntry& entry : _allPlayers)
    if (RaceLeaderboardElementData* record = Record(entry.id)) record->currentDistance = entry.Position().z;
  // Active racers come first, by falling z. Retired ones compare as equal, so the stable sort
  // keeps their order however their z changes: with A, B, C in order and C retired, retiring A
  // gives B, A, C. Active racers level on z also keep their order, so they don't swap back and
  // forth.
  std::stable_sort(_sortedElements.begin(), _sortedElements.end(),
                   [](const RaceLeaderboardElementData& a, const RaceLeaderboardElementData& b) {
                     if (a.isActive != b.isActive) return a.isActive;
                     if (!a.isActive) return false;
                     return a.currentDistance > b.currentDistance;
                   });
  // Stays 0 when no record belongs to the local racer.
  int place = 0;
  for (std::size_t i = 0; i < _sortedElements.size(); ++i) {
    _sortedElements[i].position = static_cast<int>(i);
    if (_sortedElements[i].id == _targetPlayerId) place = static_cast<int>(i) + 1;
  }
  if (RaceLeaderboardView* view = _view.Get()) {
    view->DisplayElements(_sortedElements);
    // The total includes retired racers, so the field doesn't shrink as they drop out.
    view->UpdatePlayerPosition(place, static_cast<int>(_allPlayers.size()));
  }
}

void RaceLeaderboardController::Update() {
  if (_isShown) Rank();
}

}  // namespace tarn
