#pragma once

// The main menu's offers: a car to look at with a preview ride, or a seasonal event's
// invitation to its race. When the menu starts it may offer the best allowed entry by
// itself (from the second started run on, never over the rate-us or seven-day pop-up,
// car offers only when the organic grace lets them through); buttons open an entry by
// its kind. At most one pop-up is live; the manager owns it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/json/Fields.h"
#include "game/base/EventPopUp.h"
#include "game/core/boot/ScriptInitialize.h"
#include "game/ui/PopUp.h"

namespace tarn::engine {
class Transform;
}

namespace tarn {

enum class QuestType;  // the seasonal quests' kinds
class Linker;

// One variant of an offer: the template it is made from ("PopUps/<kind>_<n>") and
// that template's authored action, so the manager knows a car offer before making it.
struct PopUpParams {
  std::string PopUp;
  PopUpType Type = PopUpType::ShowCar;
  TARN_FIELDS(PopUp, Type)
};

// The visual variants of one offer.
struct PopUpGroup {
  std::vector<PopUpParams> popUpVariants;
  TARN_FIELDS(popUpVariants)

  // A variant drawn uniformly; null for an empty group.
  const PopUpParams* GetRandomPopUp() const;
  // Null outside 0 up to but not including the count.
  const PopUpParams* GetPopByIndex(int index) const;
  // The first variant whose template's action is `type`; null for none.
  const PopUpParams* GetPopUpByKey(PopUpType type) const;
  bool ContainsPopUp(std::string_view templatePath) const;
};

// One offer entry, as authored.
struct PopUpData {
  int priority = 0;  // higher wins the automatic offer
  EventPopUp PopUp = EventPopUp::None;
  QuestType MainQuestType{};
  std::vector<QuestType> QuestTypes;  // read only with HasNestedQuests
  std::string CarKey;                 // the car a ShowCar click shows
  tarn::PopUpGroup PopUpGroup;
  bool HasNestedQuests = false;
  TARN_FIELDS(priority, PopUp, MainQuestType, QuestTypes, CarKey, PopUpGroup, HasNestedQuests)
};

// The menu's offer list (asset record "PopUps/PopUpSettings").
struct PopUpSettings {
  static constexpr std::string_view DefaultPath = "PopUps/PopUpSettings";
  std::vector<PopUpData> PopUps;
  TARN_FIELDS(PopUps)
};

// Marks a car offer's window; no behaviour of its own.
class ShowCarPopUp : public engine::Component {
 public:
  bool WantsFrameCallbacks() const override { return false; }
};

class PopUpManager : public ScriptInitialize {
 public:
  static constexpr int MinRunsForAutoOffer = 2;
  static constexpr float PreviewDelay = 0.5F;     // s of scaled time from a ShowCar click to the ride
  static constexpr float PreviewSeconds = 15.0F;  // the ride's length
  static constexpr std::string_view SkipAutoOfferLog = "[PopUpManager] Skip automatic offer: ";

  // ---- editor-set ----
  PopUpSettings settings;
  engine::Ref<engine::Transform> _parent;

  // ---- state ----
  std::vector<PopUpData> _popUpList;
  std::optional<PopUpData> currentData;  // the live pop-up's entry
  engine::Ref<engine::GameObject> popUpObject;
  engine::Coroutine showCar;
  bool _isAutoShow = false;

  // The manager of the current main menu; null outside it.
  static PopUpManager* Instance();
  tarn::Linker* Linker() const;

  // The automatic offer, run once when the menu starts.
  void ScriptStart() override;
  // The guarded show of the automatic offer.
  void ShowPopUpByIndex(int index, int variantIndex);
  // The first entry of that kind with a random variant; nothing when there is none.
  void ShowPopUp(EventPopUp kind);
  // The first entry of that kind with the variant at `index`; nothing when either is missing.
  void ShowPopUp(EventPopUp kind, int index);
  void HidePopUp();
  // Kept for offers added at run time, though no screen adds one; tests use it.
  void AddPopUp(const PopUpData& data);
  // Kept, though no screen tells car offers apart; tests use it.
  static bool IsCarSaleOffer(PopUpType type);
  void PopUpClick(PopUpType type);
  void StartEventGame();

  // The live pop-up's component; null while none is live.
  tarn::PopUp* LivePopUp() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void AutoOffer();
  void Show(const PopUpParams& variant, const PopUpData& data);
  engine::Task<> ShowCarLater();
  // A car offer the grace held back while the install's attribution was still unknown is
  // offered again once a paid answer ends the grace.
  engine::Task<> OfferAfterAttribution(int index);

  bool _refusedByGrace = false;
  engine::Coroutine _waitForAttribution;

  engine::Subscription _rateUsShow;
  engine::Subscription _popUpHide;
  engine::Subscription _popUpClick;
};

}  // namespace tarn
