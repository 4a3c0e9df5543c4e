/*
 * Chooses, creates and removes the menu's pop-ups and carries out what a click on one asks for.
 * ScriptStart may offer one entry by itself, through AutoOffer, ShowPopUpByIndex and Show. Show
 * sets currentData and popUpObject together and HidePopUp clears both. Clicks on car offers and
 * event starts read currentData, so they do nothing once the pop-up has been hidden.
 */
#include "game/ui/PopUpManager.h"

#include <algorithm>
#include <exception>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/device/Random.h"
#include "game/base/AnalyticsEnums.h"
#include "game/core/services/AdsManagerService.h"
#include "game/core/services/RateUsHandler.h"
#include "game/core/services/RateUsViewService.h"
#include "game/core/services/ServiceContext.h"
#include "game/core/services/SevenDayPopUpService.h"
#include "game/events/room/SwitchToScene.h"
#include "game/player/GameContext.h"
#include "game/quests/DailyQuestModel.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/remote/analytics/OrganicAdGrace.h"
#include "game/scene/run/Linker.h"
#include "game/tuning/garage/GarageMenuController.h"
#include "game/ui/menu/MenuController.h"
#include "game/ui/menu/OfferValidators.h"

namespace tarn {

namespace {

struct ManagerSlot {
  engine::Ref<PopUpManager> instance;
};

// Whether the garage offers the car with that key (the ride needs it on the stand).
bool GarageListsCar(const MenuController& menu, std::string_view key) {
  const GarageMenuController* garage = menu._garageController.Get();
  if (garage == nullptr) return false;
  return std::any_of(garage->VisibleCars().begin(), garage->VisibleCars().end(),
                     [key](const auto& car) { return car && car->Info().CarRootKey() == key; });
}

}  // namespace

// ---- PopUpGroup ----

const PopUpParams* PopUpGroup::GetRandomPopUp() const {
  // The getters return pointers into popUpVariants, so a result is good only until that list
  // changes. An empty group gives null, which the callers take as nothing to show.
  if (popUpVariants.empty()) return nullptr;
  return &popUpVariants[engine::Random::Range(0, static_cast<int>(popUpVariants.size()))];
}

const PopUpParams* PopUpGroup::GetPopByIndex(int index) const {
  if (index < 0 || index >= static_cast<int>(popUpVariants.size())) return nullptr;
  return &popUpVariants[index];
}

const PopUpParams* PopUpGroup::GetPopUpByKey(PopUpType type) const {
  // With several variants of one type the first in the list wins.
  for (const PopUpParams& variant : popUpVariants)
    if (variant.Type == type) return &variant;
  return nullptr;
}

bool PopUpGroup::ContainsPopUp(std::string_view templatePath) const {
  return std::any_of(popUpVariants.begin(), popUpVariants.end(),
                     [templatePath](const PopUpParams& variant) { return variant.PopUp == templatePath; });
}

// ---- PopUpManager ----

PopUpManager* PopUpManager::Instance() { return engine::Statics<ManagerSlot>().instance.Get(); }

tarn::Linker* PopUpManager::Linker() const { return tarn::Linker::Instance(); }

void PopUpManager::Awake() {
  engine::Statics<ManagerSlot>().instance = this;
  _popUpList = settings.PopUps;
}

void PopUpManager::OnEnable() {
  _rateUsShow = RateUsHandler::OnShow().Subscribe([this] { HidePopUp(); });
  _popUpHide = PopUp::OnHide().Subscribe([this] { HidePopUp(); });
  _popUpClick = PopUp::Click().Subscribe([this](PopUpType type) { PopUpClick(type); });
}

void PopUpManager::OnDisable() {
  _rateUsShow.Reset();
  _popUpHide.Reset();
  _popUpClick.Reset();
}

void PopUpManager::OnDestroy() {
  ManagerSlot& slot = engine::Statics<ManagerSlot>();
  // If another manager has run its Awake before this one is destroyed, the slot already names that
  // one and must be left alone.
  if (slot.instance.Get() == this) slot.instance = nullptr;
}

void PopUpManager::ScriptStart() {
  // The game context builds the seasonal quests when it starts, in this same first frame
  // of the menu; the invitations' validators need them now, before the seven-day panel
  // comes, so the build it is about to make is made here (it is made once).
  if (GameContext* context = GameContext::Instance()) context->InitQuestsIfDue();
  AutoOffer();
}

void PopUpManager::AutoOffer() {
  // This return also leaves the two validator flags at the end of the method unchanged.
  if (_popUpList.empty() || FirebaseAnalytic::GetTotalSessionNumber() < MinRunsForAutoOffer) return;
  std::vector<int> allowed;
  for (int i = 0; i < static_cast<int>(_popUpList.size()); ++i) {
    // An entry without a validator is not offered automatically; it can still be shown by a direct
    // call.
    const PopUpShowValidator* validator = PopupValidators::Get(_popUpList[i].PopUp);
    if (validator != nullptr && validator->CanBeShown()) allowed.push_back(i);
  }
  // Highest priority first, with ties in list order. Priorities 5, 9, 9 at indices 0, 1, 2 give
  // the order 1, 2, 0, so entry 1 is offered.
  std::stable_sort(allowed.begin(), allowed.end(),
                   [this](int a, int b) { return _popUpList[a].priority > _popUpList[b].priority; });
  if (!allowed.empty()) {
    // Tells Show that this is an automatic offer. It has to be false again on every way out, also
    // after an exception, or pop-ups opened later by a direct call would be held to the ad grace
    // as well.
    _isAutoShow = true;
    _refusedByGrace = false;
    try {
      ShowPopUpByIndex(allowed.front(), 1);
    } catch (...) {
      _isAutoShow = false;
      throw;
    }
    _isAutoShow = false;
    // Only an offer refused by a running grace period is tried again, and only while the verdict
    // is still open. One stopped for another reason is dropped.
    if (_refusedByGrace && OrganicAdGrace::VerdictPending())
      _waitForAttribution = engine::StartCoroutine(*this, OfferAfterAttribution(allowed.front()));
  }
  // Changed only after the validators were asked, so the new values have no part in the choice
  // above.
  BananValidator::CAN_BE_SHOWN() = true;
  Porsche911Validator::CAN_BE_SHOWN() = false;
}

void PopUpManager::ShowPopUpByIndex(int index, int variantIndex) {
  if (index < 0 || index >= static_cast<int>(_popUpList.size())) return;
  // These checks apply to the path by index only; both ShowPopUp overloads go straight to Show.
  if (RateUsViewService::IsShowen() || RateUsViewService::MustShowenAfter()) return;
  if (const SevenDayPopUpService* sevenDay = ServiceContext::SevenDayPopUpService())
    if (sevenDay->IsShowen) return;
  const PopUpData& entry = _popUpList[index];
  if (const DailyQuestModel* model = GameContext::DailyQuestModel())
    if (model->IsQuestIsRewarded(entry.MainQuestType)) return;

  const PopUpGroup& group = entry.PopUpGroup;
  const int count = static_cast<int>(group.popUpVariants.size());
  // With 3 variants, index 2 takes the third, while 3 becomes 0, and 0 or less means a random
  // pick. AutoOffer asks for index 1, the second variant; a group with a single variant falls back
  // to the random pick, which can only be that one.
  if (variantIndex > count - 1) variantIndex = 0;
  const PopUpParams* variant = variantIndex <= 0 ? group.GetRandomPopUp() : group.GetPopByIndex(variantIndex);
  if (variant == nullptr) return;
  const PopUpData data = entry;
  Show(*variant, data);
}

// The first entry of the kind decides: if its group is empty nothing is shown, and later entries
// of the same kind are not tried.
void PopUpManager::ShowPopUp(EventPopUp kind) {
  for (const PopUpData& entry : _popUpList)
    if (entry.PopUp == kind) {
      if (const PopUpParams* variant = entry.PopUpGroup.GetRandomPopUp()) {
        const PopUpData data = entry;
        Show(*variant, data);
      }
      return;
    }
}

// Unlike in ShowPopUpByIndex, an index outside the group is not replaced by a random pick but
// shows nothing.
void PopUpManager::ShowPopUp(EventPopUp kind, int index) {
  for (const PopUpData& entry : _popUpList)
    if (entry.PopUp == kind) {
      if (const PopUpParams* variant = entry.PopUpGroup.GetPopByIndex(index)) {
        const PopUpData data = entry;
        Show(*variant, data);
      }
      return;
    }
}

void PopUpManager::Show(const PopUpParams& variant, const PopUpData& data) {
  // The grace concerns car offers that open by themselves. Event invitations and pop-ups opened by
  // a direct call skip it.
  const bool askGrace = _isAutoShow && variant.Type == PopUpType::ShowCar;
  if (askGrace) {
    std::string reason;
    if (!OrganicAdGrace::CanShowAutoOffer(reason)) {
      // Tells AutoOffer whether the running grace caused the refusal, which is a condition for
      // trying again later.
      _refusedByGrace = OrganicAdGrace::IsGraceActive();
      engine::Debug::Log(std::string(SkipAutoOfferLog) + reason, this);
      return;
    }
  }
  // Loaded before HidePopUp, so a missing template leaves the pop-up that is open now in place.
  const engine::Template* source = engine::Resources::LoadTemplate(variant.PopUp);
  if (source == nullptr) {
    engine::Debug::LogWarning("[PopUpManager] No pop-up template " + variant.PopUp, this);
    return;
  }
  HidePopUp();
  // Set after HidePopUp, which clears it, and before Instantiate, so that code run while the
  // pop-up is created already finds its data.
  currentData = data;
  popUpObject = engine::Instantiate(*source, _parent.Get());
  // Reported only here, so a refused offer or a missing template does not count as shown.
  if (askGrace) OrganicAdGrace::NotifyAutoOfferShown();
}

void PopUpManager::HidePopUp() {
  // Reached from the rate-us and hide events too, so it may run with nothing open.
  if (!popUpObject && !currentData) return;
  currentData.reset();
  if (engine::GameObject* live = popUpObject.Get()) engine::Destroy(live);
  popUpObject = nullptr;
}

void PopUpManager::AddPopUp(const PopUpData& data) { _popUpList.push_back(data); }

bool PopUpManager::IsCarSaleOffer(PopUpType type) { return type == PopUpType::ShowCar; }

tarn::PopUp* PopUpManager::LivePopUp() const {
  const engine::GameObject* live = popUpObject.Get();
  return live != nullptr ? live->GetComponent<tarn::PopUp>() : nullptr;
}

void PopUpManager::PopUpClick(PopUpType type) {
  switch (type) {
    case PopUpType::ShowCar: {
      if (!currentData) return;
      // Copied because HidePopUp clears currentData.
      const std::string key = currentData->CarKey;
      tarn::Linker* linker = Linker();
      MenuController* menu = linker != nullptr ? linker->MenuController.Get() : nullptr;
      if (menu == nullptr || !GarageListsCar(*menu, key)) {
        engine::Debug::LogWarning("[PopUpManager] Offer car '" + key + "' is not in the garage", this);
        HidePopUp();
        return;
      }
      menu->ShowCarByKey(key);
      // The coroutine runs on the manager and not on the pop-up, so hiding the pop-up next does
      // not end it.
      showCar = engine::StartCoroutine(*this, ShowCarLater());
      HidePopUp();
      return;
    }
    case PopUpType::EventSceneAfterReward:
      if (AdsManagerService* ads = ServiceContext::AdsManagerService())
        ads->ShowRewardedAd(
            [ref = engine::Ref<PopUpManager>(this)] {
              // The ad may end after this manager is gone; the Ref then gives null and no race
              // starts.
              if (PopUpManager* self = ref.Get()) self->StartEventGame();
            },
            {});
      return;
    case PopUpType::EventSceneAfterInter:
      if (AdsManagerService* ads = ServiceContext::AdsManagerService()) {
        ads->ShowInterstitial(InterstitialTriggerType::pop_up);
        // Follows the ad request directly, without waiting for a callback as the rewarded case
        // does.
        StartEventGame();
      }
      return;
    case PopUpType::EventScene:
      StartEventGame();
      return;
  }
}

engine::Task<> PopUpManager::ShowCarLater() {
  co_await engine::WaitForSeconds(PreviewDelay);
  // Looked up again after the wait, since the menu may have gone in the meantime.
  tarn::Linker* linker = Linker();
  if (MenuController* menu = linker != nullptr ? linker->MenuController.Get() : nullptr)
    menu->Preview(PreviewSeconds);
  showCar = {};
}

engine::Task<> PopUpManager::OfferAfterAttribution(int index) {
  // Waits until the grace is over or the verdict has come, whichever is first.
  co_await engine::WaitUntil(
      [] { return !OrganicAdGrace::IsGraceActive() || !OrganicAdGrace::VerdictPending(); });
  _waitForAttribution = {};
  // An organic answer keeps the grace; a pop-up opened meanwhile stays.
  if (OrganicAdGrace::IsGraceActive() || popUpObject) co_return;
  _isAutoShow = true;
  try {
    // Goes through the checks by index again, because a rate-us view or the seven-day pop-up may
    // have opened during the wait. The validators are not asked a second time.
    ShowPopUpByIndex(index, 1);
  } catch (...) {
    _isAutoShow = false;
    throw;
  }
  _isAutoShow = false;
}

void PopUpManager::StartEventGame() {
  DailyQuestModel* model = GameContext::DailyQuestModel();
  // A rewarded ad can finish after its pop-up was hidden; currentData is then empty and nothing
  // starts.
  if (model == nullptr || !currentData) return;
  tarn::QuestManager& quests = model->QuestManager();
  if (!quests.IsHasActiveQuestNow()) return;
  // The main quest is the default. With nested quests the first active one in QuestTypes replaces
  // it: if the second and third are active, the second is taken. If none is active, the main quest
  // stays.
  Quest* quest = quests.GetQuest(currentData->MainQuestType);
  if (currentData->HasNestedQuests)
    for (QuestType type : currentData->QuestTypes)
      if (model->IsQuestActiveNow(type)) {
        quest = quests.GetQuest(type);
        break;
      }
  if (quest == nullptr) return;
  tarn::Linker* linker = Linker();
  SwitchToScene* rooms = linker != nullptr ? linker->SwitchToScene.Get() : nullptr;
  // Without the way into the rooms no attempt is counted.
  if (rooms == nullptr) {
    engine::Debug::LogWarning("[PopUpManager] No event rooms in this menu", this);
    return;
  }
  // The quest is started before the save, so the stored state includes this start, and the room is
  // created only after both.
  quest->StartQuest();
  rooms->SetQuestId(quest->ID());
  quests.SaveQuestState();
  rooms->CreateEventRoom(currentData->PopUp);
}

}  // namespace tarn
