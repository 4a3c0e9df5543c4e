#pragma once

// The online room's panels of a gameplay scene: the players list, the standings and
// the chat, with the HUD's chat and players buttons wired to them.

namespace tarn::engine {
class GameObject;
class Transform;
}  // namespace tarn::engine

namespace tarn {

class CarUiManager;
class ChatSystem;
class MainUIController;

class RoomPanelsBuilder {
 public:
  static constexpr int ChatViewId = 2;  // the chat's scene view
  static constexpr int MaxChatLines = 50;
  static constexpr const char* PlayerRowPath = "UI/PlayerListItem";
  static constexpr const char* ChatLinePath = "UI/ChatLine";
  static constexpr const char* OwnChatLinePath = "UI/ChatLineMy";

  // The templates the panels clone.
  static void RegisterTemplates();
  // The players list and the standings under the main UI.
  static void AddRoomLists(MainUIController& mainUi);
  // The chat (on its own object under `scene`, its window under the main UI) and the
  // HUD buttons' clicks.
  static ChatSystem* AddChat(engine::GameObject& scene, MainUIController& mainUi, CarUiManager* hud);
};

}  // namespace tarn
