/*
 * Builds the room creation panel and turns a pressed map card into game settings. The handler
 * clones one TraceCard per usable map of the catalogue, attaches itself to each card's
 * OnTraceSelect while the panel is in use, and on a selection stores the map's traffic and damage
 * values for the current mode. The cards share one static event, through which a selection sets
 * the mark on one card and clears it on others. Cards must exist before handlers are attached, and
 * handlers must be attached before a map is selected, or the selection does not reach the handler.
 */
#include "game/network/CreateRoomHandler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/device/Random.h"
#include "engine/json/JsonUtility.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/text/EnumNames.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/cloud/ProgressCloudSyncService.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/TracesManagerService.h"
#include "game/player/PlayerData.h"
#include "game/remote/analytics/FirebaseAnalytic.h"

namespace tarn {

namespace {

using Step = FirstSessionEventType;

// Held once for all cards through engine::Statics, so a selection on one card can be heard by the
// others.
struct CardState {
  engine::Event<TraceName> markOn;
};

void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
  if (go) go->SetActive(active);
}
template <class T>
void SetShown(const engine::Ref<T>& component, bool shown) {
  if (component) component->gameObject()->SetActive(shown);
}

// The localised label shows its key's text; the fallback stands while the key has none.
void SetLocalized(const engine::Ref<engine::ui::LocalizedLabel>& label, const std::string& key,
                  const std::string& fallback) {
  if (!label) return;
  // Set before the key, so that a text found for the key replaces the fallback and not the other
  // way round.
  if (engine::ui::TextGraphic* text = label->label()) text->SetText(fallback);
  label->SetKey(key);
}

std::string TypeName(TraceType type) {
  static constexpr engine::EnumName<TraceType> kNames[] = {
      {TraceType::Straight, "Straight"},
      {TraceType::Circle, "Circle"},
      {TraceType::Drift, "Drift"},
  };
  // A type outside the table, None included, gives an empty text.
  return engine::EnumNameOr(type, kNames, "");
}

}  // namespace

// ---- TraceCard ----

std::string TraceCard::PurchaseKey(TraceName trace) { return ToString(trace) + "Buy"; }

// One event for all cards, unlike OnTraceSelect, which belongs to the single card.
engine::Event<TraceName>& TraceCard::OnMarkOn() { return engine::Statics<CardState>().markOn; }

// This listener is added once and stays, whereas those of OnEnable come and go with the card's
// active state.
void TraceCard::Awake() {
  if (_selectTrace) _selectTrace->onClick.AddListener([this] { SelectTrace(); });
}

void TraceCard::OnEnable() {
  // After SelectTrace, so a press selects first and reports second.
  if (_selectTrace)
    _analyticsListener = _selectTrace->onClick.AddListener(
        [] { FirebaseAnalytic::FirstSessionEvent(Step::ModeSelectionChangeMap); });
  _markSubscription = OnMarkOn().Subscribe([this](TraceName trace) { CheckMark(trace); });
}

// Undoes what OnEnable added. Without it, each hiding and showing by the type filter would add
// another analytics report per press. An id of 0 stands for no listener.
void TraceCard::OnDisable() {
  if (_selectTrace && _analyticsListener != 0) _selectTrace->onClick.RemoveListener(_analyticsListener);
  _analyticsListener = 0;
  _markSubscription.Reset();
}

void TraceCard::ShowLocked(bool locked) {
  SetShown(_buyButton, locked);
  SetShown(_fadeImage, locked);
}

// Sorts the map into one of three cases: not usable (card hidden), for sale (open only if its
// purchase key exists), or free. Texts, sprites and the settings copy are then filled in for all
// three.
void TraceCard::SetSettings(const tarn::TraceSettings& settings) {
  if (!settings.CanUseMap) {
    gameObject()->SetActive(false);
  } else if (settings.BuyScene) {
    const std::string key = PurchaseKey(settings.TraceName);
    // The presence of the key alone marks the map as bought; its value is not looked at. BuyMap
    // writes the key under the same name, so PurchaseKey must not change its format or earlier
    // purchases would no longer be found.
    if (engine::PlayerPrefs::HasKey(key)) {
      ProgressCloudSyncService::RegisterKey(key, PreferenceCloudSyncValueType::Int);
      ShowLocked(false);
      CanSelect = true;
    } else {
      ShowLocked(true);
      if (_priceText) _priceText->SetText(std::to_string(settings.cost) + "$");
      // Guards against a second listener when the settings are set again; two would run BuyMap
      // twice on one press and could charge twice.
      if (_buyButton && _buyListener == 0)
        _buyListener = _buyButton->onClick.AddListener([this] { BuyMap(); });
    }
  } else {
    ShowLocked(false);
    CanSelect = true;
  }
  // The card keeps its own copy, so it does not depend on the catalogue's entry staying in place.
  _traceSettings = std::make_shared<tarn::TraceSettings>(settings);
  // Screens and presses name a card by its map.
  gameObject()->SetName(ToString(settings.TraceName));
  if (_backGroundImage) _backGroundImage->SetSprite(settings.Spriteback);
  if (_traceType) _traceType->SetSprite(settings.CircleMapSprite);
  SetLocalized(_nameText, settings.LocalizationKey, ToString(settings.TraceName));
  SetLocalized(_nameTraceText, settings.LocalizationTraceKey, TypeName(settings.TraceType));
}

