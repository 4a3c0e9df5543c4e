/*
 * Builds the main menu's object tree in code and wires it to MenuController, the hub. Build first
 * registers the tile template and creates the room, lobby and hub objects, then lays out the main
 * panel and adds the other panels as later siblings, which draw over it. The Add helpers share one
 * pattern: they make rectangles and controls, bind clicks to hub methods, and store the results in
 * fields of the hub or of MainMenuUIManager. Later steps read fields that earlier ones filled, so
 * the order of calls in Build matters. Clicks that no helper binds are left to the component or
 * builder that owns the button.
 */
#include "game/ui/menu/MainMenuObjects.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/core/boot/ScriptInitialize.h"
#include "game/events/TleScheduleUI.h"
#include "game/events/room/EventRoomTemplates.h"
#include "game/events/sevenday/SevenDayObjects.h"
#include "game/events/ui/TleTemplates.h"
#include "game/modes/CareerMenuController.h"
#include "game/modes/career/CareerMenuObjects.h"
#include "game/network/CreateRoomHandler.h"
#include "game/network/PhotonLobbyManager.h"
#include "game/network/Tarn_UIButtonSound.h"
#include "game/quests/ui/DailyTasksObjects.h"
#include "game/remote/RemoteMultiplayer.h"
#include "game/scene/hud/CareerPopUp.h"
#include "game/tuning/garage/GarageMenuController.h"
#include "game/tuning/ui/TuningUIObjects.h"
#include "game/ui/PopUpBlocker.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/PopUpTemplates.h"
#include "game/ui/UiBuilder.h"
#include "game/ui/menu/CarIconLibrary.h"
#include "game/ui/menu/CarStripItem.h"
#include "game/ui/menu/CarStripView.h"
#include "game/ui/menu/Contacts.h"
#include "game/ui/menu/CurrencyView.h"
#include "game/ui/menu/DollyCamera.h"
#include "game/ui/menu/MainMenuUIManager.h"
#include "game/ui/menu/MenuController.h"
#include "game/ui/menu/ModeButtonCustomBehaviour.h"
#include "game/ui/menu/ModeSelectionPanel.h"
#include "game/ui/menu/ModeSelectionPanelController.h"
#include "game/ui/menu/UnlockModeButton.h"

