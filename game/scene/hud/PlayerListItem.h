#pragma once

#include <optional>
#include <string>

#include "engine/core/Object.h"
#include "platform/multiplayer/CallbackTarget.h"

namespace tarn::engine::ui {
class Button;
class TextGraphic;
}  // namespace tarn::engine::ui

namespace tarn {

// One row of the players list: the player's nickname, with "(You)" on the local
// player's row and "(Creator)" on the room master's. A callback target of the room
// client while enabled: it goes when its player leaves or the local player leaves.
class PlayerListItem : public engine::Component, public platform::mp::CallbackTarget {
 public:
  engine::Ref<engine::ui::TextGraphic> nickNameText;
  engine::Ref<engine::ui::Button> _passangerModeButton;  // hidden; no other use
  std::optional<platform::mp::Player> _targetPlayer;
  std::string _playerNickname;

  void SetUp(const platform::mp::Player& player);
  // Rebuilds the text with the suffixes as they stand now.
  void Open();

  void OnPlayerLeftRoom(const platform::mp::Player& player) override;
  void OnLeftRoom() override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