// A locked card ignores the press. Otherwise the handlers attached to this card run first, and
// then the shared event moves the mark.
void TraceCard::SelectTrace() {
  if (!CanSelect) return;
  if (!_traceSettings) {
    engine::Debug::LogError("_traceSettings is null", this);
    return;
  }
  const TraceName trace = _traceSettings->TraceName;
  OnTraceSelect.Invoke(trace);
  OnMarkOn().Invoke(trace);
}

// Does nothing if the player has less than the price; having exactly the price is enough, so 500
// buys a map costing 500.
void TraceCard::BuyMap() {
  if (!_traceSettings) return;
  const int cost = _traceSettings->cost;
  if (PlayerData::Money() < cost) return;
  ShowLocked(false);
  // Must be set before SelectTrace below, which returns at once while it is false.
  CanSelect = true;
  PlayerData::RemoveMoney(cost);
  FirebaseAnalytic::LessMoney(SpentMoneyType::Map, cost);
  SelectTrace();
  const std::string key = PurchaseKey(_traceSettings->TraceName);
  engine::PlayerPrefs::SetInt(key, 1);
  // The key is written first, so that the value exists when it is reported as changed.
  ProgressCloudSyncService::MarkIntChanged(key);
  engine::PlayerPrefs::Save();
}

// Joins the two labels as they are visible on screen: "A" and "B" give "A · B". If one is missing,
// disabled or empty, the other stands alone without the separator, and if both are, the result is
// empty.
std::string TraceCard::ScreenCaption() const {
  const auto shown = [](const engine::Ref<engine::ui::LocalizedLabel>& label) {
    const engine::ui::TextGraphic* text = label ? label->label() : nullptr;
    return text != nullptr && text->isActiveAndEnabled() ? text->visibleText() : std::string();
  };
  const std::string name = shown(_nameText);
  const std::string kind = shown(_nameTraceText);
  if (name.empty() || kind.empty()) return name.empty() ? kind : name;
  return name + " \u00b7 " + kind;
}

bool TraceCard::ScreenSelected() const { return _mark && _mark->activeSelf(); }

// Runs on each subscribed card for every selection, so the card of the chosen map turns its mark
// on and the others turn theirs off.
void TraceCard::CheckMark(TraceName trace) {
  SetActive(_mark, _traceSettings != nullptr && _traceSettings->TraceName == trace);
}

// ---- CreateRoomHandler ----

void CreateRoomHandler::Awake() {
  // The panel starts hidden and is shown by RoomPanelEnable.
  SetActive(createRoomObject, false);
  if (create)
    create->onClick.AddListener([] { FirebaseAnalytic::FirstSessionEvent(Step::ModeSelectionCreate); });
  if (back) back->onClick.AddListener([this] { SelectRoom(); });
}

void CreateRoomHandler::OnEnable() {
  if (!maxPlayerSlider) return;
  _sliderListener = maxPlayerSlider->onValueChanged.AddListener([this](float value) {
    // The slider's value is a float; it is cut the same way as in PlayersCount, so the number
    // shown is the number returned: 7.9 gives 7 in both.
    if (playersCount) playersCount->SetText(std::to_string(static_cast<int>(std::trunc(value))));
  });
}

void CreateRoomHandler::OnDisable() {
  if (maxPlayerSlider && _sliderListener != 0)
    maxPlayerSlider->onValueChanged.RemoveListener(_sliderListener);
  _sliderListener = 0;
}

// Asks the service first and falls back to the asset. The result is kept in traceData, while a
// failed load leaves it null and is tried again on the next call.
std::shared_ptr<tarn::TraceData> CreateRoomHandler::Catalogue() {
  if (!traceData) {
    if (const TracesManagerService* service = ServiceContext::TracesManagerService())
      traceData = service->TraceData();
    if (!traceData) traceData = engine::Resources::Load<tarn::TraceData>(tarn::TraceData::AssetPath);
  }
  return traceData;
}

