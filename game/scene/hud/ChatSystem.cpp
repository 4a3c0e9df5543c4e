/*
 * Sends the player's chat lines to the room as a remote call and shows the lines that arrive in a
 * list of limited length. SendChat adds nothing to the window itself: the player's own line
 * appears when the call comes back through ReceiveCall, like anyone else's. ReceiveCall checks
 * each line and passes it to SendMessageToChat, which builds the visible object. Start must have
 * registered the handler before lines can arrive. The send cooldown, scrolling and keyboard focus
 * run as coroutines.
 */
#include "game/scene/hud/ChatSystem.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/text/Utf8.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/base/ShownPeerText.h"
#include "game/network/RoomProtocol.h"
#include "game/scene/run/Linker.h"
#include "game/vehicle/CarRoot.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/NetworkView.h"
#include "platform/multiplayer/View.h"

namespace tarn {

namespace mp = platform::mp;

namespace {

// The controlling player of the local player's car, when there is one.
const mp::Player* LocalSender() {
  // Any link of this chain may be unset, and the null is passed on; SendChat then sends nothing
  // and leaves the typed text in the field.
  const Linker* linker = Linker::Instance();
  CarRoot* car = linker != nullptr ? linker->localPlayer.Get() : nullptr;
  mp::NetworkView* view = car != nullptr ? car->PhotonView() : nullptr;
  return view != nullptr ? view->Controller() : nullptr;
}

const mp::Player* RoomPlayer(int actor) {
  const mp::Room* room = mp::Network::CurrentRoom();
  if (room == nullptr) return nullptr;
  for (const mp::Player& player : room->Players())
    if (player.actorNumber == actor) return &player;
  return nullptr;
}

engine::ui::TextGraphic* FirstText(engine::GameObject* line) {
  return line != nullptr ? line->GetComponentInChildren<engine::ui::TextGraphic>(true) : nullptr;
}

}  // namespace

void ChatSystem::Awake() {
  Linker::Register(&Linker::ChatSystem, this);
  if (engine::ui::InputFieldBase* field = inputField.Get()) {
    field->SetCharacterLimit(InputLimit);
    // The listener holds a Ref and not a bare this, so a submit after the chat is gone finds null
    // and stops.
    submitListener_ = field->onSubmit.AddListener([self = engine::Ref<ChatSystem>(this)](const std::string&) {
      ChatSystem* chat = self.Get();
      if (chat == nullptr) return;
      const engine::ui::Button* send = chat->sendBtn.Get();
      // The button's interactable state doubles as the cooldown flag, so submitting from the
      // keyboard waits just as a click does.
      if (send != nullptr && !send->interactable()) return;
      chat->SendChat();
    });
  }
}

void ChatSystem::OnDestroy() {
  // An id of 0 means Awake added no listener.
  if (engine::ui::InputFieldBase* field = inputField.Get(); field != nullptr && submitListener_ != 0)
    field->onSubmit.RemoveListener(submitListener_);
}

void ChatSystem::Start() {
  auto* own = GetComponent<mp::NetworkView>();
  mp::View* view = own != nullptr ? own->view() : nullptr;
  if (view == nullptr) return;
  view->RegisterRpc(
      std::string(RoomProtocol::SendMessageToChatRpc),
      [self = engine::Ref<ChatSystem>(this)](const mp::ObjectArray& args, const mp::MessageInfo& info) {
        if (ChatSystem* chat = self.Get()) chat->ReceiveCall(args, info);
      });
}

// ---- sending ----

void ChatSystem::SendChat() {
  engine::ui::InputFieldBase* field = inputField.Get();
  if (field == nullptr || field->text().empty()) return;
  // Without the player's car there is nobody to send as.
  const mp::Player* sender = LocalSender();
  auto* own = GetComponent<mp::NetworkView>();
  mp::View* view = own != nullptr ? own->view() : nullptr;
  if (sender == nullptr || view == nullptr) return;
  // The order and types must match what ReceiveCall unpacks. The separator travels with the text:
  // "hi" from Ann goes out as "Ann", ": hi" and her actor number, so the receiver can join name
  // and text directly.
  view->RPC(std::string(RoomProtocol::SendMessageToChatRpc), mp::RpcTarget::All,
            {mp::Value(sender->nickName), mp::Value(": " + field->text()), mp::Value(sender->actorNumber)});
  field->SetText("");
  if (engine::ui::Button* send = sendBtn.Get()) {
    send->SetInteractable(false);
    engine::StartCoroutine(*this, CooldownRoutine());
  }
}

engine::Task<> ChatSystem::CooldownRoutine() {
  co_await engine::WaitForSeconds(SendCooldown);
  // The button is looked up again after the wait, as it may have gone in the meantime.
  if (engine::ui::Button* send = sendBtn.Get()) send->SetInteractable(true);
}

// ---- receiving ----

void ChatSystem::Drop(int sender, const std::string& why) {
  const std::string key = std::to_string(sender);
  std::uint64_t held = 0;
  // The actor number is the limiter's key, so one sender's flood of dropped lines is held back
  // apart from the others'. held then tells how many warnings were skipped.
  if (!dropLog_.Allow(key, engine::Time::unscaledTime(), &held)) return;
  std::string line = "[ChatSystem] a chat line from actor " + key + " dropped: " + why;
  if (held > 0) line += " (" + std::to_string(held) + " more held back)";
  engine::Debug::LogWarning(line, this);
}

// A sliding window per sender, on unscaled time so that the game's time scale does not matter.
// With 3 lines per 5 s, lines at 0, 1 and 2 s pass and one at 3 s is refused; at 5 s the first has
// expired and a line passes again. Refused lines are not recorded, so they do not lengthen the
// wait.
bool ChatSystem::WithinBurst(int sender) {
  const double now = engine::Time::unscaledTime();
  std::deque<double>& times = recent_[sender];
  while (!times.empty() && now - times.front() >= SenderBurstSeconds) times.pop_front();
  if (static_cast<int>(times.size()) >= SenderBurstLines) return false;
  times.push_back(now);
  return true;
}

void ChatSystem::ReceiveCall(const mp::ObjectArray& args, const mp::MessageInfo& info) {
  const int sender = info.senderActor;
  // A wrong number of arguments leaves all three pointers null, so the single test below covers
  // both a bad count and a bad type.
  const std::string* nick = args.size() == 3 ? args[0].As<std::string>() : nullptr;
  const std::string* text = args.size() == 3 ? args[1].As<std::string>() : nullptr;
  const std::int32_t* actor = args.size() == 3 ? args[2].As<std::int32_t>() : nullptr;
  if (nick == nullptr || text == nullptr || actor == nullptr) {
    Drop(sender, "its arguments are not (string, string, int)");
    return;
  }
  if (*actor != sender) {
    Drop(sender, "it names another actor");
    return;
  }
  // The name shown comes from the room's player list; the nick in the call is checked for its type
  // and then left unused.
  const mp::Player* from = RoomPlayer(sender);
  if (from == nullptr) {
    Drop(sender, "the sender is not in the room");
    return;
  }
  // Tested last because WithinBurst records the line as it passes: calls dropped above do not use
  // up the sender's allowance.
  if (!WithinBurst(sender)) {
    Drop(sender, "more than " + std::to_string(SenderBurstLines) + " lines in " +
                     std::to_string(static_cast<int>(SenderBurstSeconds)) + " s");
    return;
  }
  // Cut by code points and not by bytes, so a multi-byte character is not split.
  SendMessageToChat(from->nickName, engine::utf8::Prefix(*text, MaxLineCodePoints), sender);
}

void ChatSystem::SendMessageToChat(const std::string& nick, const std::string& text, int actor) {
  // Keeps at least one line, even when maxMessage is 0 or negative.
  const int limit = std::max(1, maxMessage);
  // Room is made before the new line is added: with a limit of 50, the 51st line removes the
  // oldest and the list is back at 50.
  if (static_cast<int>(messageList.size()) >= limit) {
    if (!newText.empty()) {
      if (engine::GameObject* oldest = newText.front().Get()) engine::Destroy(oldest);
      newText.erase(newText.begin());
    }
    if (!messageList.empty()) messageList.erase(messageList.begin());
  }
  const bool own = actor == mp::Network::LocalPlayer().actorNumber && mp::Network::InRoom();
  Message message;
  message.text = (own ? std::string(OwnName) : ShownNickName(nick)) + ShownPeerText(text);
  const engine::Template* line = own ? chatTextMy : chatText;
  engine::GameObject* lineObject =
      line != nullptr && chatPanel ? engine::Instantiate(*line, chatPanel->transform()) : nullptr;
  if (lineObject != nullptr) {
    newText.emplace_back(lineObject);
    engine::ui::TextGraphic* shown = FirstText(lineObject);
    message.chatText = shown;
    if (shown != nullptr) {
      // Switched off so that markup in a player's text appears as the characters typed and does
      // not style the line.
      shown->SetRichText(false);
      if (own) {
        if (auto* rich = dynamic_cast<engine::ui::RichText*>(shown))
          rich->SetAlignment(engine::ui::TextAlignmentOptions::Right);
        if (auto* rect = shown->GetComponent<engine::ui::RectTransform>())
          rect->SetSizeDelta({OwnLineWidth, rect->sizeDelta().y});
      }
      shown->SetText(message.text);
    }
  }
  // Kept even when no line object could be made, so Lines() still returns it.
  messageList.push_back(std::move(message));
  if (engine::GameObject* window = chatUi.Get(); window != nullptr && !window->activeSelf()) {
    if (engine::GameObject* badge = notification.Get()) badge->SetActive(true);
  }
  // The list scrolls a little later, but only if this component is active and able to run the
  // coroutine.
  if (isActiveAndEnabled()) engine::StartCoroutine(*this, ScrollRoutine());
}

engine::Task<> ChatSystem::ScrollRoutine() {
  co_await engine::WaitForSeconds(ScrollDelay);
  ScrollToBottomAfterFrame();
}

void ChatSystem::ScrollToBottomAfterFrame() {
  // 0 is the bottom of the list and 1 the top.
  if (engine::ui::ScrollRect* scroll = scrollRect.Get()) scroll->SetVerticalNormalizedPosition(0.0F);
}

std::vector<std::string> ChatSystem::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(messageList.size());
  for (const Message& message : messageList) lines.push_back(message.text);
  return lines;
}

