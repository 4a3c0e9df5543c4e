/*
 * Finds the scene's assistant content and serves its dialogs by type. Awake copies the authored
 * list into a map; lookups and removals then work on that map alone and leave the list as it was.
 */
#include "game/ui/assistant/AssistentData.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/text/Format.h"

namespace tarn {

namespace {
struct AssistentDataCache {
  engine::Ref<AssistentData> instance;
};
}  // namespace

AssistentData* AssistentData::Instance() {
  engine::Ref<AssistentData>& cached = engine::Statics<AssistentDataCache>().instance;
  // An empty result is cached too but tests false, so the next call searches again.
  if (!cached) cached = engine::FindObjectOfType<AssistentData>();
  return cached.Get();
}

void AssistentData::Awake() {
  for (const DialogsData& entry : dialogs) {
    // emplace leaves an existing entry alone: of two HuntTutorial entries the first stays and the
    // second is only logged.
    if (!dialogsRuntime.emplace(entry.assistentType, entry._dialog).second)
      engine::Debug::Log(engine::FormatString("AssistentData - has duplication for type {0}",
                                              ToString(entry.assistentType)));
  }
}

std::shared_ptr<const DialogData> AssistentData::GetAssistentDialog(AssistentType type) const {
  auto it = dialogsRuntime.find(type);
  return it != dialogsRuntime.end() ? it->second : nullptr;
}

void AssistentData::RemoveDialogs(const std::vector<AssistentType>& keep) {
  for (auto it = dialogsRuntime.begin(); it != dialogsRuntime.end();) {
    if (std::find(keep.begin(), keep.end(), it->first) != keep.end()) {
      ++it;
      continue;
    }
    engine::Debug::Log(engine::FormatString("RemoveDialogs {0}", ToString(it->first)));
    // erase returns the following entry, so the loop must not advance again.
    it = dialogsRuntime.erase(it);
  }
}

}  // namespace tarn