namespace tarn {

namespace {

using engine::GameObject;
using engine::ui::Button;
using engine::ui::Image;
using engine::ui::RectTransform;
using engine::ui::RichText;

constexpr glm::vec2 kButtonSize{260.0F, 100.0F};
constexpr glm::vec2 kTileSize{180.0F, 110.0F};
// Rows are offsets from their anchors with y pointing up: the top row is used with top anchors and
// so is negative, the bottom row is used with the bottom anchor and so is positive.
constexpr float kTopRowY = -70.0F;
constexpr float kBottomRowY = 90.0F;
constexpr float kTileSpacing = 10.0F;
constexpr int kLabelSize = 32;
constexpr engine::Color kShade{0.0F, 0.0F, 0.0F, 0.6F};
constexpr engine::Color kPanel{0.12F, 0.12F, 0.16F, 1.0F};
constexpr engine::Color kButtonColor{0.2F, 0.45F, 0.9F, 1.0F};
constexpr const char* kSelectedMark = "●";

// These are plain function pointers, and a call through a pointer cannot use default arguments, so
// each call of Place or Stretch has to pass its full argument list. AddTinted is called through
// UiBuilder directly, as some calls leave its last argument out.
constexpr auto Place = &UiBuilder::Place;
constexpr auto Stretch = &UiBuilder::Stretch;

// A label filling its parent; with a key it follows the language, `text` standing
// until the translations are there.
RichText* AddLabel(RectTransform* parent, std::string name, std::string_view text,
                   std::string_view key = {}) {
  // The label gets a child object of its own, so a parent can carry an image or a button beside
  // it.
  RectTransform* rect = Stretch(engine::ui::AddUIChild(parent, std::move(name)));
  auto* label = rect->gameObject()->AddComponent<engine::ui::TextLabel>();
  label->SetFontSize(static_cast<float>(kLabelSize));
  label->SetAlignment(engine::ui::TextAlignmentOptions::Center);
  // The label covers its whole parent, so as a raycast target it would be hit in place of the
  // button or input field image beneath it.
  label->SetRaycastTarget(false);
  label->SetText(text);
  // Without a key no LocalizedLabel is added and nothing here ties the text to the language.
  // Prices, the nickname and the arrow signs rely on this, since a translation would overwrite
  // what the code writes there.
  if (!key.empty()) rect->gameObject()->AddComponent<engine::ui::LocalizedLabel>()->SetKey(std::string(key));
  return label;
}

// A button that clicks with the template's sound; `call` is its authored click, when
// given, so readers of the click list see the method's name.
Button* AddButton(RectTransform* parent, std::string name, glm::vec2 anchor, glm::vec2 position,
                  glm::vec2 size, engine::Object* target = nullptr, std::string method = {},
                  std::function<void()> call = {}) {
  // The image is both the visible background and the button's target graphic, so it has to exist
  // before the button is given it.
  RectTransform* rect = Place(engine::ui::AddUIChild(parent, std::move(name)), anchor, position, size);
  Image* image = UiBuilder::AddTinted(rect, kButtonColor);
  auto* button = rect->gameObject()->AddComponent<Button>();
  button->SetTargetGraphic(image);
  rect->gameObject()->AddComponent<Tarn_UIButtonSound>();
  // With no target the button is left without a click, and a `call` passed alone would be dropped.
  // The tuning, career, event, contacts and additional event buttons use this because their clicks
  // are bound elsewhere.
  if (target != nullptr) button->onClick.AddPersistentListener(target, std::move(method), std::move(call));
  return button;
}

// The component must not be null, as it is dereferenced at once. Callers therefore pass controls
// they have just made, or a child they know by its exact name.
RectTransform* RectOf(const engine::Component* component) {
  return component->gameObject()->GetComponent<RectTransform>();
}

// A shaded full-screen panel that starts hidden, with its click-catching shade.
RectTransform* AddPopUpPanel(RectTransform* parent, std::string name) {
  // The shade is the panel's first child, so a window added later draws over it. AddNicknamePanel
  // and AddConfirmPanel look it up again by the name "Blocker" and use the result without a null
  // check, so the name has to stay the same in all three places.
  RectTransform* panel = Stretch(engine::ui::AddUIChild(parent, std::move(name)));
  UiBuilder::AddTinted(Stretch(engine::ui::AddUIChild(panel, "Blocker")), kShade);
  panel->gameObject()->SetActive(false);
  return panel;
}

// Call this on a panel from AddPopUpPanel, after its shade exists; a window made before the shade
// would be covered by it.
RectTransform* AddWindow(RectTransform* panel, glm::vec2 size) {
  RectTransform* window =
      Place(engine::ui::AddUIChild(panel, "Window"), UiBuilder::Center, {0.0F, 0.0F}, size);
  UiBuilder::AddTinted(window, kPanel);
  return window;
}

// ---- the car strip's tile ----

void RegisterCarStripItem() {
  // Only a factory is registered here, and it returns the root of a new tile. The lambda captures
  // nothing, so it holds no pointer into the menu being built. Registration has to come before
  // AddCarStrip, which loads the template by the same path.
  engine::Resources::RegisterTemplate(std::string(MainMenuObjects::CarStripItemPath), [] {
    GameObject* root = engine::ui::CreateUIObject("CarStripItem");
    RectTransform* rect = root->GetComponent<RectTransform>();
    // The strip's row does not control the size of its children, so this size delta is what makes
    // a tile 180 by 110. The layout element repeats the same numbers as preferred sizes; change
    // both through kTileSize.
    rect->SetSizeDelta(kTileSize);
    auto* layout = root->AddComponent<engine::ui::LayoutElement>();
    layout->SetPreferredWidth(kTileSize.x);
    layout->SetPreferredHeight(kTileSize.y);
    Image* background = UiBuilder::AddTinted(rect, kPanel);
    auto* button = root->AddComponent<Button>();
    button->SetTargetGraphic(background);
    root->AddComponent<Tarn_UIButtonSound>();
    auto* item = root->AddComponent<CarStripItem>();
    item->_button = button;

    // Sibling order is draw order: tier background, shine, picture, caption, highlights, and the
    // locked overlay on top. Moving a block changes what covers what.
    RectTransform* tier = Stretch(engine::ui::AddUIChild(rect, "TierBackground"));
    item->_tierBackground = UiBuilder::AddTinted(tier, engine::Color::white());
    // Starts inactive, as the shine does, so that its white tint does not hide the panel colour
    // before a tier's look is applied.
    tier->gameObject()->SetActive(false);
    RectTransform* shine = Stretch(engine::ui::AddUIChild(rect, "Shine"));
    UiBuilder::AddTinted(shine, {1.0F, 1.0F, 1.0F, 0.3F});
    shine->gameObject()->SetActive(false);
    item->_shine = shine->gameObject();
    RectTransform* icon =
        Place(engine::ui::AddUIChild(rect, "Icon"), UiBuilder::Center, {0.0F, 10.0F}, {160.0F, 80.0F});
    item->_icon = UiBuilder::AddTinted(icon, engine::Color::white());
    item->_label = AddLabel(rect, "Label", "");
    // Both highlights end the caption with the mark: "Rio ●".
    for (const char* state : {"SelectedState", "SelectedLockedState"}) {
      RectTransform* highlight = Stretch(engine::ui::AddUIChild(rect, state));
      UiBuilder::AddTinted(highlight, {1.0F, 0.85F, 0.2F, 0.35F});
      AddLabel(highlight, "Mark", kSelectedMark);
      highlight->gameObject()->SetActive(false);
      // The comparison goes through string_view because `state` is a const char*, and comparing
      // two of those directly would compare addresses instead of text.
      if (std::string_view(state) == "SelectedState") {
        item->_selectedState = highlight->gameObject();
      } else {
        item->_selectedLockedState = highlight->gameObject();
      }
    }
    RectTransform* locked = Stretch(engine::ui::AddUIChild(rect, "LockedState"));
    UiBuilder::AddTinted(locked, {0.0F, 0.0F, 0.0F, 0.4F});
    // The badge is a child of the locked overlay, so showing or hiding the overlay takes the badge
    // with it and an owned car's tile needs no separate step.
    RectTransform* badge =
        Place(engine::ui::AddUIChild(locked, "Badge"), UiBuilder::TopRight, {-20.0F, -20.0F}, {32.0F, 32.0F});
    item->_badge = UiBuilder::AddTinted(badge, engine::Color::white());
    locked->gameObject()->SetActive(false);
    item->_lockedState = locked->gameObject();
    return root;
  });
}

// The library's pictures are art: stand-ins named after what they show, made once per
// load of the library.
std::shared_ptr<const CarIconLibrary> LoadIconLibrary() {
  // Icon and Background are left out of the library's field lists, so reading the record does not
  // fill them. The loops below give a sprite to each entry and style that has none and leave
  // existing ones alone. As the library is shared per application, sprites made for one menu are
  // still there when the menu is built again.
  std::shared_ptr<CarIconLibrary> library = CarIconLibrary::Load();
  if (!library) {
    engine::Debug::LogWarning("[CarStrip] No car icon library: tiles show their keys");
    // Null is a valid result: the strip's library is optional.
    return nullptr;
  }
  for (CarIconLibrary::Entry& entry : library->_entries)
    if (!entry.Icon) entry.Icon = engine::Sprite::Create("Icon_" + entry.CarKey, 256.0F, 128.0F);
  // A tier style counts as found only when it has a background, so without this step its shine
  // flag would be out of reach too. Tier 2, for instance, gets a sprite named "Tier_2".
  for (CarIconLibrary::TierStyle& style : library->_tierStyles)
    if (!style.Background)
      style.Background = engine::Sprite::Create("Tier_" + std::to_string(style.Tier), 256.0F, 128.0F);
  return library;
}

// Pairs each way of obtaining a car with its badge picture. The sprites are 32 by 32, the size of
// the badge rectangle in the tile. A new CarOpenType needs a row here to have a badge.
std::vector<CarStripView::OpenTypeBadge> OpenTypeBadges() {
  const std::pair<CarOpenType, const char*> badges[] = {
      {CarOpenType::Currency, "Badge_Money"},
      {CarOpenType::Premium, "Badge_Premium"},
      {CarOpenType::Ad, "Badge_Ad"},
      {CarOpenType::SevenDaysReward, "Badge_Gift"},
      {CarOpenType::Career, "Badge_Career"},
      {CarOpenType::Police, "Badge_Police"},
      {CarOpenType::PuzzleCurrency, "Badge_Puzzle"},
      {CarOpenType::TLE, "Badge_Event"},
      {CarOpenType::Blocked, "Badge_Lock"},
      {CarOpenType::PlayReward, "Badge_Trophy"},
  };
  std::vector<CarStripView::OpenTypeBadge> out;
  for (const auto& [type, sprite] : badges)
    out.push_back({type, engine::Sprite::Create(sprite, 32.0F, 32.0F)});
  return out;
}

// The tile template must already be registered, and `parent` must be the panel that holds the
// settings and play buttons, because the strip finds its neighbours among its siblings.
CarStripView* AddCarStrip(RectTransform* parent, MenuController* hub, GarageMenuController* garage) {
  RectTransform* rect = engine::ui::AddUIChild(parent, "CarStrip");
  // Stretched across the top; the strip fits itself between its two neighbours.
  rect->SetAnchorMin({0.0F, 1.0F});
  rect->SetAnchorMax({1.0F, 1.0F});
  rect->SetPivot({0.5F, 1.0F});
  rect->SetAnchoredPosition({0.0F, -10.0F});
  // The anchors span the parent's width, so a width delta of 0 means full width. The height is 110
  // + 10 = 120; with the pivot on the top edge and y at -10, the strip covers the band from 10 to
  // 130 units below the parent's top.
  rect->SetSizeDelta({0.0F, kTileSize.y + 10.0F});
  auto* scroll = rect->gameObject()->AddComponent<engine::ui::ScrollRect>();
  scroll->SetHorizontal(true);
  scroll->SetVertical(false);
  scroll->SetMovementType(engine::ui::ScrollRect::MovementType::Clamped);

  RectTransform* viewport = Stretch(engine::ui::AddUIChild(rect, "Viewport"));
  UiBuilder::AddTinted(viewport, {1.0F, 1.0F, 1.0F, 0.05F});
  // The mask cuts the tiles off at the viewport's edges using the viewport's own image, so that
  // image has to be there. Turning its graphic off keeps the faint tint from being drawn.
  viewport->gameObject()->AddComponent<engine::ui::Mask>()->SetShowMaskGraphic(false);
  RectTransform* content = engine::ui::AddUIChild(viewport, "Content");
  // The content hangs on the viewport's left edge with its pivot there too, so it grows to the
  // right as tiles are added. Its height follows the viewport through the vertical anchors, and
  // its width starts at 0 and is left to the fitter below.
  content->SetAnchorMin({0.0F, 0.0F});
  content->SetAnchorMax({0.0F, 1.0F});
  content->SetPivot({0.0F, 0.5F});
  content->SetAnchoredPosition({0.0F, 0.0F});
  content->SetSizeDelta({0.0F, 0.0F});
  auto* row = content->gameObject()->AddComponent<engine::ui::HorizontalLayoutGroup>();
  row->SetSpacing(kTileSpacing);
  // Control and expansion are off in both directions, so the row only positions the tiles and
  // never squeezes or stretches them to fill the strip.
  row->SetChildControlWidth(false);
  row->SetChildControlHeight(false);
  row->SetChildForceExpandWidth(false);
  row->SetChildForceExpandHeight(false);
  row->SetChildAlignment(engine::ui::TextAnchor::MiddleLeft);
  // Makes the content as wide as its tiles, which is what gives the scroll view something to
  // scroll. Five tiles need 5 * 180 + 4 * 10 = 940 units; in a viewport at least that wide nothing
  // overflows and the strip's centred position is 0.
  content->gameObject()->AddComponent<engine::ui::ContentSizeFitter>()->SetHorizontalFit(
      engine::ui::ContentSizeFitter::FitMode::PreferredSize);
  scroll->SetViewport(viewport);
  scroll->SetContent(content);

  auto* strip = rect->gameObject()->AddComponent<CarStripView>();
  strip->_garage = garage;
  strip->_menu = hub;
  strip->_scroll = scroll;
  // The strip keeps this as a raw pointer and does not own the template, which stays with the
  // resource registry.
  strip->_itemTemplate = engine::Resources::LoadTemplate(MainMenuObjects::CarStripItemPath);
  strip->_icons = LoadIconLibrary();
  strip->_openTypeBadges = OpenTypeBadges();
  // Only the left name is set, as the right one already defaults to "PlayBtn". Both have to match
  // the object names given in AddTopRow, or the strip cannot find the neighbour it fits against.
  strip->_leftNeighbourName = "SettingsBtn";
  return strip;
}

// ---- the main panel ----

void AddTopRow(RectTransform* panel, MenuController* hub, MainMenuUIManager* refs) {
  // The same hub method opens and closes the nickname panel: true here, false from the panel's
  // close button.
  Button* nickname = AddButton(panel, "NicknameHolder", UiBuilder::TopLeft, {170.0F, kTopRowY},
                               {300.0F, 100.0F}, hub, "StatusNickname", [hub] { hub->StatusNickname(true); });
  RectTransform* nicknameRect = RectOf(nickname);
  RectTransform* profile = Place(engine::ui::AddUIChild(nicknameRect, "IconProfile"), UiBuilder::Left,
                                 {50.0F, 0.0F}, {80.0F, 80.0F});
  UiBuilder::AddTinted(profile, engine::Color::white(), "Profile");
  hub->nicknameText = AddLabel(nicknameRect, "Nickname", "");
  refs->NicknameHolder = nickname->gameObject();
  refs->IconProfile = profile->gameObject();

  RectTransform* currency = Place(engine::ui::AddUIChild(panel, "Currency"), UiBuilder::TopLeft,
                                  {470.0F, kTopRowY}, {260.0F, 100.0F});
  // The currency type is not set here, so the counter shows its default, Money. A counter for
  // another currency would have to set it as well as the icon.
  auto* counter = currency->gameObject()->AddComponent<CurrencyView>();
  counter->_currencyIcon = UiBuilder::AddTinted(
      Place(engine::ui::AddUIChild(currency, "MoneyIcon"), UiBuilder::Left, {40.0F, 0.0F}, {60.0F, 60.0F}),
      engine::Color::white(), "Money");
  counter->currencyText = AddLabel(currency, "Amount", "");
  refs->Currency = currency->gameObject();

  // The car strip looks this object up by name as its left neighbour, and the play button below as
  // its right one.
  Button* settings = AddButton(panel, "SettingsBtn", UiBuilder::TopLeft, {700.0F, kTopRowY}, {160.0F, 100.0F},
                               hub, "OpenSettings", [hub] { hub->OpenSettings(); });
  AddLabel(RectOf(settings), "Label", "Settings", "Settings");
  refs->SettingsBtn = settings->gameObject();

  Button* play = AddButton(panel, "PlayBtn", UiBuilder::TopRight, {-150.0F, kTopRowY}, kButtonSize, hub,
                           "Play", [hub] { hub->Play(); });
  AddLabel(RectOf(play), "Label", "Play", "Play");
  // The hub and the reference holder point to the same object. AddCarButtons later hides it
  // through the hub's field, so this assignment has to come first.
  hub->playBtn = play->gameObject();
  refs->PlayBtn = play->gameObject();
}

void AddArrows(RectTransform* panel, MenuController* hub, MainMenuUIManager* refs) {
  Button* before = AddButton(panel, "BeforeCarBtn", UiBuilder::Left, {80.0F, 0.0F}, {100.0F, 160.0F}, hub,
                             "BeforeCar", [hub] { hub->BeforeCar(); });
  // No key is passed for the arrow signs, so they look the same in every language.
  AddLabel(RectOf(before), "Label", "<");
  Button* next = AddButton(panel, "NextCarBtn", UiBuilder::Right, {-80.0F, 0.0F}, {100.0F, 160.0F}, hub,
                           "NextCar", [hub] { hub->NextCar(); });
  AddLabel(RectOf(next), "Label", ">");
  // The next arrow first: it decides whether the arrows are enabled.
  hub->_arrows = {next, before};
  refs->NextCarBtn = next->gameObject();
  refs->BeforeCarBtn = before->gameObject();
}

// Run this after AddTopRow: the loop at the end also hides the play button through hub->playBtn
// and does not check it for null.
void AddCarButtons(RectTransform* panel, MenuController* hub, MainMenuUIManager* refs) {
  // The buy, ad, coming soon, career, puzzle and event buttons all take this one spot. They are
  // alternatives for the car shown, so two of them active together would lie on top of each other.
  const glm::vec2 centre{0.0F, kBottomRowY};

  Button* tuning = AddButton(panel, "TuningBtn", UiBuilder::Bottom, {-300.0F, kBottomRowY}, kButtonSize);
  AddLabel(RectOf(tuning), "Label", "Tuning", "Tuning");
  // The tuning canvas makes it interactable and binds it.
  tuning->SetInteractable(false);
  hub->tuningBtn = tuning->gameObject();
  refs->TuningBtn = tuning->gameObject();

  Button* buy = AddButton(panel, "BuyBtn", UiBuilder::Bottom, centre, kButtonSize, hub, "BuyCar",
                          [hub] { hub->BuyCar(true); });
  // The price labels start empty and without a key; the hub holds them and fills in the text.
  hub->carPriceText = AddLabel(RectOf(buy), "Price", "");
  hub->carBuyButton = buy;
  refs->BuyBtn = buy->gameObject();

  Button* ad = AddButton(panel, "AdRewardBtn", UiBuilder::Bottom, centre, kButtonSize, hub, "ShowReward",
                         [hub] { hub->ShowReward(); });
  hub->adBtnText = AddLabel(RectOf(ad), "Count", "");
  hub->adBuyButton = ad;
  refs->AdRewardBtn = ad->gameObject();

  Button* soon = AddButton(panel, "comingSoonButton", UiBuilder::Bottom, centre, kButtonSize);
  AddLabel(RectOf(soon), "Label", "Coming soon", "ComingSoon");
  hub->comingSoonButton = soon;
  refs->ComingSoon = soon->gameObject();

  Button* career = AddButton(panel, "CareerBtn", UiBuilder::Bottom, centre, kButtonSize);
  AddLabel(RectOf(career), "Label", "Career", "Career");
  hub->CareerButton = career;  // the hub binds its click while active

  Button* puzzle = AddButton(panel, "PuzzleBuyBtn", UiBuilder::Bottom, centre, kButtonSize, hub,
                             "BuyCarPuzzle", [hub] { hub->BuyCarPuzzle(); });
  hub->carBuyButtonPuzzleText = AddLabel(RectOf(puzzle), "Price", "");
  hub->carBuyButtonPuzzle = puzzle;

  Button* event = AddButton(panel, "EventBtn", UiBuilder::Bottom, centre, kButtonSize);
  RichText* eventLabel = AddLabel(RectOf(event), "Label", "Event");
  // AddLabel got no key and so added no LocalizedLabel. One is added by hand here because the hub
  // needs the component itself, to choose the key while the menu runs.
  hub->eventButtonText = eventLabel->gameObject()->AddComponent<engine::ui::LocalizedLabel>();
  hub->eventButton = event;  // the hub binds its click while active
  hub->eventBtn = event->gameObject();
  refs->EventButtonPosition = event->gameObject();

  Button* preview = AddButton(panel, "PreviewButton", UiBuilder::Bottom, {300.0F, kBottomRowY}, kButtonSize,
                              hub, "Preview", [hub] { hub->Preview(MainMenuObjects::PreviewSeconds); });
  AddLabel(RectOf(preview), "Label", "Preview", "Preview");
  hub->previewBtn = preview->gameObject();
  refs->PreviewButton = preview->gameObject();

  Button* events =
      AddButton(panel, "AdditionalEventBtn", UiBuilder::Bottom, {-640.0F, kBottomRowY}, kButtonSize);
  AddLabel(RectOf(events), "Label", "Event", "Event");
  // No click is bound yet, since the events screen it opens does not exist at this point. Build
  // adds the listener once the schedule has been made.
  hub->additionalEventBtn = events->gameObject();

  Button* freeMoney = AddButton(panel, "FreeMoneyButton", UiBuilder::Bottom, {640.0F, kBottomRowY},
                                kButtonSize, hub, "ShowRewardMoney", [hub] { hub->ShowRewardMoney(); });
  AddLabel(RectOf(freeMoney), "Label", "+" + engine::FormatN0(MenuController::RewardMoney));
  // This button is not in the list of hidden ones below, because it does not depend on the car
  // shown; it stays active from the start.
  refs->FreeMoneyButton = freeMoney->gameObject();

  // Only the buttons of the car shown appear, once it has loaded.
  for (GameObject* hidden : {buy->gameObject(), ad->gameObject(), soon->gameObject(), career->gameObject(),
                             puzzle->gameObject(), event->gameObject(), preview->gameObject(),
                             events->gameObject(), hub->playBtn.Get(), tuning->gameObject()})
    hidden->SetActive(false);
}

// The makers' social channel, with its bonus badge until the player has followed it.
void AddContactsButton(RectTransform* panel, MenuController* hub, MainMenuUIManager* refs) {
  // Made without a click: the Contacts component adds and removes its own listener, and a second
  // one bound here would open the confirmation twice.
  Button* button = AddButton(panel, "ContactsBtn", UiBuilder::Left, {100.0F, -260.0F}, {160.0F, 100.0F});
  AddLabel(RectOf(button), "Label", "Contacts", "Contacts");
  RectTransform* badge = Place(engine::ui::AddUIChild(RectOf(button), "FirstLink"), UiBuilder::TopRight,
                               {-10.0F, 0.0F}, {110.0F, 40.0F});
  // The badge overlaps the button's corner, so it is taken out of raycasts and taps there reach
  // the button's own image.
  UiBuilder::AddTinted(badge, {0.9F, 0.3F, 0.2F, 1.0F})->SetRaycastTarget(false);
  AddLabel(badge, "Bonus", "+" + engine::FormatN0(MenuController::LinkBonusMoney));
  auto* contacts = button->gameObject()->AddComponent<Contacts>();
  contacts->button = button;
  // The field is a std::string, so it holds a copy made now; changing the hub's link later does
  // not change this one.
  contacts->link = hub->socialChannelLink;
  contacts->firstLink = badge->gameObject();
  refs->ContactsBtn = button->gameObject();
}

// ---- the panels over it ----

void AddNicknamePanel(RectTransform* canvas, MenuController* hub) {
  // The panel is already inactive while its contents are added, and the hub shows it through
  // nicknamePanel, which is set near the end.
  RectTransform* panel = AddPopUpPanel(canvas, "NicknamePanel");
  RectTransform* window = AddWindow(panel, {700.0F, 420.0F});
  RectTransform* title =
      Place(engine::ui::AddUIChild(window, "Title"), UiBuilder::Center, {0.0F, 150.0F}, {600.0F, 60.0F});
  AddLabel(title, "Label", "Change nickname", "ChangeNickname");

  RectTransform* field = Place(engine::ui::AddUIChild(window, "NicknameInput"), UiBuilder::Center,
                               {0.0F, 50.0F}, {500.0F, 80.0F});
  Image* fieldImage = UiBuilder::AddTinted(field, engine::Color::white());
  auto* input = field->gameObject()->AddComponent<engine::ui::TextInputField>();
  input->SetTargetGraphic(fieldImage);
  // The typed text and the placeholder are two labels stretched over the same field. Neither takes
  // raycasts, so a tap anywhere on the field lands on its image.
  input->SetTextComponent(AddLabel(field, "Text", ""));
  input->SetPlaceholder(AddLabel(field, "Placeholder", "Nickname", "NicknamePlaceholder"));
  input->SetCharacterLimit(MenuController::MaxNicknameLength);
  // The new text passed by the event is dropped, because CheckNickname takes no argument. The hub
  // has the field itself through nicknameInput.
  input->onValueChanged.AddPersistentListener(hub, "CheckNickname",
                                              [hub](const std::string&) { hub->CheckNickname(); });
  hub->nicknameInput = input;

  RectTransform* hint = Place(engine::ui::AddUIChild(window, "NicknameHint"), UiBuilder::Center,
                              {0.0F, -20.0F}, {600.0F, 40.0F});
  AddLabel(hint, "Label", "3 to 20 characters", "NicknameHint");
  hint->gameObject()->SetActive(false);
  // The hub gets the outer object, not the label inside it, so switching it on or off covers the
  // whole hint.
  hub->errorTextNickname = hint->gameObject();

  Button* save = AddButton(window, "SaveBtn", UiBuilder::Center, {0.0F, -120.0F}, kButtonSize, hub,
                           "SaveNickname", [hub] { hub->SaveNickname(); });
  hub->priceChangeNicknameText = AddLabel(RectOf(save), "Price", "");
  hub->changeNicknameButton = save;

  Button* close = AddButton(window, "CloseBtn", UiBuilder::TopRight, {-40.0F, -40.0F}, {60.0F, 60.0F}, hub,
                            "StatusNickname", [hub] { hub->StatusNickname(false); });
  AddLabel(RectOf(close), "Label", "X");
  hub->closeBtn = close->gameObject();
  hub->nicknamePanel = panel->gameObject();
  // Comes last because it needs both the shade and the finished close button, which it ties
  // together.
  MakePopUpBlocker(RectOf(panel->transform()->Find("Blocker")), close);
}

// Gives back two things: the controller as the return value and the row of mode buttons through
// `modesRow`, which Build passes on to the timed events' builder. The pointer is written without a
// check, so it must not be null.
ModeSelectionPanelController* AddModeSelection(RectTransform* canvas, RectTransform** modesRow) {
  RectTransform* screen = Stretch(engine::ui::AddUIChild(canvas, "ModeSelectionPanel"));
  UiBuilder::AddTinted(screen, kPanel);
  auto* panel = screen->gameObject()->AddComponent<ModeSelectionPanel>();

  RectTransform* row =
      Place(engine::ui::AddUIChild(screen, "Modes"), UiBuilder::Center, {0.0F, 0.0F}, {1500.0F, 300.0F});
  *modesRow = row;
  auto* layout = row->gameObject()->AddComponent<engine::ui::HorizontalLayoutGroup>();
  layout->SetSpacing(20.0F);
  layout->SetChildControlWidth(false);
  layout->SetChildControlHeight(false);
  layout->SetChildForceExpandWidth(false);
  layout->SetChildForceExpandHeight(false);
  layout->SetChildAlignment(engine::ui::TextAnchor::MiddleCenter);
  struct ModeButton {
    const char* name;
    ModeType mode;
    const char* key;
  };
  // The order of this table is the order of the buttons from left to right. The third column
  // serves both as the translation key and as the text shown until a translation is there.
  const ModeButton modes[] = {{"OfflineBtn", ModeType::Offline, "Offline"},
                              {"OnlineBtn", ModeType::Online, "Online"},
                              {"ChaseBtn", ModeType::Chase, "Chase"},
                              {"CareerModeBtn", ModeType::Career, "Career"},
                              {"PatrolBtn", ModeType::Patrol, "Patrol"}};
  for (const ModeButton& entry : modes) {
    // The position is only a starting value, as the row's layout places the buttons. Five of them
    // take 5 * 260 + 4 * 20 = 1380 of the row's 1500 units, so one more of this size would not fit
    // without widening the row.
    Button* button = AddButton(row, entry.name, UiBuilder::Center, {0.0F, 0.0F}, {260.0F, 260.0F});
    AddLabel(RectOf(button), "Label", entry.key, entry.key);
    auto* modeButton = button->gameObject()->AddComponent<ModeSelectionButton>();
    modeButton->_targetMode = entry.mode;
    modeButton->_button = button;
    panel->_buttons.emplace_back(modeButton);
    // The career button gets a second behaviour and a shade that starts hidden, so the mode looks
    // open until that behaviour shows the shade.
    if (entry.mode == ModeType::Career) {
      RectTransform* blocker = Stretch(engine::ui::AddUIChild(RectOf(button), "CareerCompleted"));
      UiBuilder::AddTinted(blocker, kShade);
      blocker->gameObject()->SetActive(false);
      auto* career = button->gameObject()->AddComponent<CareerModeButtonBehaviour>();
      career->_target = modeButton;
      career->_blocker = blocker->gameObject();
    }
    if (entry.mode == ModeType::Patrol) {
      // Unlike the career shade, this one stays active, so the patrol mode looks locked from the
      // first frame until UnlockModeButton says otherwise.
      RectTransform* lock = Stretch(engine::ui::AddUIChild(RectOf(button), "PatrolLocked"));
      UiBuilder::AddTinted(lock, kShade);
      auto* unlock = button->gameObject()->AddComponent<UnlockModeButton>();
      unlock->_target = modeButton;
      unlock->_blocker = lock->gameObject();
      // This is the button's own background image, the one AddButton made as its target graphic.
      unlock->_icon = button->GetComponent<Image>();
      RectTransform* stars = Place(engine::ui::AddUIChild(RectOf(button), "StarsCount"), UiBuilder::Bottom,
                                   {0.0F, 40.0F}, {200.0F, 50.0F});
      unlock->_starsCountText = AddLabel(stars, "Label", "0/25");
    }
  }
  RectTransform* hint = Place(engine::ui::AddUIChild(screen, "PatrolUnlockHint"), UiBuilder::Center,
                              {0.0F, -220.0F}, {1200.0F, 60.0F});
  // The component sits on the label's object and not on the outer rectangle, so it has the text
  // beside it.
  AddLabel(hint, "Label", "")->gameObject()->AddComponent<PatrolUnlockHint>();
  Button* back = AddButton(screen, "BackBtn", UiBuilder::TopLeft, {120.0F, -70.0F}, {200.0F, 100.0F});
  AddLabel(RectOf(back), "Label", "Back", "Back");
  panel->_closeButton = back;
  // Hidden only after its contents are complete; the controller made below is what refers to it
  // from outside.
  screen->gameObject()->SetActive(false);

  // The provider and the controller live on an object of their own, outside the screen. On the
  // screen's object they would become inactive with it.
  GameObject* holder = GameObject::Create("ModeSelection");
  auto* provider = holder->AddComponent<RemoteMultiplayer>();
  // Names the same five modes as the button table, in a different order. Keep the two sets in step
  // when a mode is added or removed.
  provider->_availableModes = {ModeType::Career, ModeType::Offline, ModeType::Online, ModeType::Chase,
                               ModeType::Patrol};
  auto* controller = holder->AddComponent<ModeSelectionPanelController>();
  controller->_availableModesProvider = provider;
  controller->_currentPanel = panel;
  return controller;
}

// The question asked before the hub opens a link. Both answers are hub methods, so this panel
// keeps no state and does not know which link is meant.
void AddConfirmPanel(RectTransform* canvas, MenuController* hub) {
  RectTransform* panel = AddPopUpPanel(canvas, "ConfirmPanel");
  RectTransform* window = AddWindow(panel, {700.0F, 360.0F});
  RectTransform* question =
      Place(engine::ui::AddUIChild(window, "Question"), UiBuilder::Center, {0.0F, 80.0F}, {600.0F, 80.0F});
  AddLabel(question, "Label", "Open the link?", "OpenLinkQuestion");
  Button* open = AddButton(window, "OpenBtn", UiBuilder::Center, {-150.0F, -90.0F}, kButtonSize, hub,
                           "OpenUrl", [hub] { hub->OpenUrl(); });
  AddLabel(RectOf(open), "Label", "Open", "Open");
  Button* back = AddButton(window, "BackBtn", UiBuilder::Center, {150.0F, -90.0F}, kButtonSize, hub,
                           "BackContacts", [hub] { hub->BackContacts(); });
  AddLabel(RectOf(back), "Label", "Back", "Back");
  hub->confirmPanel = panel->gameObject();
  // The shade is paired with Back and not with Open, so the harmless answer is the one connected
  // to the area around the window.
  MakePopUpBlocker(RectOf(panel->transform()->Find("Blocker")), back);
}

}  // namespace

// Call it once per menu scene. The returned struct carries the hub, the room handler and the
// canvas rectangle, while everything else is reached through the hub's fields.
MainMenuObjects::Built MainMenuObjects::Build(MenuSceneInitializer& initializer) {
  RegisterCarStripItem();
  Built out;
  GarageMenuController* garage = engine::FindObjectOfType<GarageMenuController>(true);
  // The build goes on without a garage: the hub and the strip get a null reference, and the
  // preview ride gets a null stand further down, which is why that call tests the pointer.
  if (garage == nullptr) engine::Debug::LogError("[MainMenu] No garage stand in the menu: no car is shown");

  // The room handler and the lobby are made before the hub, which takes references to both.
  GameObject* rooms = GameObject::Create("CreateRoomHandler");
  out.rooms = rooms->AddComponent<CreateRoomHandler>();
  auto* lobby = GameObject::Create("PhotonLobbyManager")->AddComponent<PhotonLobbyManager>();
  lobby->createRoomHandler = out.rooms;
  EventRoomTemplates::AddSwitchToScene(lobby);

  GameObject* hubObject = GameObject::Create("MenuController");
  MenuController* hub = hubObject->AddComponent<MenuController>();
  out.hub = hub;
  hub->lobbyManager = lobby;
  hub->_garageController = garage;
  hub->createRoomHandler = out.rooms;
  CareerPopUp::RegisterTemplate();
  hub->careerPopUp = hubObject->AddComponent<CareerPopUp>();

  GameObject* root = engine::ui::CreateUIObject(std::string(CanvasName));
  auto* canvas = root->AddComponent<engine::ui::Canvas>();
  canvas->SetRenderMode(engine::ui::RenderMode::ScreenSpaceOverlay);
  // The raycaster is what lets taps reach the controls on this canvas.
  root->AddComponent<engine::ui::GraphicRaycaster>();
  auto* refs = root->AddComponent<MainMenuUIManager>();
  out.canvas = root->GetComponent<RectTransform>();

  // As the first child of the canvas, the main panel lies beneath the panels added after it.
  RectTransform* mainPanel = Stretch(engine::ui::AddUIChild(out.canvas, "MainPanel"));
  hub->mainPanel = mainPanel->gameObject();
  AddTopRow(mainPanel, hub, refs);
  AddCarStrip(mainPanel, hub, garage);
  // The strip's neighbours are its siblings; the play button stays last of the row.
  hub->playBtn->transform()->SetAsLastSibling();
  AddArrows(mainPanel, hub, refs);
  AddCarButtons(mainPanel, hub, refs);
  AddContactsButton(mainPanel, hub, refs);
  // Needs the coming soon button, so it has to follow AddCarButtons.
  SevenDayObjects::Build(hub->comingSoonButton.Get());
  // AddCarButtons left this button without a click and not interactable; the tuning builder
  // receives it here and takes over from there. Null is passed on if the reference is empty.
  auto* tuningButton = refs->TuningBtn ? refs->TuningBtn->GetComponent<Button>() : nullptr;
  TuningUI::TuningUIObjects::Build(out.canvas, *hub, tuningButton, initializer);

  AddNicknamePanel(out.canvas, hub);
  // Filled by AddModeSelection and then used by the timed events' menu, so these two calls cannot
  // change places.
  RectTransform* modesRow = nullptr;
  hub->_modeSelectionPanel = AddModeSelection(out.canvas, &modesRow);
  AddConfirmPanel(out.canvas, hub);
  TleScheduleUI* schedule = TleTemplates::BuildMenu(out.canvas, mainPanel, modesRow);
  hub->_tleScheduleUI = schedule;
  if (GameObject* events = hub->additionalEventBtn.Get())
    if (auto* button = events->GetComponent<Button>()) {
      // The listener captures a Ref and not the raw pointer. It may run long after this function
      // has returned, and a schedule that has been destroyed by then, or was never made, turns the
      // click into nothing.
      engine::Ref<TleScheduleUI> screen = schedule;
      button->onClick.AddListener([screen] {
        if (TleScheduleUI* ui = screen.Get()) ui->Show(TLESourceType::Events_button);
      });
    }
  hub->careerMenuController = CareerMenuObjects::Build(out.canvas);
  DailyTasksObjects::Build(out.canvas, mainPanel);
  // Last under the canvas, so an offer draws over every panel; it starts after the hub
  // has shown the garage car.
  hub->popUpManager = PopUpTemplates::Build(out.canvas);

  // The order of this list is the order in which the scripts start: room handler, hub, preview
  // ride, then offers. DollyCamera::AddTo appends the ride itself, so it must not be added again
  // here.
  initializer.scripts.emplace_back(out.rooms);
  initializer.scripts.emplace_back(hub);
  hub->virtualCamera =
      DollyCamera::AddTo(initializer, canvas, garage != nullptr ? garage->transform() : nullptr);
  // An offer manager that could not be made is left out, so the list gets no null entry from here.
  if (PopUpManager* offers = hub->popUpManager.Get()) initializer.scripts.emplace_back(offers);
  return out;
}

}  // namespace tarn
