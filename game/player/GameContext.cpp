/*
 * Builds the daily-quest model once per run and gives the rest of the game static access to it and
 * to the progress record. Start, RequestQuests or the end of remote configuration leads to
 * InitQuests, which loads the catalogue, replaces its scheduled entries with dated ones and hands
 * the result to InitializeDailyQuests. That step joins the catalogue to the saved quest state and
 * raises OnReinitQuests. The model and the flags live in shared statics rather than in the
 * component, so a quest request can arrive before the context exists.
 */
#include "game/player/GameContext.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/device/Clock.h"
#include "engine/text/Format.h"
#include "game/base/GameSections.h"
#include "game/base/JsonSerializationHelper.h"
#include "game/core/data/DontDestroyElement.h"
#include "game/core/services/ServiceContext.h"
#include "game/player/PlayerProgressService.h"
#include "game/quests/DailyQuestModel.h"
#include "game/quests/DateValidator.h"
#include "game/quests/EventBus.h"
#include "game/remote/RemoteConfigService.h"

namespace tarn {

namespace {

constexpr std::string_view DateFormat = "dd.MM.yyyy";

// OnDestroy clears only the instance; the model, the flags and the event's subscribers stay as
// they are.
struct GameContextStatics {
  engine::Ref<GameContext> instance;
  engine::Event<> onReinitQuests;
  std::unique_ptr<tarn::DailyQuestModel> dailyQuestModel;
  bool isInited = false;
  bool questsRequested = false;  // the event service chose the quests
};

GameContextStatics& State() { return engine::Statics<GameContextStatics>(); }

// The events that run, in schedule order: for each listed id the first enabled event.
// A repeated id would list one quest twice under one saved record: it is dropped.
std::vector<const Event*> OrderedEvents(const EventData& eventData) {
  // These point into eventData.Events, so the result is valid only while that vector exists and is
  // not resized.
  std::vector<const Event*> ordered;
  std::vector<int> seen;
  for (const int id : eventData.EventOrder) {
    if (std::find(seen.begin(), seen.end(), id) != seen.end()) {
      engine::Debug::LogError(
          engine::FormatString("[Quest Init] Events lists quest id {0} twice; the repeat is dropped", id));
      continue;
    }
    // Marked as seen before the lookup, so a repeat is reported even when the id has no enabled
    // event. Such an id is skipped without a log and takes up no window.
    seen.push_back(id);
    const auto it = std::find_if(eventData.Events.begin(), eventData.Events.end(),
                                 [id](const Event& e) { return e.ID == id && e.Enable; });
    if (it != eventData.Events.end()) ordered.push_back(&*it);
  }
  return ordered;
}

// Which window of the cycle is the first to list: the running one, or the next one
// when today falls in the gap after a window.
std::int64_t FirstWindow(const EventData& eventData, const engine::DateTime& start,
                         const engine::DateTime& today, std::int64_t cycleDays) {
  // A schedule that does not cycle, or has not begun, lists from window 0, even if that window is
  // long past.
  if (!eventData.CycleEvents || today < start) return 0;
  const std::int64_t elapsedDays = (today - start).Days();
  // With EventDays 5 and OffsetDays 2 a cycle is 7 days. On day 11 after the start k is 1 and its
  // window ends at day 12, so window 1 is running. On day 12 or 13 that window is over and the
  // result is 2. The division relies on the caller having rejected cycles shorter than one day.
  const std::int64_t k = elapsedDays / cycleDays;
  const engine::DateTime windowEnd = start.AddDays(static_cast<double>(k * cycleDays + eventData.EventDays));
  return today < windowEnd ? k : k + 1;
}

// The goal and the dates come from the remote event, the reward and the types from the first
// catalogue entry with the same id. An event unknown to the catalogue still becomes a quest, with
// reward 0 and both types None.
DailyQuestConfigSE DatedConfig(const Event& event, const engine::DateTime& windowStart, int eventDays,
                               const std::vector<DailyQuestConfigSE>& configs) {
  DailyQuestConfigSE config;
  config.ID = event.ID;
  config.GoalProgress = event.GoalProgress;
  config.startDate = windowStart.Format(DateFormat);
  config.endDate = windowStart.AddDays(eventDays).Format(DateFormat);
  const auto authored = std::find_if(configs.begin(), configs.end(),
                                     [&](const DailyQuestConfigSE& c) { return c.ID == event.ID; });
  if (authored != configs.end()) {
    config.rewardID = authored->rewardID;
    config.BonusType = authored->BonusType;
    config.QuestType = authored->QuestType;
  } else {
    config.rewardID = 0;
    config.BonusType = BonusType::None;
    config.QuestType = QuestType::None;
  }
  return config;
}

std::vector<DailyQuestConfigSE> DropDated(std::vector<DailyQuestConfigSE> result, std::size_t undated) {
  // Dated entries are appended after the undated ones, so cutting back to the earlier size removes
  // exactly those added before the exception.
  result.resize(undated);
  engine::Debug::LogError("[Quest Init] Events schedule leaves the calendar; no dated quests");
  return result;
}

// A missing text and an unreadable one both end as an empty optional, so the caller has one
// failure to handle and no exception leaves here.
std::optional<DailyQuestConfigCatalogSE> LoadCatalog() {
  const std::optional<std::string> text = engine::Resources::LoadText(GameContext::QuestCatalogPath);
  if (!text) {
    engine::Debug::LogError("[Quest Init] " + std::string(GameContext::QuestCatalogPath) + " is missing");
    return std::nullopt;
  }
  try {
    const LibraryJsonSerializer library;
    return static_cast<const ICustomJsonSerializer&>(library).Deserialize<DailyQuestConfigCatalogSE>(*text);
  } catch (const std::exception& e) {
    engine::Debug::LogError("[Quest Init] " + std::string(GameContext::QuestCatalogPath) +
                            " could not be read: " + e.what());
    return std::nullopt;
  }
}

}  // namespace

engine::Event<>& GameContext::OnReinitQuests() { return State().onReinitQuests; }
GameContext* GameContext::Instance() { return State().instance.Get(); }
// The statics keep ownership, and InitializeDailyQuests replaces the model, so a pointer kept
// across that call would dangle.
tarn::DailyQuestModel* GameContext::DailyQuestModel() { return State().dailyQuestModel.get(); }
bool GameContext::IsInited() { return State().isInited; }

tarn::PlayerProgressService* GameContext::PlayerProgressService() {
  GameContext* context = Instance();
  return context != nullptr ? context->playerProgressService.Get() : nullptr;
}

std::shared_ptr<tarn::PlayerProgress> GameContext::PlayerProgressRecord() {
  tarn::PlayerProgressService* service = PlayerProgressService();
  return service != nullptr ? service->Progress : nullptr;
}

// The shared pointer is gone when this returns, so the raw pointer is good only while another
// owner, normally the service, keeps that record. Hold PlayerProgressRecord instead to keep it
// alive.
tarn::PlayerProgress* GameContext::PlayerProgress() { return PlayerProgressRecord().get(); }

GameContext* GameContext::Create() {
  // It lives for the whole run, so the launch counters count launches and the quest
  // model's record stays the one that is saved.
  if (Instance() != nullptr) return nullptr;
  // The order of the components matters: the context looks for the progress service beside it, and
  // GamePassDataService reads the record through the context when it awakes.
  engine::GameObject* holder = engine::GameObject::Create("GameContext");
  auto* progress = holder->AddComponent<tarn::PlayerProgressService>();
  auto* context = holder->AddComponent<GameContext>();
  context->playerProgressService = progress;
  holder->AddComponent<GamePassDataService>();
  holder->AddComponent<DontDestroyElement>();
  return context;
}

void GameContext::Awake() {
  State().instance = this;
  // The field may still be unset here, because Create assigns it only after AddComponent has
  // returned.
  if (!playerProgressService) playerProgressService = GetComponent<tarn::PlayerProgressService>();
  if (playerProgressService)
    playerProgressService->Initialize();
  else
    engine::Debug::LogError("[GameContext] no PlayerProgressService to own");
}

// The event service decides between the weekly events and the seasonal quests; without
// one the quests are built as soon as remote configuration is complete.
void GameContext::Start() {
  // With an event service present that has not asked yet, nothing is subscribed: RequestQuests
  // makes the build later.
  if (InitQuestsIfDue() || ServiceContext::TleService() != nullptr) return;
  _remoteComplete = RemoteConfigService::OnComplete().Subscribe([this] { InitQuests(); });
}

bool GameContext::InitQuestsIfDue() {
  const bool due =
      ServiceContext::TleService() != nullptr ? State().questsRequested : RemoteConfigService::IsDone();
  // Due does not mean built now: InitQuests does nothing after a first attempt, yet the result is
  // still true.
  if (due) InitQuests();
  return due;
}

void GameContext::OnDestroy() {
  // Only the registered context clears the entry, so destroying another one leaves the current
  // instance reachable.
  if (State().instance.Get() == this) State().instance = nullptr;
}

void GameContext::RequestQuests() {
  // Stored before the instance is looked up, so that a context starting later finds the request in
  // InitQuestsIfDue.
  State().questsRequested = true;
  if (GameContext* context = Instance()) context->InitQuests();
}

void GameContext::InitQuests() {
  // Dropped before the check below, so the subscription also ends when InitializeDailyQuests has
  // already marked the quests as built.
  _remoteComplete.Reset();
  GameContextStatics& state = State();
  if (state.isInited) return;
  // Set before anything can fail: a missing catalogue or an invalid configuration uses up the
  // single attempt and leaves no model.
  state.isInited = true;

  std::optional<DailyQuestConfigCatalogSE> catalog = LoadCatalog();
  if (!catalog) return;
  tarn::Events* events = nullptr;
  if (!ServiceContext::TryGetRemoteConfig(events) || events == nullptr || !events->events_cfg) {
    engine::Debug::LogError("Remote config Events not valid");
    return;
  }
  // The conversion reads the old list while filling a separate one, so assigning the result back
  // to the same member is fine.
  catalog->Configs = ConvertEventsToDailyQuests(*events->events_cfg, catalog->Configs);
  for (const DailyQuestConfigSE& config : catalog->Configs) DateValidator::IsInDateRangeDebug(config);
  InitializeDailyQuests(std::move(*catalog));
}

void GameContext::InitializeDailyQuests(DailyQuestConfigCatalogSE catalog) {
  // Set here too, because this can be called directly; a later InitQuests then leaves this model
  // in place.
  State().isInited = true;
  std::shared_ptr<tarn::PlayerProgress> progress = PlayerProgressRecord();
  // Without a service the model works on a fresh record that no service holds, so its progress is
  // not saved.
  if (!progress) progress = std::make_shared<tarn::PlayerProgress>();
  // Shares the record's ownership: the model's quest state is what the next save writes.
  std::shared_ptr<DailyQuestsData> data(progress, &progress->DailyQuestsData);
  GameContextStatics& state = State();
  state.dailyQuestModel = std::make_unique<tarn::DailyQuestModel>(std::move(catalog), std::move(data));
  state.dailyQuestModel->Initialize();
  // Raised last, so handlers that ask for DailyQuestModel get the new, initialized one.
  state.onReinitQuests();
}

void GameContext::TestEvent() { QuestsContext::EventBus().Invoke(BonusEvent{{}, BonusType::ChristmasMain}); }

std::vector<DailyQuestConfigSE> GameContext::ConvertEventsToDailyQuests(
    const EventData& eventData, const std::vector<DailyQuestConfigSE>& configs) {
  std::vector<DailyQuestConfigSE> result;
  // An empty schedule gives an empty list, without the catalogue's own entries; the later early
  // returns keep the undated ones.
  if (eventData.EventOrder.empty() || eventData.Events.empty()) return result;

  const std::vector<const Event*> ordered = OrderedEvents(eventData);
  const auto isOrdered = [&](int id) {
    return std::any_of(ordered.begin(), ordered.end(), [id](const Event* e) { return e->ID == id; });
  };
  // Catalogue entries whose id is scheduled are left out, since their dated form is added below;
  // keeping both would list the id twice.
  for (const DailyQuestConfigSE& config : configs)
    if (!isOrdered(config.ID)) result.push_back(config);
  if (ordered.empty()) return result;

  const std::optional<engine::DateTime> start = engine::DateTime::ParseExact(eventData.StartDate, DateFormat);
  if (!start) return result;
  // Widened before the addition, so two large remote values cannot overflow an int.
  const std::int64_t cycleDays = static_cast<std::int64_t>(eventData.EventDays) + eventData.OffsetDays;
  // A cycle of zero days would divide by zero in FirstWindow, and a negative one would move the
  // windows backwards.
  if (cycleDays < 1) {
    engine::Debug::LogError(
        engine::FormatString("[Quest Init] Events cycle of {0} days (EventDays {1} + OffsetDays {2}) is too "
                             "short; no dated quests",
                             cycleDays, eventData.EventDays, eventData.OffsetDays));
    return result;
  }

  const engine::DateTime today = engine::Clock::Today();
  const std::size_t undated = result.size();
  try {
    const std::int64_t first = FirstWindow(eventData, *start, today, cycleDays);
    const auto count = static_cast<std::int64_t>(ordered.size());
    for (std::int64_t i = 0; i < count; ++i) {
      // Each ordered event gets one window, and the order rotates with the window number. With 3
      // events and first = 2, windows 2, 3 and 4 take the events at positions 2, 0 and 1; with a
      // 7-day cycle they start 14, 21 and 28 days after the start date.
      const Event& event = *ordered[static_cast<std::size_t>((first + i) % count)];
      const engine::DateTime windowStart = start->AddDays(static_cast<double>((first + i) * cycleDays));
      result.push_back(DatedConfig(event, windowStart, eventData.EventDays, configs));
    }
  } catch (const std::out_of_range&) {
    // Remote values that put a window past the calendar's end: no dated quests at all.
    return DropDated(std::move(result), undated);
  } catch (const std::overflow_error&) {
    // A day count too large to be a time span at all.
    return DropDated(std::move(result), undated);
  }
  engine::Debug::LogWarning("[Quest Init] Finish");
  return result;
}

}  // namespace tarn
