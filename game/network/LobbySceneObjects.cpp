/*
 * Builds the menu's multiplayer interface in code: the room list, the map and room panel, the
 * password prompt, and the templates for a map card and a room row. AddTo is the entry point. It
 * registers the templates, finds or creates the two handlers, then builds the panels on one
 * overlay canvas. The panel builders store the widgets in the handlers' public fields and point
 * most buttons at the lobby manager, so the handlers reach their widgets without searching the
 * scene. Panels start hidden, and the order in which siblings are created decides which is drawn
 * on top.
 */
#include "game/network/LobbySceneObjects.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "engine/core/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/boot/ScriptInitialize.h"
#include "game/network/CreateRoomHandler.h"
#include "game/network/PhotonLobbyHandler.h"
#include "game/network/PhotonLobbyManager.h"
#include "game/network/RoomItem.h"
#include "game/network/Tarn_UIButtonSound.h"
#include "game/ui/PopUpBlocker.h"
#include "game/ui/UiBuilder.h"
#include "game/ui/menu/MenuController.h"
#include "platform/multiplayer/Client.h"

namespace tarn {

namespace {

using engine::GameObject;
using engine::ui::Button;
using engine::ui::Image;
using engine::ui::RectTransform;
using engine::ui::RichText;

constexpr glm::vec2 kButtonSize{260.0F, 100.0F};
// Nine maps' cards side by side in the map row, all on screen.
constexpr glm::vec2 kCardSize{170.0F, 420.0F};
constexpr glm::vec2 kFieldSize{420.0F, 80.0F};
constexpr int kLabelSize = 32;
// Nine cards with eight gaps take 9 * 170 + 8 * 10 = 1610 units, which the 1700-wide window of the
// room panel holds.
constexpr float kCardSpacing = 10.0F;
constexpr engine::Color kShade{0.0F, 0.0F, 0.0F, 0.6F};
constexpr engine::Color kWindow{0.12F, 0.12F, 0.16F, 1.0F};
constexpr engine::Color kCard{0.2F, 0.22F, 0.3F, 1.0F};
constexpr engine::Color kButtonColor{0.2F, 0.45F, 0.9F, 1.0F};
constexpr engine::Color kFade{0.0F, 0.0F, 0.0F, 0.5F};
constexpr engine::Color kMark{1.0F, 0.8F, 0.1F, 1.0F};

constexpr auto Place = &UiBuilder::Place;
constexpr auto Stretch = &UiBuilder::Stretch;

RectTransform* Child(RectTransform* parent, std::string name) {
  return engine::ui::AddUIChild(parent, std::move(name));
}

// Pass false for `raycast` on decoration: an image that takes raycasts would catch the clicks
// meant for the button beneath it.
Image* AddImage(RectTransform* rect, const engine::Color& color, bool raycast = true) {
  auto* image = rect->gameObject()->AddComponent<Image>();
  image->SetColor(color);
  image->SetRaycastTarget(raycast);
  return image;
}

RichText* AddLabel(RectTransform* parent, std::string name, std::string_view text) {
  // The label fills its parent, so callers set its place and size through the rect they pass in.
  RectTransform* rect = Stretch(Child(parent, std::move(name)));
  auto* label = rect->gameObject()->AddComponent<engine::ui::TextLabel>();
  label->SetFontSize(static_cast<float>(kLabelSize));
  label->SetAlignment(engine::ui::TextAlignmentOptions::Center);
  // Clicks pass through the text to the button or field it lies on.
  label->SetRaycastTarget(false);
  label->SetText(text);
  return label;
}

// A label that follows the language; `text` stands until its key has a translation.
engine::ui::LocalizedLabel* AddLocalizedLabel(RectTransform* parent, std::string name,
                                              std::string_view text) {
  RichText* label = AddLabel(parent, std::move(name), text);
  // Put on the same object as the text, which is how AddCaption gets back from one to the other.
  return label->gameObject()->AddComponent<engine::ui::LocalizedLabel>();
}

// The lobby's fixed captions and their phrases.
constexpr std::pair<std::string_view, std::string_view> kCaptionKeys[] = {
    {"Back", "Back"},
    {"Create", "Create"},
    {"Create room", "CreateRoom"},
    {"Join", "Join"},
    {"Password", "Password"},
    {"Room name", "RoomName"},
    {"No rooms yet", "NoRoomsYet"},
    {"Wrong password", "WrongPassword"},
};

// A fixed caption, in the player's language once its phrase is known.
RichText* AddCaption(RectTransform* parent, std::string name, std::string_view text) {
  engine::ui::LocalizedLabel* label = AddLocalizedLabel(parent, std::move(name), text);
  // The caption has to match the table exactly: "Create room" gets the key "CreateRoom", while a
  // text that is not listed gets no key and stays as written. A new caption therefore needs its
  // own row in kCaptionKeys to be translated.
  for (const auto& [caption, key] : kCaptionKeys)
    if (caption == text) label->SetKey(std::string(key));
  return label->gameObject()->GetComponent<RichText>();
}

Button* AddButton(RectTransform* parent, std::string name, std::string_view caption, glm::vec2 anchor,
                  glm::vec2 position, glm::vec2 size, engine::Object* target = nullptr,
                  std::string method = {}, std::function<void()> call = {}) {
  RectTransform* rect = Place(Child(parent, std::move(name)), anchor, position, size);
  auto* button = rect->gameObject()->AddComponent<Button>();
  button->SetTargetGraphic(AddImage(rect, kButtonColor));
  rect->gameObject()->AddComponent<Tarn_UIButtonSound>();
  // An empty caption adds no label at all, which leaves room for the caller's own, as with the
  // price on a card's buy button.
  if (!caption.empty()) AddCaption(rect, "Label", caption);
  // Without a target the button gets no click action here, and `method` and `call` are ignored.
  if (target != nullptr) button->onClick.AddPersistentListener(target, std::move(method), std::move(call));
  return button;
}

engine::ui::TextInputField* AddInput(RectTransform* parent, std::string name, std::string_view placeholder,
                                     glm::vec2 position) {
  RectTransform* rect = Place(Child(parent, std::move(name)), UiBuilder::Center, position, kFieldSize);
  auto* input = rect->gameObject()->AddComponent<engine::ui::TextInputField>();
  input->SetTargetGraphic(AddImage(rect, engine::Color::white()));
  // What the player types goes into a plain label. Only the placeholder is a localized caption, so
  // a change of language does not touch the input.
  input->SetTextComponent(AddLabel(rect, "Text", ""));
  input->SetPlaceholder(AddCaption(rect, "Placeholder", placeholder));
  return input;
}

// A shaded full-screen panel that starts hidden, with its click-catching shade.
RectTransform* AddPopUpPanel(RectTransform* parent, std::string name, glm::vec2 windowSize,
                             RectTransform*& window) {
  RectTransform* panel = Stretch(Child(parent, std::move(name)));
  // Created before the window so that it lies behind it: the window's widgets get their clicks
  // first, and the shade catches those that fall outside.
  AddImage(Stretch(Child(panel, "Blocker")), kShade);
  window = Place(Child(panel, "Window"), UiBuilder::Center, {0.0F, 0.0F}, windowSize);
  AddImage(window, kWindow);
  // Callers go on filling the window after this, so the widgets they add stay inactive until the
  // panel is shown.
  panel->gameObject()->SetActive(false);
  return panel;
}

// The shade AddPopUpPanel put behind the window.
RectTransform* ShadeOf(const RectTransform& panel) {
  // Relies on the child name given in AddPopUpPanel and does not check the result, so pass only
  // panels built there and change both names together.
  return panel.transform()->Find("Blocker")->gameObject()->GetComponent<RectTransform>();
}

// Builds the card from back to front: background, layout picture, texts, mark, fade, then the buy
// button. The fade therefore dims what was added before it, while the buy button stays bright on
// top.
GameObject* BuildTraceCard() {
  GameObject* root = engine::ui::CreateUIObject("TraceCard");
  RectTransform* rect = root->GetComponent<RectTransform>();
  rect->SetSizeDelta(kCardSize);
  auto* layout = root->AddComponent<engine::ui::LayoutElement>();
  layout->SetPreferredWidth(kCardSize.x);
  layout->SetPreferredHeight(kCardSize.y);
  auto* card = root->AddComponent<TraceCard>();
  auto* select = root->AddComponent<Button>();
  // The root's image is the card's click surface. The images laid over it do not take raycasts, so
  // a click anywhere but on the buy button selects the map.
  select->SetTargetGraphic(AddImage(rect, kCard));
  root->AddComponent<Tarn_UIButtonSound>();
  card->_selectTrace = select;
  card->_backGroundImage = AddImage(Stretch(Child(rect, "Background")), engine::Color::white(), false);
  card->_traceType =
      AddImage(Place(Child(rect, "Layout"), UiBuilder::Center, {0.0F, 40.0F}, {150.0F, 160.0F}),
               engine::Color::white(), false);
  // Name and kind start empty, since one template serves every map.
  card->_nameText = AddLocalizedLabel(
      Place(Child(rect, "Name"), UiBuilder::Top, {0.0F, -40.0F}, {160.0F, 50.0F}), "Label", "");
  card->_nameTraceText = AddLocalizedLabel(
      Place(Child(rect, "Kind"), UiBuilder::Top, {0.0F, -90.0F}, {160.0F, 40.0F}), "Label", "");
  RectTransform* mark = Place(Child(rect, "Mark"), UiBuilder::Top, {0.0F, -10.0F}, {160.0F, 10.0F});
  AddImage(mark, kMark, false);
  mark->gameObject()->SetActive(false);
  card->_mark = mark->gameObject();
  card->_fadeImage = AddImage(Stretch(Child(rect, "Fade")), kFade, false);
  Button* buy = AddButton(rect, "BuyBtn", "", UiBuilder::Bottom, {0.0F, 60.0F}, {150.0F, 80.0F});
  card->_buyButton = buy;
  // The price stands where the caption would be; it is plain text with no phrase key.
  card->_priceText = AddLabel(buy->gameObject()->GetComponent<RectTransform>(), "Price", "");
  return root;
}

GameObject* BuildRoomItem() {
  GameObject* root = engine::ui::CreateUIObject("RoomItem");
  RectTransform* rect = root->GetComponent<RectTransform>();
  rect->SetSizeDelta({1000.0F, 90.0F});
  auto* row = root->AddComponent<RoomItem>();
  auto* click = root->AddComponent<Button>();
  click->SetTargetGraphic(AddImage(rect, kCard));
  root->AddComponent<Tarn_UIButtonSound>();
  // The row and the button sit on the same object, so the plain pointer held by the click lives as
  // long as the button does.
  click->onClick.AddPersistentListener(row, "OnClick", [row] { row->OnClick(); });
  // The name and the lock are anchored to the left edge, the player count to the centre and the
  // map to the right edge, so they keep to their sides if the row's width changes.
  row->roomName =
      AddLabel(Place(Child(rect, "RoomName"), {0.0F, 0.5F}, {220.0F, 0.0F}, {400.0F, 80.0F}), "Label", "");
  row->playerCount = AddLabel(
      Place(Child(rect, "Players"), UiBuilder::Center, {150.0F, 0.0F}, {160.0F, 80.0F}), "Label", "");
  row->mapName =
      AddLabel(Place(Child(rect, "Map"), {1.0F, 0.5F}, {-160.0F, 0.0F}, {280.0F, 80.0F}), "Label", "");
  RectTransform* lock = Place(Child(rect, "Lock"), {0.0F, 0.5F}, {40.0F, 0.0F}, {50.0F, 50.0F});
  AddImage(lock, kMark, false);
  lock->gameObject()->SetActive(false);
  row->lockIcon = lock->gameObject();
  // Room names and map labels come from other players: never read as markup.
  for (RichText* label : root->GetComponentsInChildren<RichText>(true)) label->SetRichText(false);
  return root;
}

void AddRoomPanel(RectTransform* canvas, CreateRoomHandler& rooms, PhotonLobbyManager& lobby) {
  RectTransform* window = nullptr;
  RectTransform* panel = AddPopUpPanel(canvas, "CreateRoomPanel", {1700.0F, 900.0F}, window);
  rooms.createRoomObject = panel->gameObject();
  // Needs the template to be registered already, which AddTo does before it builds any panel.
  rooms.traceCard = engine::Resources::LoadTemplate(LobbySceneObjects::TraceCardPath);

  RectTransform* cards =
      Place(Child(window, "Cards"), UiBuilder::Center, {0.0F, 120.0F}, {1600.0F, kCardSize.y});
  auto* row = cards->gameObject()->AddComponent<engine::ui::HorizontalLayoutGroup>();
  // The row only positions the cards. With size control and forced expansion off, each card keeps
  // the 170 by 420 set on its own rect and is not spread out to fill the width.
  row->SetSpacing(kCardSpacing);
  row->SetChildForceExpandWidth(false);
  row->SetChildForceExpandHeight(false);
  row->SetChildControlWidth(false);
  row->SetChildControlHeight(false);
  // No card is made here; the handler gets the template and this container to put the cards in.
  rooms.parent = cards->transform();

  RectTransform* online =
      Place(Child(window, "OnlineSettings"), UiBuilder::Bottom, {0.0F, 200.0F}, {1600.0F, 120.0F});
  rooms.onlineSettings = online->gameObject();
  rooms.roomName = AddInput(online, "RoomNameInput", "Room name", {-560.0F, 0.0F});
  RectTransform* sliderRect =
      Place(Child(online, "MaxPlayers"), UiBuilder::Center, {0.0F, 0.0F}, {400.0F, 40.0F});
  AddImage(sliderRect, kCard);
  auto* slider = sliderRect->gameObject()->AddComponent<engine::ui::Slider>();
  // Whole steps from 1 to the lobby's own limit, so the slider cannot ask for an empty room, a
  // fraction of a player or more players than the manager allows.
  slider->SetMinValue(1.0F);
  slider->SetMaxValue(static_cast<float>(PhotonLobbyManager::MaxRoomPlayers));
  slider->SetWholeNumbers(true);
  rooms.maxPlayerSlider = slider;
  rooms.playersCount = AddLabel(
      Place(Child(online, "PlayersCount"), UiBuilder::Center, {250.0F, 0.0F}, {80.0F, 60.0F}), "Label", "");
  rooms.password = AddInput(online, "PasswordInput", "Password", {560.0F, 0.0F});
  // Switched off separately from the panel, because the same panel also serves for choosing a map
  // without an online room.
  online->gameObject()->SetActive(false);

  // The click actions of both buttons hold a plain pointer to the manager and do nothing to keep
  // it alive.
  rooms.back = AddButton(window, "BackBtn", "Back", UiBuilder::Bottom, {-300.0F, 70.0F}, kButtonSize, &lobby,
                         "CreateRoomPanelOff", [target = &lobby] { target->CreateRoomPanelOff(); });
  rooms.create = AddButton(window, "CreateBtn", "Create", UiBuilder::Bottom, {300.0F, 70.0F}, kButtonSize,
                           &lobby, "CreateRoom", [target = &lobby] { target->CreateRoom(); });
  // Comes after Back is created, since the shade is tied to that button and would otherwise be
  // given null.
  MakePopUpBlocker(ShadeOf(*panel), rooms.back.Get());
}

void AddPasswordPrompt(RectTransform* canvas, PhotonLobbyManager& lobby) {
  RectTransform* window = nullptr;
  RectTransform* panel = AddPopUpPanel(canvas, "PasswordPanel", {800.0F, 480.0F}, window);
  lobby.passwordPanel = panel->gameObject();
  lobby.passwordEnterField = AddInput(window, "PasswordInput", "Password", {0.0F, 80.0F});
  RectTransform* wrong =
      Place(Child(window, "WrongPassword"), UiBuilder::Center, {0.0F, -10.0F}, {700.0F, 50.0F});
  AddCaption(wrong, "Label", "Wrong password");
  // The whole object is switched off, not just its label, and the manager holds this same object
  // to show it after a wrong entry.
  wrong->gameObject()->SetActive(false);
  lobby.wrongPasswordText = wrong->gameObject();
  AddButton(window, "JoinBtn", "Join", UiBuilder::Bottom, {150.0F, 70.0F}, kButtonSize, &lobby,
            "EnterRoomPassword", [target = &lobby] { target->EnterRoomPassword(); });
  // Kept only in a local variable: the manager has no field for this button, and the shade is the
  // one other thing that needs it.
  Button* close =
      AddButton(window, "ClosePasswordBtn", "Back", UiBuilder::Bottom, {-150.0F, 70.0F}, kButtonSize, &lobby,
                "ClosePasswordPanel", [target = &lobby] { target->ClosePasswordPanel(); });
  MakePopUpBlocker(ShadeOf(*panel), close);
}

void AddLobbyPanel(RectTransform* canvas, PhotonLobbyManager& lobby) {
  RectTransform* window = nullptr;
  RectTransform* panel = AddPopUpPanel(canvas, "LobbyPanel", {1500.0F, 900.0F}, window);
  lobby.lobbyPanel = panel->gameObject();
  lobby.roomListItemTemplate = engine::Resources::LoadTemplate(LobbySceneObjects::RoomItemPath);

  RectTransform* regions =
      Place(Child(window, "Regions"), UiBuilder::Top, {-450.0F, -70.0F}, {300.0F, 80.0F});
  auto* dropdown = regions->gameObject()->AddComponent<engine::ui::TextDropdown>();
  dropdown->SetTargetGraphic(AddImage(regions, engine::Color::white()));
  dropdown->SetCaptionText(AddLabel(regions, "Label", ""));
  // The options are added to an empty dropdown in the order of regionCodes(), so the selected
  // index is also an index into that list. Keep the two in step.
  dropdown->AddOptions(PhotonLobbyManager::regionCodes());
  // Attached after the options are in, so filling the list cannot set off a region change. The new
  // index is dropped because ChangeRegion takes no argument; the manager has the dropdown itself
  // in listRegions.
  dropdown->onValueChanged.AddPersistentListener(&lobby, "ChangeRegion",
                                                 [target = &lobby](int) { target->ChangeRegion(); });
  lobby.listRegions = dropdown;
  lobby.pingText =
      AddLabel(Place(Child(window, "Ping"), UiBuilder::Top, {0.0F, -70.0F}, {300.0F, 60.0F}), "Label", "");
  lobby.connectionStatusText = AddLabel(
      Place(Child(window, "Status"), UiBuilder::Top, {450.0F, -70.0F}, {400.0F, 60.0F}), "Label", "");

  RectTransform* list = Place(Child(window, "Rooms"), UiBuilder::Center, {0.0F, 0.0F}, {1100.0F, 560.0F});
  auto* column = list->gameObject()->AddComponent<engine::ui::VerticalLayoutGroup>();
  // Rows keep the height of 90 set in BuildRoomItem instead of being stretched to share the list's
  // 560.
  column->SetChildForceExpandHeight(false);
  column->SetChildControlHeight(false);
  lobby.roomListContent = list->transform();
  RectTransform* none = Place(Child(window, "NoRooms"), UiBuilder::Center, {0.0F, 0.0F}, {700.0F, 60.0F});
  AddCaption(none, "Label", "No rooms yet");
  // Unlike the wrong-password line, this notice starts active, so it shows with the panel until it
  // is switched off through this field.
  lobby.noRoomText = none->gameObject();

  // This button and the create button below are made without a click action; the manager receives
  // them through its `close` and `createButton` fields.
  lobby.close = AddButton(window, "CloseLobbyBtn", "Back", UiBuilder::Bottom, {-300.0F, 70.0F}, kButtonSize);
  MakePopUpBlocker(ShadeOf(*panel), lobby.close.Get());
  lobby.createButton =
      AddButton(window, "CreateRoomBtn", "Create room", UiBuilder::Bottom, {300.0F, 70.0F}, kButtonSize);
  RectTransform* blick =
      Place(Child(lobby.createButton->gameObject()->GetComponent<RectTransform>(), "Blick"),
            UiBuilder::Center, {0.0F, 0.0F}, {260.0F, 100.0F});
  // Covers the whole button in faint white, so it must not take raycasts or the button would get
  // no clicks.
  AddImage(blick, {1.0F, 1.0F, 1.0F, 0.2F}, false);
  lobby.blick = blick->gameObject();
  // The prompt is a child of the canvas, not of the lobby window. Being created after the lobby
  // panel, it is drawn above it.
  AddPasswordPrompt(canvas, lobby);
}

}  // namespace

void LobbySceneObjects::RegisterTemplates() {
  // The builders are handed over as functions under the same paths that the panel builders later
  // load, so path and builder have to stay paired.
  engine::Resources::RegisterTemplate(std::string(TraceCardPath), BuildTraceCard);
  engine::Resources::RegisterTemplate(std::string(RoomItemPath), BuildRoomItem);
}

void LobbySceneObjects::AddTo(MenuSceneInitializer& initializer) {
  // Must come first: AddLobbyPanel and AddRoomPanel both load these templates while they build.
  RegisterTemplates();
  // Created without looking for an existing one, as is the canvas below, so AddTo should run once
  // per scene; a second call would add another of each.
  GameObject::Create("PhotonLobbyHandler")->AddComponent<PhotonLobbyHandler>();

  // The search includes inactive objects, so a handler that is present but switched off is reused
  // rather than doubled. The initializer's script list changes only when a new handler is made.
  CreateRoomHandler* rooms = engine::FindObjectOfType<CreateRoomHandler>(true);
  if (rooms == nullptr) {
    rooms = GameObject::Create("CreateRoomHandler")->AddComponent<CreateRoomHandler>();
    // The cards exist before the hub starts: its first selection may read them.
    initializer.scripts.insert(initializer.scripts.begin(), engine::Ref<ScriptInitialize>(rooms));
  }
  PhotonLobbyManager* lobby = engine::FindObjectOfType<PhotonLobbyManager>(true);
  if (lobby == nullptr) lobby = GameObject::Create("PhotonLobbyManager")->AddComponent<PhotonLobbyManager>();
  lobby->createRoomHandler = rooms;

  GameObject* root = engine::ui::CreateUIObject(std::string(CanvasName));
  auto* canvas = root->AddComponent<engine::ui::Canvas>();
  canvas->SetRenderMode(engine::ui::RenderMode::ScreenSpaceOverlay);
  canvas->SetSortingOrder(CanvasOrder);
  // The canvas needs its own raycaster for its buttons and fields to receive clicks.
  root->AddComponent<engine::ui::GraphicRaycaster>();
  RectTransform* rect = root->GetComponent<RectTransform>();
  AddLobbyPanel(rect, *lobby);
  // Built last, so the map panel is drawn over the lobby it can be opened from. It also sets
  // rooms->back, which the hub's listener below is added to; that listener joins the
  // CreateRoomPanelOff one and does not replace it.
  AddRoomPanel(rect, *rooms, *lobby);
  // Leaving the map panel also ends the hub's offline selection.
  if (MenuController* hub = engine::FindObjectOfType<MenuController>(true); hub != nullptr && rooms->back)
    rooms->back->onClick.AddPersistentListener(hub, "StatusSelectModeOffline",
                                               [hub] { hub->StatusSelectModeOffline(false); });
}

}  // namespace tarn
