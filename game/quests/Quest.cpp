/*
 * Carries one quest from its assembly to its goal. The Builder gathers the parts and Build creates
 * the quest; Init then links the progress to the goal event, and StartProgressTracking hands that
 * progress to the tracker, which feeds it until tracking stops. The quest owns its progress but
 * holds the tracker by plain pointer, so a tracker from outside must outlive the tracking.
 */
#include "game/quests/Quest.h"

#include <utility>

#include "engine/core/Debug.h"
#include "engine/text/Format.h"
#include "game/quests/DateValidator.h"

namespace tarn {

std::string IgnoreDescriptionLocalizationHandler::GetDescription(const Quest& quest) const {
  // The goal fills the placeholder: a template "Collect {0}" with a goal of 20 gives "Collect 20".
  return engine::FormatString(quest.DescriptionTemplate(), quest.Progress().Goal());
}

// The localisation tables are not reached from here: every key reads as untranslated.
std::string OrmiDescriptionLocalizationHandler::GetDescription(const Quest& quest) const {
  return _ignoreDescriptionLocalizationHandler.GetDescription(quest);
}

Quest::Quest(int id, const std::string& /*descriptionTemplate*/, std::unique_ptr<QuestProgress> progress,
             QuestProgressTracker* tracker, std::shared_ptr<DescriptionLocalizationHandler> handler,
             std::string descriptionLocalizationKey, std::shared_ptr<const tarn::DailyQuestConfigSE> config)
    : _id(id),
      _progress(std::move(progress)),
      _progressTracker(tracker),
      _dailyQuestConfigSE(std::move(config)),
      _descriptionLocalizationKey(std::move(descriptionLocalizationKey)),
      _descriptionLocalizationHandler(std::move(handler)) {
  // Missing parts get defaults here, so the other methods use them without a null check. The
  // tracker alone may stay null, and StartProgressTracking tests for that.
  if (!_dailyQuestConfigSE) _dailyQuestConfigSE = std::make_shared<tarn::DailyQuestConfigSE>();
  if (!_descriptionLocalizationHandler)
    _descriptionLocalizationHandler = std::make_shared<IgnoreDescriptionLocalizationHandler>();
  if (!_progress) _progress = std::make_unique<QuestProgress>(1, 1);
  const std::string trackerName =
      _progressTracker != nullptr ? std::string(ToString(_progressTracker->BonusType())) + "Tracker" : "none";
  engine::Debug::Log(engine::FormatString("<color=Green>Quest</color> id {0} \n ", _id) +
                     "Progress QuestProgress \n " + "ProgressTracker" + trackerName + " \n " +
                     "_descriptionLocalizationHandlerDescriptionLocalizationHandler \n " +
                     "DescriptionLocalizationKey " + _descriptionLocalizationKey + " \n" +
                     " DailyQuestConfigSE DailyQuestConfigSE");
}

Quest::~Quest() {
  // The tracker was given a raw pointer to the progress, so it has to let go before the progress
  // is freed.
  StopProgressTracking();
  _goalHandler.Reset();
}

void Quest::Init() {
  // Dropping the old subscription first means a repeated Init still leaves one handler. A goal
  // signalled before Init is not picked up here.
  _goalHandler.Reset();
  _goalHandler = _progress->OnGoalReached.Subscribe([this](int) { HandleGoalReached(); });
}

void Quest::HandleGoalReached() {
  // Set before the event, so listeners already see the goal as reached. With the handler dropped
  // as well, further goal signals raise nothing until Init runs again.
  _goalReached = true;
  _goalHandler.Reset();
  OnQuestGoalReached(*this);
}

// A stored text that is not a date counts as an earlier day.
void Quest::ValidateLastDay() {
  if (_lastPlayDay.empty()) _lastPlayDay = engine::DateTime::MinValue().Format(DateValidator::DateFormat);
  const std::optional<engine::DateTime> last = DateValidator::ConvertToDateTime(_lastPlayDay);
  const engine::DateTime today = DateValidator::GetDateTimeNow().Date();
  // Any day other than today resets the attempts, even a later one left by a clock that was set
  // back. Three attempts stored yesterday become 0, while a second call today keeps the count.
  if (!last || last->Date() != today) {
    _attemptCount = 0;
    _lastPlayDay = today.Format(DateValidator::DateFormat);
  }
}

void Quest::StartProgressTracking() {
  // The flag keeps the same progress from being added to the tracker twice.
  if (_tracking || _progressTracker == nullptr) return;
  _progressTracker->AddProgress(_progress.get());
  _tracking = true;
}

void Quest::StopProgressTracking() {
  // The flag is set only once a tracker was found, so passing this test also means the pointer is
  // not null.
  if (!_tracking) return;
  _progressTracker->RemoveProgress(_progress.get());
  _tracking = false;
}

// The tracker pointer is initialised from _ownEmptyTracker, so the class must declare that member
// first.
Quest::Builder::Builder()
    : _progress(std::make_unique<QuestProgress>(1, 1)),
      _ownEmptyTracker(std::make_shared<EmptyProgressTracker>()),
      _questProgressTracker(_ownEmptyTracker.get()),
      _descriptionLocalizationHandler(std::make_shared<IgnoreDescriptionLocalizationHandler>()) {}

Quest::Builder& Quest::Builder::SetID(int id) {
  _id = id;
  return *this;
}
Quest::Builder& Quest::Builder::SetDescriptionTemplate(std::string text) {
  _descriptionTemplate = std::move(text);
  return *this;
}
Quest::Builder& Quest::Builder::SetProgress(std::unique_ptr<QuestProgress> progress) {
  _progress = std::move(progress);
  return *this;
}
// Takes no ownership; null is accepted and gives a quest that never tracks.
Quest::Builder& Quest::Builder::SetQuestProgressTracker(QuestProgressTracker* tracker) {
  _questProgressTracker = tracker;
  return *this;
}
Quest::Builder& Quest::Builder::SetDescriptionLocalizationHandler(
    std::shared_ptr<DescriptionLocalizationHandler> handler) {
  _descriptionLocalizationHandler = std::move(handler);
  return *this;
}
Quest::Builder& Quest::Builder::SetDescriptionLocalizationKey(std::string key) {
  _descriptionLocalizationKey = std::move(key);
  return *this;
}
Quest::Builder& Quest::Builder::SetDailyQuestConfigSE(
    std::shared_ptr<const tarn::DailyQuestConfigSE> config) {
  _dailyQuestConfigSE = std::move(config);
  return *this;
}

// The progress is moved out, so a second Build without a new SetProgress falls back to the
// constructor's default progress. The handler and the config are shared between the quests built.
std::unique_ptr<Quest> Quest::Builder::Build() {
  auto quest = std::make_unique<Quest>(_id, std::string(), std::move(_progress), _questProgressTracker,
                                       _descriptionLocalizationHandler, _descriptionLocalizationKey,
                                       _dailyQuestConfigSE);
  // If the default tracker is still in use, the quest takes a share in it; otherwise its pointer
  // would dangle once the builder is gone.
  if (_questProgressTracker == _ownEmptyTracker.get()) quest->_ownedTracker = _ownEmptyTracker;
  return quest;
}

}  // namespace tarn
