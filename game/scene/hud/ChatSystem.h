#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/input/KeyCode.h"
#include "platform/multiplayer/PeerText.h"
#include "platform/multiplayer/Value.h"
#include "platform/multiplayer/ViewStream.h"

namespace tarn::engine {
struct Template;
}
namespace tarn::engine::ui {
class Button;
class InputFieldBase;
class ScrollRect;
class TextGraphic;
}  // namespace tarn::engine::ui

namespace tarn {

// The in-room chat of a gameplay scene. A line goes to every player of the room
// (the sender included) through the chat's own scene view; the name on a line and
// whether it is the player's own come from the sender the room server stamped, never
// from what the call carries. The window keeps the last maxMessage lines and flags
// lines that came while it was closed.
class ChatSystem : public engine::Component {
 public:
  static constexpr float SendCooldown = 2.0F;        // s between two lines of the player's
  static constexpr float ScrollDelay = 0.1F;         // s after a line before the list scrolls
  static constexpr float OwnLineWidth = 550.0F;      // units
  static constexpr int InputLimit = 100;             // characters the field takes
  static constexpr int MaxLineCodePoints = 102;      // a received text is cut here (": " and 100)
  static constexpr int SenderBurstLines = 3;         // lines a sender may send within SenderBurstSeconds
  static constexpr double SenderBurstSeconds = 5.0;  // s
  static constexpr const char* OwnName = "You";

  // One received line as the chat shows it. Nested: the room client's wire has a
  // Message of its own.
  struct Message {
    std::string text;
    engine::Ref<engine::ui::TextGraphic> chatText;
  };

  engine::Ref<engine::GameObject> notification;
  const engine::Template* chatText = nullptr;    // another player's line
  const engine::Template* chatTextMy = nullptr;  // the player's own line
  engine::Ref<engine::ui::InputFieldBase> inputField;
  engine::Ref<engine::GameObject> chatPanel;
  engine::Ref<engine::GameObject> chatUi;
  engine::Ref<engine::ui::ScrollRect> scrollRect;
  engine::Ref<engine::ui::Button> sendBtn;
  int maxMessage = 50;
  std::vector<Message> messageList;
  std::vector<engine::Ref<engine::GameObject>> newText;
  engine::Coroutine _focusRoutine;

  engine::ui::InputFieldBase* ChatInputField() const { return inputField.Get(); }

  void SendChat();
  // The remote call's handler as it runs once the call has been checked.
  void SendMessageToChat(const std::string& nick, const std::string& text, int actor);
  // What the remote call brought: checked against the stamped sender, then shown.
  void ReceiveCall(const platform::mp::ObjectArray& args, const platform::mp::MessageInfo& info);

  bool IsChatOpen() const;
  bool IsChatField(const engine::GameObject* object) const;
  bool IsInChatWindow(const engine::Transform* transform) const;
  void CloseChat();
  void StatusChatPanel();
  void FocusInputFromKeyboard(engine::KeyCode key);
  void ScrollToBottomAfterFrame();

  // The kept lines' texts, oldest first.
  std::vector<std::string> Lines() const;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Task<> CooldownRoutine();
  engine::Task<> FocusRoutine(engine::KeyCode key);
  engine::Task<> ScrollRoutine();
  void Drop(int sender, const std::string& why);
  bool WithinBurst(int sender);
  std::uint64_t submitListener_ = 0;
  platform::mp::PeerLogLimiter dropLog_;
  std::map<int, std::deque<double>> recent_;  // per sender: the times of its last lines
};

}  // namespace tarn
