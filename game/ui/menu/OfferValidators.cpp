/*
 * Decides which menu offers may propose themselves, using the quest model, the play buttons'
 * pressed state and two static switches. Callers get a validator by kind from a table built once,
 * then ask it CanBeShown, which reads the state afresh on each call. The seasonal validators share
 * one quest check, while the Porsche911 one has its own because its switch takes over after the
 * button press.
 */
#include "game/ui/menu/OfferValidators.h"

#include "game/player/GameContext.h"
#include "game/quests/DailyQuestModel.h"
#include "game/quests/ui/PopUpView.h"

namespace tarn {

namespace {

// An invitation proposes itself while its quest runs and is not won yet.
bool SeasonalQuestOpen(QuestType type) {
  const DailyQuestModel* model = GameContext::DailyQuestModel();
  if (model == nullptr) return false;
  if (!model->IsQuestActiveNow(type)) return false;
  // An active type may still have no quest object, so the pointer is checked before its goal is
  // read.
  const Quest* quest = model->QuestManager().GetQuest(type);
  return quest != nullptr && !quest->GoalReached();
}

struct ValidatorTable {
  std::vector<std::unique_ptr<PopUpShowValidator>> list;
  ValidatorTable() {
    // Get takes the first match, so a second entry of the same kind would never be reached through
    // it.
    list.push_back(std::make_unique<NoneValidator>());
    list.push_back(std::make_unique<BananValidator>());
    list.push_back(std::make_unique<HalloweenValidator>());
    list.push_back(std::make_unique<Porsche911Validator>());
    list.push_back(std::make_unique<PopUpSakuraSpiritValidator>());
    list.push_back(std::make_unique<PoliceCarValidator>());
  }
};

}  // namespace

bool HalloweenValidator::CanBeShown() const {
  if (PopUpHalloweenPlayButton::PlayPressed()) return false;
  return SeasonalQuestOpen(QuestType::Halloween);
}

bool PopUpSakuraSpiritValidator::CanBeShown() const {
  if (PopUpSakuraSpiritButton::PlayPressed()) return false;
  return SeasonalQuestOpen(QuestType::SakuraSpirit);
}

bool Porsche911Validator::CanBeShown() const {
  // The press decides which rule applies: afterwards the switch alone answers, and the quest is
  // not consulted even if it is still running.
  if (PopUpWinterPlayButton::PlayPressed()) return CAN_BE_SHOWN();
  const DailyQuestModel* model = GameContext::DailyQuestModel();
  if (model == nullptr) return false;
  Quest* quest = nullptr;
  if (!model->QuestManager().TryGetQuest(QuestType::ChristmasMain, quest) || quest == nullptr) return false;
  return QuestManager::IsQuestActiveNow(*quest) && !quest->GoalReached();
}

const std::vector<std::unique_ptr<PopUpShowValidator>>& PopupValidators::PopUpShowValidators() {
  return engine::Statics<ValidatorTable>().list;
}

const PopUpShowValidator* PopupValidators::Get(EventPopUp kind) {
  for (const auto& validator : PopUpShowValidators())
    if (validator->EventPopup() == kind) return validator.get();
  // The table owns its validators, so the pointers handed out are borrowed and must not be
  // deleted.
  return nullptr;
}

}  // namespace tarn
