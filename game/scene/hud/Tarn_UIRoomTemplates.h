#pragma once

// The racing template's room widgets. Normal play reaches none of their main
// operations (nothing subscribes the spawn handler, calls Register or Initialize);
// they are kept as the template made them, and tests drive them directly.

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace tarn::engine {
struct Template;
}
namespace tarn::engine::ui {
class Button;
class CanvasGroup;
class TextGraphic;
}  // namespace tarn::engine::ui

namespace tarn {

class Tarn_PlayerHandler;
class Tarn_UI_PlayerNameTag;

// The name tags of the room's cars.
class Tarn_UI_GameplayPhoton : public engine::Component {
 public:
  std::vector<engine::Ref<Tarn_UI_PlayerNameTag>> nameTags;
  const engine::Template* playerNameTag = nullptr;
  engine::Ref<engine::GameObject> playerNameTagContent;

  // Empty, as the template has them: nothing subscribes OnPlayerSpawned.
  void OnEnable() override {}
  void OnDisable() override {}
  // A tag for the car of view `viewId`, bound to its player handler with its owner's name.
  void OnPlayerSpawned(int viewId);
  bool WantsFrameCallbacks() const override { return false; }
};

// A car's name, drawn over it on the screen and faded with the distance.
class Tarn_UI_PlayerNameTag : public engine::Component {
 public:
  static constexpr float FadeDepth = 50.0F;  // m of camera depth over which the tag fades out
  static constexpr glm::vec3 HiddenAt{0.0F, -5000.0F, 0.0F};

  engine::Ref<Tarn_PlayerHandler> player;
  glm::vec3 offset{0.0F, 3.0F, 0.0F};  // m above the car
  engine::Ref<engine::ui::CanvasGroup> cGroup;
  engine::Ref<engine::ui::TextGraphic> playerName;

  void Initialize(Tarn_PlayerHandler* target, const std::string& nickname);
  void LateUpdate() override;
};

// A lobby line of the template's player list.
class Tarn_UI_PlayerListLine : public engine::Component {
 public:
  engine::Ref<engine::ui::TextGraphic> PlayerNameText;
  engine::Ref<engine::ui::TextGraphic> PlayerReadyText;
  engine::Ref<engine::GameObject> kickButton;
  std::string playerName;
  bool isPlayerReady = false;

  void OnEnable() override;
  void Register(const std::string& nickname);
  void SetPlayerReady(bool ready);
  void KickPlayer() {}
  bool WantsFrameCallbacks() const override { return false; }
};

// A lobby line of the template's room list.
class Tarn_UI_RoomListLine : public engine::Component {
 public:
  engine::Ref<engine::ui::TextGraphic> RoomNameText;
  engine::Ref<engine::ui::TextGraphic> MapNameText;
  engine::Ref<engine::ui::Button> JoinRoomButton;
  std::string roomName;

  void Start() override;
  void Initialize(const std::string& room, const std::string& mapName, std::uint8_t currentPlayers,
                  std::uint8_t maxPlayers);
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
