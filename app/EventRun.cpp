/*
 * Plays an event through the game's own menu, one step per AfterFrame call: it waits for the menu,
 * presses buttons, waits for the scene, drives, and stops at the result panel. Press feeds button
 * names to a ButtonPresser. Once a mode object exists, its type decides whether Race, Collect or
 * Room gets the car, and each of them ends in Drive. The helpers at the top look up live game
 * objects on each call and answer null, zero or a filler text while something is absent. An error
 * ends the stepping, and Finish turns the error or the final state into printed lines and an exit
 * status.
 */
#include "EventRun.h"

#include <algorithm>
#include <climits>
#include <iostream>

#include "MenuReady.h"
#include "PressRun.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/FindObjects.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/boot/Loading.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceContext.h"
#include "game/events/TLEModeController.h"
#include "game/events/TleScheduleUI.h"
#include "game/events/TleService.h"
#include "game/events/modes/CollectionTLEModeController.h"
#include "game/events/modes/OldTLEModeController.h"
#include "game/events/modes/RaceTLEModeController.h"
#include "game/events/room/EventGameOverVariant.h"
#include "game/events/room/EventItemSpawner.h"
#include "game/events/room/SwitchToScene.h"
#include "game/events/ui/FinishPanel.h"
#include "game/events/ui/RaceTLEUIController.h"
#include "game/events/ui/TleSchedulePanels.h"
#include "game/player/GameContext.h"
#include "game/player/energy/EnergyPopUp.h"
#include "game/player/rewards/CurrencyService.h"
#include "game/quests/DailyQuestModel.h"
#include "game/quests/DateValidator.h"
#include "game/scene/road/LinesData.h"
#include "game/scene/run/Linker.h"
#include "game/ui/EventMainMenuButton.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro_CarController.h"