// Either this or Init or RoomPanelEnable may come first; IsInit lets just one of them build the
// cards.
void CreateRoomHandler::ScriptStart() {
  if (!IsInit) InitAllRooms();
}

void CreateRoomHandler::Init() {
  if (!IsInit) InitAllRooms();
}

void CreateRoomHandler::InitAllRooms() {
  // Set before any work, so a missing catalogue or template is logged once and not tried again on
  // each opening.
  IsInit = true;
  const std::shared_ptr<tarn::TraceData> catalogue = Catalogue();
  if (catalogue == nullptr) {
    engine::Debug::LogError("[CreateRoomHandler] No map list: the panel has no cards", this);
  } else if (traceCard == nullptr) {
    engine::Debug::LogError("[CreateRoomHandler] No card template: the panel has no cards", this);
  } else {
    for (const tarn::TraceSettings& settings : catalogue->Traces) {
      if (!settings.CanUseMap) continue;
      engine::GameObject* go = engine::Instantiate(*traceCard, parent.Get());
      TraceCard* card = go != nullptr ? go->GetComponent<TraceCard>() : nullptr;
      if (card == nullptr) {
        engine::Debug::LogError("[CreateRoomHandler] The card template holds no TraceCard", this);
        if (go != nullptr) engine::Destroy(go);
        // Further clones of the same template would lack the component too, so the loop ends
        // instead of logging the error once per map.
        break;
      }
      card->SetSettings(settings);
      traceCards.emplace_back(card);
    }
  }
  ShowNeedTrace(TraceType::None);
}

// Detaches this handler from the cards; it selects nothing. The stored ids are needed for the
// removal, and cards destroyed in the meantime are passed over.
void CreateRoomHandler::SelectRoom() {
  for (auto& [card, id] : _cardHandlers)
    if (TraceCard* live = card.Get()) live->OnTraceSelect.Remove(id);
  _cardHandlers.clear();
}

// Does not look for handlers already attached, so SelectRoom has to run first; otherwise one press
// would call SelectTrace twice.
void CreateRoomHandler::AttachCards() {
  for (const auto& card : traceCards)
    if (TraceCard* live = card.Get())
      _cardHandlers.emplace_back(card,
                                 live->OnTraceSelect.Add([this](TraceName trace) { SelectTrace(trace); }));
}

void CreateRoomHandler::SaveSetting(bool traffic, bool damage, float factor) {
  AdditionalParamsService::SetItsTrafficMode(traffic);
  AdditionalParamsService::SetNoDamage(damage);
  AdditionalParamsService::SetDamageFactor(factor);
}

void CreateRoomHandler::SelectTrace(TraceName trace) {
  const std::shared_ptr<tarn::TraceData> catalogue = Catalogue();
  // Points into the catalogue, which traceData keeps alive. An unknown map sets it to null and
  // leaves the previously saved settings alone.
  SelectedTraceSettings = catalogue != nullptr ? catalogue->Find(trace) : nullptr;
  const tarn::TraceSettings* chosen = SelectedTraceSettings;
  if (chosen == nullptr) return;
  switch (AdditionalParamsService::CurrentMode()) {
    case ModeType::Offline:
    case ModeType::TLE:
      SaveSetting(chosen->NeedTraffic, chosen->NeedDamage, chosen->DamageFactor);
      break;
    case ModeType::Online:
      if (engine::ui::Slider* slider = maxPlayerSlider.Get()) {
        // The maximum goes first so that the new value is within range when set: going from a map
        // for 4 players to one for 8, a value of 8 would exceed the old maximum.
        slider->SetMaxValue(static_cast<float>(chosen->MaxPlayers));
        slider->SetValue(static_cast<float>(chosen->MaxPlayers));
      }
      SaveSetting(chosen->NeedTrafficOnline, chosen->NeedDamageOnline, chosen->DamageFactorOnline);
      break;
    case ModeType::Chase:
    case ModeType::Career:
    case ModeType::Patrol:
      SaveSetting(chosen->NeedTrafficOnline, chosen->NeedDamageOnline, chosen->DamageFactorOnline);
      break;
    // These modes only remember the chosen map; traffic and damage settings stay as they were.
    case ModeType::Race:
    case ModeType::None:
      break;
  }
}