// ---- the window ----

bool ChatSystem::IsChatOpen() const {
  const engine::GameObject* window = chatUi.Get();
  // Asks for the whole hierarchy, unlike CloseChat: a window switched on under an inactive parent
  // does not count as open here, yet CloseChat will still switch it off.
  return window != nullptr && window->activeInHierarchy();
}

bool ChatSystem::IsChatField(const engine::GameObject* object) const {
  const engine::ui::InputFieldBase* field = inputField.Get();
  return field != nullptr && object != nullptr && object == field->gameObject();
}

bool ChatSystem::IsInChatWindow(const engine::Transform* transform) const {
  const engine::GameObject* window = chatUi.Get();
  if (window == nullptr || transform == nullptr) return false;
  return transform == window->transform() || transform->IsChildOf(window->transform());
}

void ChatSystem::CloseChat() {
  const engine::GameObject* window = chatUi.Get();
  // StatusChatPanel is a toggle, so without this test closing a closed chat would open it.
  if (window != nullptr && window->activeSelf()) StatusChatPanel();
}

void ChatSystem::StatusChatPanel() {
  engine::GameObject* window = chatUi.Get();
  if (window == nullptr) return;
  if (!window->activeSelf()) {
    window->SetActive(true);
    // Opening the window counts as reading, so the badge set by SendMessageToChat goes away.
    if (engine::GameObject* badge = notification.Get()) badge->SetActive(false);
  } else {
    window->SetActive(false);
  }
}

void ChatSystem::FocusInputFromKeyboard(engine::KeyCode key) {
  if (!inputField || !IsChatOpen() || !isActiveAndEnabled()) return;
  // A request still waiting is replaced, so at most one focus routine is pending.
  if (_focusRoutine) engine::StopCoroutine(*this, _focusRoutine);
  _focusRoutine = engine::StartCoroutine(*this, FocusRoutine(key));
}

engine::Task<> ChatSystem::FocusRoutine(engine::KeyCode key) {
  while (engine::Input::GetKey(key)) co_await engine::NextFrame();
  // One more frame after the key is released, so the key press that asked for focus does not end
  // up as text in the field.
  co_await engine::NextFrame();
  // Cleared once the last wait is over, so a later request does not try to stop a routine that has
  // finished.
  _focusRoutine = engine::Coroutine();
  engine::ui::InputFieldBase* field = inputField.Get();
  // Checked again because the window may have been closed, or the field focused, during the wait.
  if (field == nullptr || !IsChatOpen() || !field->isActiveAndEnabled() || field->isFocused()) co_return;
  if (engine::ui::EventSystem* events = engine::ui::EventSystem::current())
    events->SetSelectedGameObject(field->gameObject());
  field->ActivateInputField();
}

}  // namespace tarn
