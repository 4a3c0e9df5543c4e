/*
 * Builds and refreshes the list of players in a room. AddRow makes each row from the template
 * under the list root and keeps a Ref to it; rows later destroy themselves, so the stored Refs can
 * be empty and are pruned in Show or skipped in RowTexts. Visibility goes through the canvas group
 * while the object stays active.
 */
#include "game/scene/hud/OnlineRoomInfoPanel.h"

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/base/ShownPeerText.h"
#include "game/scene/hud/PlayerListItem.h"

namespace tarn {

// Judged by the canvas group alone, since the object is active when hidden too; without a group
// the answer is false.
bool OnlineRoomInfoPanel::IsShown() const {
  const engine::ui::CanvasGroup* group = _canvasGroup.Get();
  return group != nullptr && group->interactable() && group->alpha() > 0.0F;
}

void OnlineRoomInfoPanel::Show() {
  if (engine::ui::CanvasGroup* group = _canvasGroup.Get()) {
    group->SetAlpha(1.0F);
    group->SetBlocksRaycasts(true);
    group->SetInteractable(true);
  }
  // Empty Refs must go first, because the next loop calls through each one untested. Open then
  // refreshes the suffixes, which may have changed since the last showing.
  std::erase_if(_playerViews, [](const engine::Ref<PlayerListItem>& row) { return !row; });
  for (const auto& row : _playerViews) row->Open();
  gameObject()->SetActive(true);
}

void OnlineRoomInfoPanel::Hide() {
  if (engine::ui::CanvasGroup* group = _canvasGroup.Get()) {
    group->SetAlpha(0.0F);
    group->SetBlocksRaycasts(false);
    group->SetInteractable(false);
  }
  // Stays active on purpose: rows listen for leaving players only while enabled, so a deactivated
  // panel would keep rows of players who had left.
  gameObject()->SetActive(true);
}

void OnlineRoomInfoPanel::SetRoomName(const std::string& roomName) {
  if (engine::ui::TextGraphic* label = _roomNameText.Get()) label->SetText(ShownPeerText(roomName));
}

void OnlineRoomInfoPanel::AddRow(const platform::mp::Player& player) {
  engine::Transform* root = _playerListRoot.Get();
  if (_playerListItemTemplate == nullptr || root == nullptr) return;
  engine::GameObject* go = engine::Instantiate(*_playerListItemTemplate, root);
  PlayerListItem* row = go != nullptr ? go->GetComponent<PlayerListItem>() : nullptr;
  if (row == nullptr) return;
  row->SetUp(player);
  _playerViews.emplace_back(row);
}

void OnlineRoomInfoPanel::Initialize(const std::string& roomName,
                                     const std::vector<platform::mp::Player>& players) {
  SetRoomName(roomName);
  if (engine::Transform* root = _playerListRoot.Get()) {
    // A copy of the list, so destroying children cannot disturb the loop. It clears everything
    // under the root, not just the rows in _playerViews.
    const std::vector<engine::Transform*> children = root->children();
    for (engine::Transform* child : children) engine::Destroy(child->gameObject());
  }
  _playerViews.clear();
  for (const platform::mp::Player& player : players) AddRow(player);
}

void OnlineRoomInfoPanel::AddPlayers(const std::string& roomName,
                                     const std::vector<platform::mp::Player>& players) {
  SetRoomName(roomName);
  for (const platform::mp::Player& player : players) AddRow(player);
}

void OnlineRoomInfoPanel::AddPlayer(const std::string& roomName, const platform::mp::Player& player) {
  SetRoomName(roomName);
  AddRow(player);
}

void OnlineRoomInfoPanel::RemovePlayer(const std::string& roomName, const platform::mp::Player& /*player*/) {
  SetRoomName(roomName);
}

std::vector<std::string> OnlineRoomInfoPanel::RowTexts() const {
  std::vector<std::string> texts;
  for (const auto& row : _playerViews) {
    const PlayerListItem* item = row.Get();
    if (item == nullptr) continue;
    const engine::ui::TextGraphic* text = item->nickNameText.Get();
    // A row without a text component still gives an empty entry, while a destroyed row gives none.
    texts.push_back(text != nullptr ? text->text() : std::string());
  }
  return texts;
}

}  // namespace tarn
