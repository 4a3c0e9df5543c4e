#pragma once

// The main menu's seasonal props: a prop per won quest, shown while that quest's dates
// last, and per-quest sets shown for as long as the quest's dates last, which may hide
// ordinary scene objects that the season replaces. Created once per visit of the menu;
// nothing removes them.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/json/Fields.h"

namespace tarn {

class Quest;

struct PropData {
  int QuestID = 0;
  std::string TemplatePath;  // resource path of the prop's template
  TARN_FIELDS(QuestID, TemplatePath)
};

// The props that a won quest brings ("Data/QuestDependPropsData").
struct QuestDependPropsData {
  static constexpr const char* ResourcePath = "Data/QuestDependPropsData";
  std::vector<PropData> Data;
  TARN_FIELDS(Data)
};

class PropsManager : public engine::Component {
 public:
  // A set shown while its quest is within its dates, won or not.
  struct EventPropsData {
    int QuestID = 0;
    std::vector<std::string> LoadProps;  // resource paths of templates
    std::vector<engine::Ref<engine::GameObject>> HideProps;
  };

  std::shared_ptr<QuestDependPropsData> _sourceData;
  std::vector<EventPropsData> _deffaultPropsData;

  // Creates the props of the quests in their date range.
  virtual void SpawnProps();
  // The same with asynchronous loads, but only the first set in its dates.
  // Kept, though no start-up loads its props in the background; only tests start it.
  engine::Task<> AsyncSpawnProps();

  bool WantsFrameCallbacks() const override { return false; }

 private:
  // The quest of an entry while today lies in its dates; a missing quest is logged.
  static const Quest* QuestInRange(int questId);
  static bool IsWon(const Quest& quest);
};

}  // namespace tarn
