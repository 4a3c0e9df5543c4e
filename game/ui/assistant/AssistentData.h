#pragma once

// The scene's authored assistant content: the portraits, the timing, the panel's
// layouts and the dialogs by tutorial. A type met twice keeps its first dialog.

#include <map>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "game/ui/assistant/AssistentRecords.h"

namespace tarn {

class AssistentData : public engine::Component {
 public:
  std::shared_ptr<const tarn::AssistentPersonageData> assistentPersonageData;
  std::shared_ptr<const AssistentGlobalSettings> data;
  std::shared_ptr<const tarn::PositionsData> positionsData;
  std::vector<DialogsData> dialogs;
  std::map<AssistentType, std::shared_ptr<const DialogData>> dialogsRuntime;

  // The cached component; when none is cached, the first one among the loaded objects.
  static AssistentData* Instance();

  // None when there is no dialog of that type.
  std::shared_ptr<const DialogData> GetAssistentDialog(AssistentType type) const;
  // Keeps only the dialogs whose type is in `keep`.
  void RemoveDialogs(const std::vector<AssistentType>& keep);
  bool IsNeedToDeactiveAssistent() const { return dialogsRuntime.empty(); }

  const std::shared_ptr<const tarn::AssistentPersonageData>& AssistentPersonageData() const {
    return assistentPersonageData;
  }
  const std::shared_ptr<const AssistentGlobalSettings>& Data() const { return data; }
  const std::shared_ptr<const tarn::PositionsData>& PositionsData() const { return positionsData; }

  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
