/*
 * Two routes lead from a click to changed quests. The date and reset buttons parse the resource
 * catalogue afresh, hand it to GameContext for a rebuild and then switch to the main menu scene;
 * the goal buttons edit the live model's own entries and ask it to reload. Start hooks the clicks
 * and draws the first label, and a subscription held between OnEnable and OnDisable redraws it. A
 * click that does its work ends in AfterChange, which redraws the label and sets up the developer
 * panel again.
 */
#include "game/quests/ui/QuestDebugButtons.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/text/Format.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/base/JsonSerializationHelper.h"
#include "game/core/boot/Loading.h"
#include "game/core/boot/MainSceneService.h"
#include "game/core/services/ServiceContext.h"
#include "game/player/GameContext.h"
#include "game/player/PlayerProgressService.h"
#include "game/player/cars/CarsOpenController.h"
#include "game/quests/DailyQuestModel.h"
#include "game/quests/DateValidator.h"
#include "game/ui/MenuDevOpsController.h"

namespace tarn {

namespace {

// The live catalogue's entries of one type; none without a model.
std::vector<DailyQuestConfigSE*> LiveEntries(QuestType type) {
  std::vector<DailyQuestConfigSE*> entries;
  DailyQuestModel* model = GameContext::DailyQuestModel();
  if (model == nullptr) return entries;
  // Bound by reference because Change edits goals through these pointers; a copy would leave the
  // model as it was. They point into the model's catalogue, so fetch them anew for each use and
  // don't keep them past a rebuild.
  for (DailyQuestConfigSE& config : model->QuestManager().DailyQuestConfigCatalogSE().Configs)
    if (config.QuestType == type) entries.push_back(&config);
  return entries;
}

// A button that isn't set is skipped, so a panel may leave one out.
void Hook(const engine::Ref<engine::ui::Button>& button, std::function<void()> click) {
  if (engine::ui::Button* b = button.Get()) b->onClick.AddListener(std::move(click));
}

}  // namespace

// ---- shared ----

void QuestDebugButton::OnEnable() {
  // RefreshText is virtual, so this one subscription redraws whichever label the concrete button
  // writes.
  _reinit = GameContext::OnReinitQuests().Subscribe([this] { RefreshText(); });
}

void QuestDebugButton::OnDisable() { _reinit.Reset(); }

void QuestDebugButton::SetText(const std::string& text) {
  if (engine::ui::RichText* label = _text.Get()) label->SetText(text);
}

// A missing text and a failed parse both end as a log line and an empty result, so callers need
// only one check before they touch the model.
std::optional<DailyQuestConfigCatalogSE> QuestDebugButton::ReadResourceCatalog() {
  const std::optional<std::string> text = engine::Resources::LoadText(GameContext::QuestCatalogPath);
  if (!text) {
    engine::Debug::LogError("[Quest Debug] " + std::string(GameContext::QuestCatalogPath) + " is missing");
    return std::nullopt;
  }
  try {
    const LibraryJsonSerializer library;
    return static_cast<const ICustomJsonSerializer&>(library).Deserialize<DailyQuestConfigCatalogSE>(*text);
  } catch (const std::exception& e) {
    engine::Debug::LogError("[Quest Debug] " + std::string(GameContext::QuestCatalogPath) +
                            " could not be read: " + e.what());
    return std::nullopt;
  }
}

// The rebuild comes before the scene switch because menu components fetch the quest model from
// GameContext as they start. Each step is skipped on its own when its object is absent.
void QuestDebugButton::RebuildAndReloadMenu(DailyQuestConfigCatalogSE catalog) {
  if (GameContext* context = GameContext::Instance()) context->InitializeDailyQuests(std::move(catalog));
  if (const MainSceneService* scenes = ServiceContext::MainSceneService())
    Loading::SwitchScene(scenes->MainMenuSceneIndex());
}

void QuestDebugButton::AfterChange() {
  RefreshText();
  if (MenuDevOpsController* controller = _devOpsController.Get()) controller->Init();
}

// ---- change dates ----

void ButtonQuestDebugChangeDates::Start() {
  Hook(_button, [this] { Click(); });
  RefreshText();
}

// Shows the first entry of the first listed type only, though a click can change several types.
// With no type listed or no live entry, the label keeps its last text.
void ButtonQuestDebugChangeDates::RefreshText() {
  if (QuestTypes.empty()) return;
  const std::vector<DailyQuestConfigSE*> entries = LiveEntries(QuestTypes.front());
  if (entries.empty()) return;
  SetText("Change dates:" + entries.front()->startDate + "-" + entries.front()->endDate);
}

// Starts from the resource catalogue, not the live one, so goals changed in memory by the target
// buttons aren't carried over. If the read fails, the quests, the scene and the label stay as they
// are.
void ButtonQuestDebugChangeDates::Click() {
  std::optional<DailyQuestConfigCatalogSE> catalog = ReadResourceCatalog();
  if (!catalog) return;
  // The configs hold dates as text, so the new start is written in DateValidator's own format.
  // Only startDate is replaced; endDate stays as read.
  const std::string yesterday = DateValidator::GetDateTimeNow().AddDays(-1).Format(DateValidator::DateFormat);
  for (const QuestType type : QuestTypes) {
    // The search stops at the first entry of the type, so later entries of that type keep their
    // dates, and a type without an entry is passed over.
    const auto it = std::find_if(catalog->Configs.begin(), catalog->Configs.end(),
                                 [type](const DailyQuestConfigSE& c) { return c.QuestType == type; });
    if (it != catalog->Configs.end()) it->startDate = yesterday;
  }
  RebuildAndReloadMenu(std::move(*catalog));
  AfterChange();
}

// ---- change target ----

int ButtonQuestDebugChangeTarget::LoweredGoal(int goal, int step) {
  // With step 50, a goal of 120 drops to 70, and a goal of 30 would reach -20 but stops at 1. The
  // outer min matters for goals already below 1: for 0 the max gives 1, and min brings it back to
  // 0, so lowering can't raise a goal.
  return std::min(std::max(goal - step, 1), goal);
}

void ButtonQuestDebugChangeTarget::Start() {
  Hook(_buttonPlus, [this] { Plus(); });
  Hook(_buttonMinus, [this] { Minus(); });
  RefreshText();
}

void ButtonQuestDebugChangeTarget::RefreshText() {
  const std::vector<DailyQuestConfigSE*> entries = LiveEntries(_questType);
  if (entries.empty()) return;
  // The last entry of the type stands for all of them.
  SetText(engine::FormatString("Goal:{0} ", entries.back()->GoalProgress));
}

void ButtonQuestDebugChangeTarget::Plus() { Change(true); }
void ButtonQuestDebugChangeTarget::Minus() { Change(false); }

// Moves every live entry of the type by the same step: from 100 with the default step of 50, Plus
// gives 150 and Minus gives 50. Raising has no upper limit here.
void ButtonQuestDebugChangeTarget::Change(bool raise) {
  DailyQuestModel* model = GameContext::DailyQuestModel();
  if (model == nullptr) return;
  for (DailyQuestConfigSE* config : LiveEntries(_questType))
    config->GoalProgress =
        raise ? config->GoalProgress + _operationStep : LoweredGoal(config->GoalProgress, _operationStep);
  // Reload runs once, after the loop, so it finds all the new goals in place.
  model->Reload();
  AfterChange();
}

// ---- reset ----

void ButtonQuestDebugReset::Start() {
  Hook(_button, [this] { Click(); });
  RefreshText();
}

void ButtonQuestDebugReset::RefreshText() {
  const PlayerProgress* progress = GameContext::PlayerProgress();
  // Counts the saved quests; a missing progress record shows as 0.
  const std::size_t count = progress != nullptr ? progress->DailyQuestsData.QuestsSave.Save().size() : 0;
  SetText(engine::FormatString("Reset: count:{0} ", static_cast<int>(count)));
}

// The progress is deleted before the rebuild, so the new quests aren't set up while the old saves
// are still there. An unreadable catalogue skips only the rebuild and the menu reload: the cars
// and progress are reset by then, and the label is still redrawn.
void ButtonQuestDebugReset::Click() {
  if (CarsOpenController* cars = CarsOpenController::Instance()) cars->RestoreList();
  if (PlayerProgressService* service = GameContext::PlayerProgressService()) service->DeleteAll();
  if (std::optional<DailyQuestConfigCatalogSE> catalog = ReadResourceCatalog())
    RebuildAndReloadMenu(std::move(*catalog));
  AfterChange();
}

}  // namespace tarn