void CreateRoomHandler::SelectEventTrace(TraceName trace, ModeType) { SelectTrace(trace); }

void CreateRoomHandler::ShowTraceByType(int type) { ShowNeedTrace(static_cast<TraceType>(type)); }

// None shows every card; any other type shows just the cards of that type. Each call ends in a new
// selection, so filtering can also change the selected map.
void CreateRoomHandler::ShowNeedTrace(TraceType type) {
  for (const auto& card : traceCards) {
    TraceCard* live = card.Get();
    if (live == nullptr) continue;
    const bool shown = type == TraceType::None ||
                       (live->TraceSettings() != nullptr && live->TraceSettings()->TraceType == type);
    live->gameObject()->SetActive(shown);
  }
  SelectFirst();
}

// The card taken is the one for Sunset, wherever it stands in the list. Without such a card, or
// while its CanSelect is false, the selection stays as it was.
void CreateRoomHandler::SelectFirst() {
  for (const auto& card : traceCards) {
    TraceCard* live = card.Get();
    if (live != nullptr && live->TraceSettings() != nullptr &&
        live->TraceSettings()->TraceName == TraceName::Sunset) {
      live->SelectTrace();
      return;
    }
  }
}

void CreateRoomHandler::HidePanel() { SetActive(createRoomObject, false); }

// Uses the catalogue only if it has already been fetched and does not load it, so the result is
// empty before then as well as for an unknown scene.
std::string CreateRoomHandler::GetTraceKeyName(int sceneIndex) const {
  const tarn::TraceSettings* trace = traceData != nullptr ? traceData->FindByScene(sceneIndex) : nullptr;
  return trace != nullptr ? trace->LocalizationKey : std::string();
}

void CreateRoomHandler::RoomPanelEnable(bool enable) {
  if (!IsInit) InitAllRooms();
  // Detach and attach come as a pair, so repeated calls leave one handler per card. Both precede
  // the mode switch because ShowNeedTrace already selects a map there, and that selection must
  // reach SelectTrace.
  SelectRoom();
  AttachCards();

  const auto randomName = [this] {
    if (roomName) roomName->SetText("Room_" + std::to_string(engine::Random::Range(0, RoomNumberLimit)));
  };
  // Runs on closing as well as on opening: the mode decides the room name, the online settings and
  // the map filter either way.
  switch (AdditionalParamsService::CurrentMode()) {
    case ModeType::Offline:
      if (enable) FirebaseAnalytic::FirstSessionEvent(Step::PlayMenuOffline);
      SetActive(onlineSettings, false);
      ShowNeedTrace(TraceType::None);
      break;
    case ModeType::Online:
      randomName();
      SetActive(onlineSettings, true);
      ShowNeedTrace(TraceType::None);
      break;
    case ModeType::Race:
      randomName();
      SetActive(onlineSettings, true);
      ShowNeedTrace(TraceType::Straight);
      break;
    case ModeType::Chase:
      FirebaseAnalytic::FirstSessionEvent(Step::PlayMenuChase);
      SetActive(onlineSettings, false);
      ShowNeedTrace(TraceType::Straight);
      break;
    case ModeType::Career:
      SetActive(onlineSettings, false);
      ShowNeedTrace(TraceType::Straight);
      break;
    case ModeType::Patrol:
      FirebaseAnalytic::FirstSessionEvent(Step::PlayMenuPatrol);
      SetActive(onlineSettings, false);
      ShowNeedTrace(TraceType::Straight);
      break;
    case ModeType::TLE:
    case ModeType::None:
      break;
  }

  SetActive(createRoomObject, enable);
  if (enable) {
    FirebaseAnalytic::FirstSessionEvent(Step::ModeSelectionOpen);
    if (parent)
      if (auto* rect = parent->gameObject()->GetComponent<engine::ui::RectTransform>())
        engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(rect);
  } else {
    FirebaseAnalytic::FirstSessionEvent(Step::ModeSelectionClose);
  }
  if (create) create->SetInteractable(enable);
  // For TLE and None this is the call that selects a map, as their branch above does not filter;
  // for the other modes it repeats the choice.
  SelectFirst();
}

std::string CreateRoomHandler::RoomName() const { return roomName ? roomName->text() : std::string(); }
std::string CreateRoomHandler::Password() const { return password ? password->text() : std::string(); }
int CreateRoomHandler::PlayersCount() const {
  // Without a slider the count is 0, which callers have to expect.
  return maxPlayerSlider ? static_cast<int>(std::trunc(maxPlayerSlider->value())) : 0;
}

}  // namespace tarn
