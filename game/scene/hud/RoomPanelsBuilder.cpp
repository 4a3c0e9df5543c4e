/*
 * Builds the online room's interface in code, object by object, and hands the finished parts to
 * the components that run them. Small helpers in the unnamed namespace make the rectangles,
 * images, labels and row templates; AddRoomLists and AddChat combine them into panels under the
 * main UI's rectangle. Both first register the row templates, because the panels then load those
 * templates by path. In each panel the component's fields are filled before it is hidden or woken.
 * Button clicks are wired as lambdas holding plain pointers, so the main UI controller and the
 * chat must outlive the buttons that call them.
 */
#include "game/scene/hud/RoomPanelsBuilder.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/scene/hud/CarUiManager.h"
#include "game/scene/hud/ChatSystem.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/hud/OnlineRoomInfoPanel.h"
#include "game/scene/hud/PlayerListItem.h"
#include "game/scene/hud/PlayerView.h"
#include "game/scene/hud/PlayersPanel.h"
#include "game/ui/UiBuilder.h"
#include "platform/multiplayer/NetworkView.h"

namespace tarn {

namespace {

using engine::GameObject;
using engine::ui::RectTransform;

constexpr engine::Color kWindow{0.08F, 0.08F, 0.12F, 0.85F};
constexpr engine::Color kHighlight{1.0F, 0.8F, 0.1F, 0.35F};
constexpr engine::Color kLocalText{1.0F, 0.85F, 0.2F, 1.0F};
constexpr glm::vec2 kRowSize{560.0F, 60.0F};

// The component has to sit on an interface object: the result is used as a parent rectangle
// without a null check.
RectTransform* RectOf(engine::Component* component) { return component->GetComponent<RectTransform>(); }

// The image goes on the rectangle's own object, not on a child. It is returned so that a caller
// can use it as a target graphic or turn off its raycast target.
engine::ui::Image* Backdrop(RectTransform* rect, const engine::Color& colour) {
  auto* image = rect->gameObject()->AddComponent<engine::ui::Image>();
  image->SetColor(colour);
  return image;
}

// A label for another player's text: never read as markup.
engine::ui::TextLabel* PeerLabel(RectTransform* parent, const std::string& name, glm::vec2 position,
                                 glm::vec2 size, float fontSize = 32.0F) {
  engine::ui::TextLabel* label = UiBuilder::AddLabel(parent, name, "", "", position, size, fontSize);
  label->SetRichText(false);
  return label;
}

// Both height options are off so that the rows keep the height their template gives them, 60 units
// for a player row and 44 for a chat line, instead of being stretched to fill the column.
engine::ui::VerticalLayoutGroup* Column(RectTransform* rect) {
  auto* column = rect->gameObject()->AddComponent<engine::ui::VerticalLayoutGroup>();
  column->SetChildForceExpandHeight(false);
  column->SetChildControlHeight(false);
  return column;
}

// Builder for the player row template. The nickname label fills the whole row and is stored in the
// row component, which is how later code reaches it without searching by name.
GameObject* BuildPlayerRow() {
  GameObject* root = engine::ui::CreateUIObject("PlayerListItem");
  RectTransform* rect = root->GetComponent<RectTransform>();
  rect->SetSizeDelta(kRowSize);
  auto* row = root->AddComponent<PlayerListItem>();
  row->nickNameText = PeerLabel(rect, "Nickname", {0.0F, 0.0F}, kRowSize);
  return root;
}

// Both kinds of chat line have the same size, font and alignment; `own` changes only the object's
// name. They are still registered under separate paths, so the chat can hold one template for
// each.
GameObject* BuildChatLine(bool own) {
  GameObject* root = engine::ui::CreateUIObject(own ? "ChatLineMy" : "ChatLine");
  RectTransform* rect = root->GetComponent<RectTransform>();
  rect->SetSizeDelta({700.0F, 44.0F});
  engine::ui::TextLabel* text = PeerLabel(rect, "Text", {0.0F, 0.0F}, {700.0F, 44.0F}, 28.0F);
  text->SetAlignment(engine::ui::TextAlignmentOptions::Left);
  return root;
}

// Rows are placed from the top down by index: row 0 sits at y -40 and row 3 at -40 - 70 * 3 =
// -250. With a height of 64 and a pitch of 70, 6 units stay free between neighbours.
PlayerView* AddStandingsRow(RectTransform* parent, int index) {
  RectTransform* rect = UiBuilder::Child(parent, "PlayerView" + std::to_string(index), UiBuilder::Top,
                                         {0.0F, -40.0F - 70.0F * static_cast<float>(index)}, {460.0F, 64.0F});
  auto* view = rect->gameObject()->AddComponent<PlayerView>();
  engine::ui::Image* highlight = Backdrop(UiBuilder::Stretched(rect, "Highlight"), kHighlight);
  // The highlight covers the whole row, so as a raycast target it would take clicks meant for what
  // lies under it.
  highlight->SetRaycastTarget(false);
  view->image = highlight;
  // The colour is only stored in the view here; the name label is not tinted by this function.
  view->playerTextColor = kLocalText;
  engine::ui::Image* line =
      Backdrop(UiBuilder::Child(rect, "Line", UiBuilder::Center, {0.0F, 0.0F}, {440.0F, 4.0F}),
               engine::Color::white());
  line->SetRaycastTarget(false);
  view->line = line;
  view->positionText = UiBuilder::AddLabel(rect, "Place", "", "", {-190.0F, 0.0F}, {60.0F, 60.0F}, 30.0F);
  // The name comes from another player, so it alone in this row is made with PeerLabel and its
  // markup turned off.
  view->playerNameText = PeerLabel(rect, "Name", {-20.0F, 0.0F}, {260.0F, 60.0F}, 30.0F);
  view->distanceText = UiBuilder::AddLabel(rect, "Gap", "", "", {160.0F, 0.0F}, {140.0F, 60.0F}, 30.0F);
  return view;
}

}  // namespace

// Has to run before any LoadTemplate call on these paths. AddRoomLists and AddChat each call it,
// so either can be used alone or first; the second call registers the same builders under the same
// paths.
void RoomPanelsBuilder::RegisterTemplates() {
  engine::Resources::RegisterTemplate(PlayerRowPath, BuildPlayerRow);
  engine::Resources::RegisterTemplate(ChatLinePath, [] { return BuildChatLine(false); });
  engine::Resources::RegisterTemplate(OwnChatLinePath, [] { return BuildChatLine(true); });
}

// Builds two independent panels and stores each in the controller: the players list, hidden
// through its canvas group, and the standings, hidden by switching off an inner object.
void RoomPanelsBuilder::AddRoomLists(MainUIController& mainUi) {
  RegisterTemplates();
  RectTransform* ui = RectOf(&mainUi);

  // The players list, hidden by its canvas group (its object stays active).
  RectTransform* list =
      UiBuilder::Child(ui, "OnlineRoomInfoPanel", UiBuilder::Center, {0.0F, 0.0F}, {640.0F, 860.0F});
  Backdrop(list, kWindow);
  auto* group = list->gameObject()->AddComponent<engine::ui::CanvasGroup>();
  auto* panel = list->gameObject()->AddComponent<OnlineRoomInfoPanel>();
  panel->_canvasGroup = group;
  panel->_roomNameText = PeerLabel(list, "RoomName", {0.0F, 380.0F}, {600.0F, 60.0F}, 36.0F);
  RectTransform* rows = UiBuilder::Child(list, "Players", UiBuilder::Center, {0.0F, 0.0F}, {600.0F, 640.0F});
  // The column stacks whatever is added under `rows`, so the cloned player rows need no positions
  // of their own.
  Column(rows);
  panel->_playerListRoot = rows->transform();
  panel->_playerListItemTemplate = engine::Resources::LoadTemplate(PlayerRowPath);
  engine::ui::Button* close = UiBuilder::AddButton(list, "ClosePlayersBtn", "Close", "Close",
                                                   UiBuilder::Bottom, {0.0F, 60.0F}, {260.0F, 90.0F});
  // The lambda copies this pointer instead of capturing the reference parameter. The button sits
  // under the controller's own rectangle.
  MainUIController* owner = &mainUi;
  close->onClick.AddPersistentListener(owner, "OnClosePlayersListButtonPressed",
                                       [owner] { owner->OnClosePlayersListButtonPressed(); });
  // Comes after _canvasGroup is set, since the panel is hidden through that group.
  panel->Hide();
  mainUi.onlineRoomInfoPanel = panel;

  // The standings: four rows, shown when the traffic mode starts.
  RectTransform* standings =
      UiBuilder::Child(ui, "PlayersPanel", UiBuilder::Left, {260.0F, 0.0F}, {480.0F, 320.0F});
  auto* board = standings->gameObject()->AddComponent<PlayersPanel>();
  // All visible parts of the standings hang under this inner object. Only it is switched off
  // below, so the PlayersPanel component stays on an active object and can show the rows later
  // through `position`.
  RectTransform* root = UiBuilder::Stretched(standings, "Position");
  board->position = root;
  RectTransform* separator =
      UiBuilder::Child(root, "Separator", UiBuilder::Top, {0.0F, -8.0F}, {460.0F, 3.0F});
  Backdrop(separator, engine::Color::white())->SetRaycastTarget(false);
  board->line = separator->gameObject();
  // Rows are appended in index order, so an entry's place in the vector is also its place on
  // screen, counted from the top.
  for (int i = 0; i < PlayersPanel::Rows; ++i) board->playerViewVisual.emplace_back(AddStandingsRow(root, i));
  root->gameObject()->SetActive(false);
  mainUi._onlineRaceLeaderboard = board;
}

// Builds the window, then the chat object, then the HUD wiring, and wakes the chat last. `hud` may
// be null, and so may each of its two buttons; the chat is still built and returned, only without
// those clicks.
ChatSystem* RoomPanelsBuilder::AddChat(GameObject& scene, MainUIController& mainUi, CarUiManager* hud) {
  RegisterTemplates();
  RectTransform* ui = RectOf(&mainUi);

  // The window, hidden until the chat button opens it.
  RectTransform* window =
      UiBuilder::Child(ui, "ChatWindow", UiBuilder::Left, {420.0F, 60.0F}, {780.0F, 600.0F});
  Backdrop(window, kWindow);
  RectTransform* viewport =
      UiBuilder::Child(window, "Viewport", UiBuilder::Top, {0.0F, -250.0F}, {760.0F, 480.0F});
  RectTransform* content =
      UiBuilder::Child(viewport, "Lines", UiBuilder::Top, {0.0F, 0.0F}, {760.0F, 480.0F});
  Column(content);
  // The scroll component sits on the window, while the content moves inside the smaller viewport,
  // and only vertically.
  auto* scroll = window->gameObject()->AddComponent<engine::ui::ScrollRect>();
  scroll->SetViewport(viewport);
  scroll->SetContent(content);
  scroll->SetHorizontal(false);
  scroll->SetVertical(true);

  RectTransform* fieldRect =
      UiBuilder::Child(window, "ChatInput", UiBuilder::Bottom, {-110.0F, 50.0F}, {520.0F, 80.0F});
  auto* field = fieldRect->gameObject()->AddComponent<engine::ui::TextInputField>();
  field->SetTargetGraphic(Backdrop(fieldRect, engine::Color::white()));
  // The typed text is a peer label too, so tags a player types show as plain characters in the
  // field.
  engine::ui::TextLabel* typed = PeerLabel(fieldRect, "Text", {0.0F, 0.0F}, {500.0F, 70.0F}, 28.0F);
  typed->SetColor({0.0F, 0.0F, 0.0F, 1.0F});
  field->SetTextComponent(typed);
  field->SetPlaceholder(UiBuilder::AddLabel(fieldRect, "Placeholder", "Message", "ChatPlaceholder",
                                            {0.0F, 0.0F}, {500.0F, 70.0F}, 28.0F));
  field->SetCharacterLimit(ChatSystem::InputLimit);
  engine::ui::Button* send = UiBuilder::AddButton(window, "ChatSendBtn", "Send", "ChatSend",
                                                  UiBuilder::Bottom, {270.0F, 50.0F}, {200.0F, 80.0F});
  // The window starts closed, but the objects in it already exist, so the chat can keep pointers
  // to them.
  window->gameObject()->SetActive(false);

  // The chat has its own object under the scene instead of living on the window, so closing the
  // window does not deactivate the chat.
  GameObject* chatObject = GameObject::Create("ChatSystem");
  chatObject->transform()->SetParent(scene.transform(), false);
  chatObject->SetActive(false);  // wakes with its fields set
  // The view id is a constant, not one handed out at run time, so the chat gets the same id each
  // time the scene is built.
  chatObject->AddComponent<platform::mp::NetworkView>()->sceneViewId = ChatViewId;
  auto* chat = chatObject->AddComponent<ChatSystem>();
  chat->chatUi = window->gameObject();
  chat->chatPanel = content->gameObject();
  chat->scrollRect = scroll;
  chat->inputField = field;
  chat->sendBtn = send;
  chat->maxMessage = MaxChatLines;
  chat->chatText = engine::Resources::LoadTemplate(ChatLinePath);
  chat->chatTextMy = engine::Resources::LoadTemplate(OwnChatLinePath);
  send->onClick.AddPersistentListener(chat, "SendChat", [chat] { chat->SendChat(); });

  // The new-line badge sits on the chat button (on the main UI's corner without one).
  GameObject* button = hud != nullptr ? hud->chatBtn.Get() : nullptr;
  RectTransform* badgeParent = button != nullptr ? button->GetComponent<RectTransform>() : ui;
  RectTransform* badge = UiBuilder::Child(badgeParent, "ChatNotification", UiBuilder::TopRight,
                                          {-10.0F, -10.0F}, {24.0F, 24.0F});
  Backdrop(badge, {1.0F, 0.2F, 0.2F, 1.0F})->SetRaycastTarget(false);
  badge->gameObject()->SetActive(false);
  chat->notification = badge->gameObject();
  if (button != nullptr) {
    // A chat button object without a Button component still carries the badge, but gets no click.
    if (auto* click = button->GetComponent<engine::ui::Button>())
      click->onClick.AddPersistentListener(chat, "StatusChatPanel", [chat] { chat->StatusChatPanel(); });
  }
  // The opening click of the players list is wired here, while its close button is wired in
  // AddRoomLists. A room needs both calls for the list to open and close.
  if (GameObject* players = hud != nullptr ? hud->playerListBtn.Get() : nullptr) {
    MainUIController* owner = &mainUi;
    if (auto* click = players->GetComponent<engine::ui::Button>())
      click->onClick.AddPersistentListener(owner, "OnOpenPlayersListButtonPressed",
                                           [owner] { owner->OnOpenPlayersListButtonPressed(); });
  }
  // Has to stay last: everything the chat refers to, the badge included, is set by now, so nothing
  // is missing when it wakes.
  chatObject->SetActive(true);
  return chat;
}

}  // namespace tarn