namespace tarn::app {

namespace {

constexpr const char* kOpenButton = "TLE_OpenButton";
constexpr const char* kStartButton = "startButton";
constexpr const char* kNoEvent = "tarn: no weekly event runs today";
constexpr const char* kEventButton = "EventMainMenuButton";
constexpr const char* kPlayButton = "PopUpPlay";
constexpr const char* kNoQuest = "tarn: no seasonal quest runs today";

// Quests exist only with the weekly events off (or their settings invalid).
bool WeeklyEventsOff() {
  // A quest model settles the question at once. Without one, the weekly data must be present and
  // switched off; data that has not arrived counts as events on, so the run then takes the weekly
  // way.
  if (GameContext::DailyQuestModel() != nullptr) return true;
  const TleService* service = ServiceContext::TleService();
  return service != nullptr && service->TleRemoteData.has_value() && !service->TleRemoteData->IsEnable;
}

// False both without a model and with a model whose quests are all outside their dates.
// WaitForQuestButton checks the model itself to tell the two apart.
bool AnyQuestInItsDates() {
  const DailyQuestModel* model = GameContext::DailyQuestModel();
  if (model == nullptr) return false;
  for (const auto& quest : model->Quests())
    if (DateValidator::IsInDateRange(quest->Quest().DailyQuestConfigSE())) return true;
  return false;
}

// The map of the room the menu's event button opens, from the menu's way into the rooms.
std::string RoomMap() {
  // Matches the button's pop-up type against the room settings, and the first match wins. The
  // answer is empty while the button, the linker or its scene switcher is absent, and Press then
  // asks again in a later frame.
  const EventMainMenuButton* button = engine::FindObjectOfType<EventMainMenuButton>();
  const Linker* linker = Linker::Instance();
  const SwitchToScene* rooms = linker != nullptr ? linker->SwitchToScene.Get() : nullptr;
  if (button == nullptr || rooms == nullptr) return {};
  for (const EventRoomSettings& room : rooms->eventRoomSettings)
    if (room.eventPopUp == button->_eventPopUpType) return std::string(ToString(room.TraceName));
  return {};
}

// Falls back to the number, such as "quest 7", when the model or the quest cannot be found, so the
// event line still names something.
std::string QuestKind(int questId) {
  const DailyQuestModel* model = GameContext::DailyQuestModel();
  const Quest* quest = model != nullptr ? model->QuestManager().GetQuest(questId) : nullptr;
  return quest != nullptr ? std::string(ToString(quest->DailyQuestConfigSE().QuestType))
                          : "quest " + std::to_string(questId);
}

bool EnergyPopUpShown() {
  const auto* popUp = engine::FindObjectOfType<EnergyPopUp>(true);
  return popUp != nullptr && popUp->IsShowing();
}

// The summaries print the difference of two readings: one taken with the event line, one in
// Finish.
int Money() {
  const CurrencyService* currency = ServiceContext::CurrencyService();
  return currency != nullptr ? currency->GetCurrencyAmount(CurrencyType::Money) : 0;
}

// An empty problem text means the button can be pressed now. This only asks; queuing the press is
// left to the caller.
bool Pressable(const std::string& name) { return ButtonPresser::Find(name).problem.empty(); }

// The first card of a running event, in the screen's order.
std::string FirstRunningCard() {
  const TleScheduleUI* schedule = engine::FindObjectOfType<TleScheduleUI>(true);
  const TleScheduleCenterPanel* centre = schedule != nullptr ? schedule->centerPanel.Get() : nullptr;
  if (centre == nullptr) return {};
  std::vector<const TleDayScheduleItem*> cards;
  for (const engine::Ref<TleDayScheduleItem>& ref : centre->tleDayScheduleItems)
    if (const TleDayScheduleItem* card = ref.Get();
        card != nullptr && card->gameObject()->activeInHierarchy())
      cards.push_back(card);
  // The sibling index decides the order on screen, and the panel's own list need not follow it.
  std::sort(cards.begin(), cards.end(), [](const TleDayScheduleItem* a, const TleDayScheduleItem* b) {
    return a->transform()->GetSiblingIndex() < b->transform()->GetSiblingIndex();
  });
  // A click button that is interactable is the sign of a running event; cards without one are
  // passed over.
  for (const TleDayScheduleItem* card : cards)
    if (const engine::ui::Button* button = card->click.Get(); button != nullptr && button->interactable())
      return card->gameObject()->name();
  return {};
}

// The three casts below build on this. Each gives null when there is no mode yet and also when the
// mode is of another kind, so a null alone does not say which.
const TLEModeBase* CurrentMode() {
  const TLEModeController* controller = engine::FirstObjectOfType<TLEModeController>();
  return controller != nullptr ? controller->CurrentMode() : nullptr;
}

const RaceTLEModeController* RaceMode() { return dynamic_cast<const RaceTLEModeController*>(CurrentMode()); }

const CollectionTLEModeController* CollectionMode() {
  return dynamic_cast<const CollectionTLEModeController*>(CurrentMode());
}

const OldTLEModeController* RoomMode() { return dynamic_cast<const OldTLEModeController*>(CurrentMode()); }

// The shared result panel of a collection run, once it exists.
const FinishPanel* CollectionResult(const CollectionTLEModeController& mode) {
  const CollectionTLEUIController* ui = mode._uiController.Get();
  const CollectionTLEFinalPanel* panel = ui != nullptr ? ui->FinalPanel() : nullptr;
  return panel != nullptr ? panel->MainPanel() : nullptr;
}

// Without the service or its configs the result is the name of TraceName::None.
std::string EventMap(TLEType type) {
  TleService* service = ServiceContext::TleService();
  TraceName map = TraceName::None;
  if (service != nullptr && service->Configs) service->Configs->TleSceneByType().TryGetTargetTrace(type, map);
  return ToString(map);
}

// The thresholds between two scores, as "100, 300", or "none".
std::string ThresholdsPaid(TLEType type, int from, int to) {
  const TleService* service = ServiceContext::TleService();
  std::string paid;
  if (const TleItem* item = service != nullptr ? service->GetTleItemInfo(type) : nullptr)
    for (const ScoreThreshold& threshold : item->ScoreThresholdForReward)
      if (threshold.Score > from && threshold.Score <= to)
        paid += (paid.empty() ? "" : ", ") + std::to_string(threshold.Score);
  return paid.empty() ? "none" : paid;
}

const RaceFinishPanel* ResultPanel() {
  const RaceTLEUIController* ui = engine::FirstObjectOfType<RaceTLEUIController>();
  return ui != nullptr ? ui->FinishPanelView() : nullptr;
}

std::string Places() {
  const RaceFinishPanel* panel = ResultPanel();
  if (panel == nullptr) return "none";
  std::string places;
  for (const engine::Ref<RacePlayerPositionElement>& ref : panel->_positionElements) {
    const RacePlayerPositionElement* row = ref.Get();
    // Only the row's own switch is asked, not its parents', so a row counts even if something
    // above it is hidden.
    if (row == nullptr || !row->gameObject()->activeSelf()) continue;
    const std::string place = row->_positionText ? row->_positionText->text() : std::string();
    const std::string name = row->_nameText ? row->_nameText->text() : std::string();
    if (!places.empty()) places += ", ";
    places += place;
    places += ' ';
    places += name;
  }
  return places.empty() ? "none" : places;
}

}  // namespace

// The cruise speed is set once here, to 1000 km/h, and no later step of the run changes it.
EventRun::EventRun(engine::Application& app, std::uint32_t seed) : app_(app), autopilot_(seed) {
  autopilot_.SetCruiseKmh(FullThrottleKmh);
}

void EventRun::StartPressing() {
  // Decided once, when the menu is ready. The choice is kept in questRoom_, which Press and Finish
  // read later instead of asking again.
  if (WeeklyEventsOff()) {
    StartQuestRoom();
    return;
  }
  // By object name, so every language of the menu plays alike.
  presser_ = std::make_unique<ButtonPresser>(app_, std::vector<std::string>{"PlayBtn"});
  ClearTheMenu(*presser_);
  phase_ = Phase::Pressing;
}

// Leaves presser_ null, which makes Press call WaitForQuestButton until that builds one. With both
// queued flags set, Press goes from the finished presses straight to watching for the scene
// change.
void EventRun::StartQuestRoom() {
  questRoom_ = true;
  openQueued_ = cardQueued_ = true;  // no schedule screen on this way
  stepFrames_ = 0;
  phase_ = Phase::Pressing;
}

// The quests may be built after the menu is up: the run waits for the model and the
// event button a while before it gives up.
void EventRun::WaitForQuestButton() {
  const DailyQuestModel* model = GameContext::DailyQuestModel();
  // Once the model is there, the lack of a quest in its dates is final, so the run ends at once
  // instead of using up the 600 frames.
  if (model != nullptr && !AnyQuestInItsDates()) {
    error_ = kNoQuest;
    return;
  }
  if (model != nullptr && engine::FindObjectOfType<EventMainMenuButton>() != nullptr) {
    // The order matters: the second button belongs to the invitation that the first one opens.
    presser_ = std::make_unique<ButtonPresser>(app_, std::vector<std::string>{kEventButton, kPlayButton});
    ClearTheMenu(*presser_);
    return;
  }
  // A quest in its dates whose button the menu does not place cannot be played either.
  if (++stepFrames_ > QuestWaitFrames) error_ = kNoQuest;
}

// Called once a frame, and its checks stand in the order of the steps. The presser must be done
// before another name is queued, and each flag is set together with its names, so no button is
// queued twice.
void EventRun::Press() {
  if (presser_ == nullptr) {
    WaitForQuestButton();
    return;
  }
  if (!presser_->done()) {
    // The button leaves with the menu: its room's map is read while it is there.
    if (questRoom_ && roomMap_.empty()) roomMap_ = RoomMap();
    presser_->AfterFrame();
    // Copied into the run's own error, which makes ended() true and stops the next AfterFrame at
    // its first line.
    if (presser_->failed()) error_ = presser_->error();
    return;
  }
  if (!openQueued_) {
    // The modes screen is up: its event button shows only while the events run.
    if (Pressable(kOpenButton)) {
      presser_->PressNext(kOpenButton);
      openQueued_ = true;
      // The card step uses the same counter. Without the reset it would inherit the frames spent
      // waiting here and give up too early.
      stepFrames_ = 0;
    } else if (++stepFrames_ > RefusalFrames) {
      // The counter passes RefusalFrames on the 31st frame without a pressable button.
      error_ = kNoEvent;
    }
    return;
  }
  if (!cardQueued_) {
    const std::string card = FirstRunningCard();
    if (!card.empty()) {
      // Card and start button are queued together, in the order the pop-up needs. Later frames
      // skip this block and, once both presses are done, go on to the checks below.
      presser_->PressNext(card);
      presser_->PressNext(kStartButton);
      cardQueued_ = true;
    } else if (++stepFrames_ > RefusalFrames) {
      error_ = kNoEvent;
    }
    return;
  }
  // Starts from -1, so the first look after the last press counts as 0. The general refusal below
  // comes when the count reaches 31, which is the 32nd look.
  ++framesSinceStart_;
  // The pop-ups are asked before the scene and the frame count, so a refusal with a known reason
  // is reported by that reason and at once.
  if (EnergyPopUpShown()) {
    error_ = "tarn: event start refused: not enough energy";
  } else if (ConnectionPanelShown()) {
    error_ = "tarn: event start refused: no internet connection";
  } else if (Loading::IsSceneLoading() || !Loading::IsMainMenu()) {
    // Either a load under way or a scene other than the menu proves the start. The second test
    // catches a load that began and finished between two looks.
    phase_ = Phase::Loading;
  } else if (framesSinceStart_ > RefusalFrames) {
    error_ = "tarn: event start refused: the race did not start";
  }
}

// Only the x of each lane's origin is kept. Sorting makes the result independent of the order in
// which the objects are found. The list is empty while the scene has no lanes.
std::vector<float> EventRun::LaneCentres() const {
  std::vector<float> lanes;
  for (const LinesData* lane : engine::FindObjectsOfType<LinesData>()) lanes.push_back(lane->Origin().x);
  std::sort(lanes.begin(), lanes.end());
  return lanes;
}

void EventRun::Race(CarRoot& car, const RaceTLEModeController& mode) {
  Kestro_CarController* controller = car.CarController();
  // Nothing is recorded before the controller exists, so the event line and the starting money
  // wait for a frame in which the car can be driven.
  if (controller == nullptr) return;
  // The event line doubles as the mark that the start values were taken. While it is empty, Finish
  // prints 0 for the money, so the line and startMoney_ must be set together.
  if (eventLine_.empty()) {
    TleService* service = ServiceContext::TleService();
    const auto type = static_cast<TLEType>(AdditionalParamsService::EventId());
    TraceName map = TraceName::None;
    if (service != nullptr && service->Configs)
      service->Configs->TleSceneByType().TryGetTargetTrace(type, map);
    eventLine_ = "Event: " + ToString(type) + ", race on " + ToString(map) + ", " + car.key() + ", tier " +
                 std::to_string(mode.CurrentDifficultyIndex());
    startMoney_ = Money();
    // The score before this race. Finish counts the thresholds paid from here up to the score it
    // reads at the end.
    startScore_ = mode.InitialiScore;
    engine::Debug::Log("[Runner] " + eventLine_);
  }
  Drive(car);
}

// Works like Race: the first frame with a controller fixes the line and the start values, later
// frames only drive.
void EventRun::Collect(CarRoot& car, const CollectionTLEModeController& mode) {
  if (car.CarController() == nullptr) return;
  if (eventLine_.empty()) {
    eventLine_ = "Event: " + ToString(mode.CurrentEventID) + ", collection on " +
                 EventMap(mode.CurrentEventID) + ", " + car.key();
    startMoney_ = Money();
    startScore_ = mode.InitialiScore;
    engine::Debug::Log("[Runner] " + eventLine_);
  }
  Drive(car);
}

// Takes no starting score, because FinishRoom prints items and money but no points.
void EventRun::Room(CarRoot& car, const OldTLEModeController& room) {
  if (car.CarController() == nullptr) return;
  if (eventLine_.empty()) {
    eventLine_ = "Event: " + QuestKind(room.QuestID()) + " quest room on " +
                 (roomMap_.empty() ? std::string("an unknown map") : roomMap_) + ", " + car.key();
    startMoney_ = Money();
    engine::Debug::Log("[Runner] " + eventLine_);
  }
  Drive(car);
}

// The end of the round is not enough: the panel's variant must exist and its buttons must work.
// Until then AfterFrame stays in Racing and asks again each frame.
bool EventRun::RoomOver(const OldTLEModeController& room) {
  if (!room.IsEnded()) return false;
  const EventGameOverPanelController* panel = room._gameoverPanelController.Get();
  const EventGameOverVariant* variant = panel != nullptr ? panel->gameOverVariant.Get() : nullptr;
  return variant != nullptr && variant->ButtonsUsable();
}

void EventRun::Drive(CarRoot& car) {
  Kestro_CarController* controller = car.CarController();
  if (controller == nullptr) return;
  // The scene is searched again only for another car object or while the last search found no
  // lanes, so an ordinary frame reuses the list.
  if (&car != lanesCar_ || lanes_.empty()) {
    lanes_ = LaneCentres();
    lanesCar_ = &car;
  }
  autopilot_.Drive(*controller, lanes_);
}

void EventRun::AfterFrame() {
  if (ended()) return;
  switch (phase_) {
    case Phase::WaitingForMenu:
      // One frame without the car on the menu sets the count back to 0, so the two ready frames
      // must follow each other directly.
      menuFrames_ = MenuShowsItsCar() ? menuFrames_ + 1 : 0;
      if (menuFrames_ >= 2) StartPressing();
      return;
    case Phase::Pressing:
      Press();
      return;
    case Phase::Loading:
    // Loading and Racing share this branch because the car and the mode object may appear in
    // different frames. A menu still up, a missing car or a missing mode only means waiting for
    // the next frame.
    case Phase::Racing: {
      if (Loading::IsMainMenu()) return;
      Linker* linker = Linker::Instance();
      CarRoot* car = linker != nullptr ? linker->localPlayer.Get() : nullptr;
      if (car == nullptr) return;
      if (const OldTLEModeController* room = RoomMode()) {
        // Set even if the round is already over: PrintEnding needs Racing together with an empty
        // event line to report "no car".
        phase_ = Phase::Racing;
        if (room->IsEnded()) {
          // Repeated each frame until the panel's buttons work, so the autopilot holds no control
          // while the result builds up.
          autopilot_.Release();
          if (RoomOver(*room)) phase_ = Phase::Ended;
        } else {
          Room(*car, *room);
        }
        return;
      }
      if (const CollectionTLEModeController* collection = CollectionMode()) {
        phase_ = Phase::Racing;
        if (collection->IsRunFinished()) {
          autopilot_.Release();
          const FinishPanel* shared = CollectionResult(*collection);
          if (shared != nullptr && shared->ButtonsUsable()) phase_ = Phase::Ended;
        } else {
          Collect(*car, *collection);
        }
        return;
      }
      const RaceTLEModeController* mode = RaceMode();
      if (mode == nullptr) return;
      phase_ = Phase::Racing;
      if (mode->IsGameOver()) {
        autopilot_.Release();
        const RaceFinishPanel* panel = ResultPanel();
        // A missing link on the way to the shared panel means "not yet", and the phase stays
        // Racing.
        const FinishPanel* shared = panel != nullptr ? panel->_basePanel.Get() : nullptr;
        if (shared != nullptr && shared->ButtonsUsable()) phase_ = Phase::Ended;
      } else {
        Race(*car, *mode);
      }
      return;
    }
    case Phase::Ended:
      return;
  }
}

int EventRun::Finish(bool interrupted) {
  engine::Application::Scope scope(app_);
  autopilot_.Release();
  // An interruption outranks an error: the summary is then printed with whatever was reached, in
  // place of the refusal.
  if (error_ && !interrupted) {
    std::cerr << *error_ << std::endl;
    return 1;
  }
  if (questRoom_) return FinishRoom(interrupted);
  // FinishCollection uses the mode without a null check, so it may be called only behind this
  // test.
  if (CollectionMode() != nullptr) return FinishCollection(interrupted);
  const RaceTLEModeController* mode = RaceMode();
  const TleService* service = ServiceContext::TleService();
  const bool over = mode != nullptr && mode->IsGameOver();
  std::cout << (eventLine_.empty() ? "Event: no race" : eventLine_) << "\n";
  // Places count from 0 here, so 0 is the win and every other place prints "lose".
  std::cout << "Result: " << (over ? (mode->FinalPlace() == 0 ? "win" : "lose") : "none") << "\n";
  std::cout << "Places: " << (over ? Places() : "none") << "\n";
  if (over && service != nullptr) {
    const int score = service->GetScore(mode->CurrentEventID);
    std::cout << "Points: " << mode->EarnedPoints() << " (score " << startScore_ << " \u2192 " << score
              << " of " << service->GetTargetScore(mode->CurrentEventID) << ")\n";
    std::cout << "Thresholds paid: " << ThresholdsPaid(mode->CurrentEventID, startScore_, score) << "\n";
  } else {
    std::cout << "Points: 0\nThresholds paid: none\n";
  }
  // Without an event line startMoney_ was never read, and the difference would show the whole
  // purse as earned.
  std::cout << "Money: " << (eventLine_.empty() ? 0 : Money() - startMoney_) << "\n";
  return PrintEnding(interrupted, true);
}

// The first match wins: a shown result beats an interruption, which beats a missing car, and "time
// up" is what remains. Races and rooms pass mayLackCar as true, collections as false. Only a shown
// result gives status 0.
int EventRun::PrintEnding(bool interrupted, bool mayLackCar) const {
  const char* ending = phase_ == Phase::Ended                                        ? "result shown"
                       : interrupted                                                 ? "interrupted"
                       : mayLackCar && eventLine_.empty() && phase_ == Phase::Racing ? "no car"
                                                                                     : "time up";
  std::cout << "Ended: " << ending << std::endl;
  return phase_ == Phase::Ended ? 0 : 1;
}

int EventRun::FinishCollection(bool interrupted) {
  const CollectionTLEModeController* mode = CollectionMode();
  const TleService* service = ServiceContext::TleService();
  const int items = mode->GetCollectedItems();
  const int perItem = mode->ScorePerItem();
  // Items not yet committed reach the score when the game quits, right after this.
  const long long pending = static_cast<long long>(items - mode->CommittedItems()) * perItem;
  const long long committed = service != nullptr ? service->GetScore(mode->CurrentEventID) : 0;
  // A finished run adds no pending points, an unfinished one does. With 12 items, 10 of them
  // committed, 5 points each and a stored score of 200, pending is 10 and the score becomes 210. A
  // negative pending counts as 0, and the sum is capped at INT_MAX before it is narrowed to int.
  const int score = static_cast<int>(
      std::min<long long>(committed + (mode->IsRunFinished() ? 0 : std::max(pending, 0LL)), INT_MAX));
  std::cout << (eventLine_.empty() ? "Event: no run" : eventLine_) << "\n";
  std::cout << "Items: " << items << " (" << perItem << (perItem == 1 ? " pt" : " pts") << " each)\n";
  // Widened before the multiplication, so a large product does not overflow int.
  std::cout << "Points: " << static_cast<long long>(items) * perItem << " (score " << startScore_
            << " \u2192 " << score << " of "
            << (service != nullptr ? service->GetTargetScore(mode->CurrentEventID) : 0) << ")\n";
  std::cout << "Thresholds paid: " << ThresholdsPaid(mode->CurrentEventID, startScore_, score) << "\n";
  std::cout << "Money: " << (eventLine_.empty() ? 0 : Money() - startMoney_) << "\n";
  return PrintEnding(interrupted, false);
}

int EventRun::FinishRoom(bool interrupted) {
  const OldTLEModeController* room = RoomMode();
  int items = 0;
  // An ended room gives its own total. Before that the spawners' counts are added up, and without
  // a room the number stays 0.
  if (room != nullptr && room->IsEnded()) {
    items = room->CollectCount();
  } else if (room != nullptr) {
    for (const EventItemSpawner* spawner : engine::FindObjectsOfType<EventItemSpawner>())
      items += spawner->CollectedCount();
  }
  std::cout << (eventLine_.empty() ? "Event: no quest room" : eventLine_) << "\n";
  std::cout << "Items: " << items << "\n";
  std::cout << "Money: " << (eventLine_.empty() ? 0 : Money() - startMoney_) << "\n";
  return PrintEnding(interrupted, true);
}

}  // namespace tarn::app
