#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/player/PlayerProgress.h"
#include "game/quests/DailyQuestConfigSE.h"

namespace tarn {

struct EventData;
class DailyQuestModel;
class PlayerProgressService;

// Owns the player progress service and builds the daily-quest model once remote
// configuration is complete. One per application: it outlives scene loads.
class GameContext : public engine::Component {
 public:
  static constexpr std::string_view QuestCatalogPath = "quest_configs_catalog";

  // The context object with its progress service and launch counters, made once per
  // run (null when one exists): the menu's first load creates it before every object
  // that reads the record.
  static GameContext* Create();

  // Raised after the quest model was built from a catalogue.
  static engine::Event<>& OnReinitQuests();
  static GameContext* Instance();
  // None until the quests were built.
  static tarn::DailyQuestModel* DailyQuestModel();
  // The quest build has been attempted; it is not attempted again in this run.
  static bool IsInited();
  static tarn::PlayerProgressService* PlayerProgressService();
  // The loaded progress record; null without a game context.
  static tarn::PlayerProgress* PlayerProgress();
  static std::shared_ptr<tarn::PlayerProgress> PlayerProgressRecord();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Builds the quests unless a build was already attempted.
  void InitQuests();
  // The build the context's start makes, made now when it is due (the event service asked
  // for the quests, or without one remote configuration is complete); whether it was due.
  bool InitQuestsIfDue();
  // The event service decided for the quests: built at once when the context exists,
  // else when it starts.
  static void RequestQuests();
  // A new quest model from this catalogue and the saved quest state (developer tools).
  void InitializeDailyQuests(DailyQuestConfigCatalogSE catalog);
  // A developer check of the quests: a bonus of kind 1 (ChristmasMain) on the quest bus.
  void TestEvent();
  // The remote schedule turned into dated configurations, after the catalogue's
  // configurations of other ids.
  static std::vector<DailyQuestConfigSE> ConvertEventsToDailyQuests(
      const EventData& eventData, const std::vector<DailyQuestConfigSE>& configs);

  engine::Ref<tarn::PlayerProgressService> playerProgressService;

 private:
  engine::Subscription _remoteComplete;
};

}  // namespace tarn
