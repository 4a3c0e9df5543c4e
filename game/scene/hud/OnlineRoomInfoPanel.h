#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace tarn::engine {
struct Template;
}
namespace tarn::platform::mp {
struct Player;
}
namespace tarn::engine::ui {
class CanvasGroup;
class TextGraphic;
}  // namespace tarn::engine::ui

namespace tarn {

class PlayerListItem;

// The in-room players list: the room's name and one row per player. It stays active
// while hidden (its canvas group hides it); rows take themselves away when their
// player leaves.
class OnlineRoomInfoPanel : public engine::Component {
 public:
  engine::Ref<engine::ui::CanvasGroup> _canvasGroup;
  engine::Ref<engine::Transform> _playerListRoot;
  const engine::Template* _playerListItemTemplate = nullptr;  // holds a PlayerListItem
  engine::Ref<engine::ui::TextGraphic> _roomNameText;
  std::vector<engine::Ref<PlayerListItem>> _playerViews;

  bool IsShown() const;
  void Show();
  void Hide();
  // Rows for `players` in their order, in place of any there were.
  void Initialize(const std::string& roomName, const std::vector<platform::mp::Player>& players);
  void AddPlayers(const std::string& roomName, const std::vector<platform::mp::Player>& players);
  void AddPlayer(const std::string& roomName, const platform::mp::Player& player);
  // Only the room's name: the player's row removes itself.
  void RemovePlayer(const std::string& roomName, const platform::mp::Player& player);

  // The rows' shown texts, in order (the rows that still exist).
  std::vector<std::string> RowTexts() const;

  bool WantsFrameCallbacks() const override { return false; }

 private:
  void SetRoomName(const std::string& roomName);
  void AddRow(const platform::mp::Player& player);
};

}  // namespace tarn
