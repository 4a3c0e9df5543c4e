#include "game/ui/assistant/AssistentDialogManager.h"

#include "engine/core/Debug.h"

namespace tarn {

void AssistentDialogManager::SetDialogInQueue(std::shared_ptr<const DialogData> dialog) {
  if (dialog == nullptr) return;
  dialogDatas.push_back(std::move(dialog));
  if (_data == nullptr) StartNextDialog();
}

// Starting the first dialog and moving on to the next one do the same.
void AssistentDialogManager::StartNextDialog() { TakeFromQueue(); }
void AssistentDialogManager::NextDialogFromQueue() { TakeFromQueue(); }

void AssistentDialogManager::TakeFromQueue() {
  if (dialogDatas.empty()) {
    _data = nullptr;
    dialogTexts.clear();
    _isCommplete = true;
    OnRequestHide.Invoke();
    return;
  }
  _data = std::move(dialogDatas.front());
  dialogDatas.pop_front();
  dialogTexts = _data->dialogTexts;
  _currentPhraseIndex = 0;
  ShowCurrentPhrase();
}

void AssistentDialogManager::ShowCurrentPhrase() {
  if (_data == nullptr) return;
  if (_currentPhraseIndex < 0 || static_cast<std::size_t>(_currentPhraseIndex) >= dialogTexts.size()) {
    // A dialog authored without phrases has nothing to show: go on to the next one.
    engine::Debug::LogWarning("[Assistent] A dialog without phrases is skipped");
    NextDialogFromQueue();
    return;
  }
  // A copy: a handler may reset the manager while the phrase is on its way.
  const DialogText phrase = dialogTexts[static_cast<std::size_t>(_currentPhraseIndex)];
  OnRequestShow.Invoke(phrase, _data->MustToStopTime);
}

void AssistentDialogManager::GoToNextStep() {
  if (_data == nullptr) return;
  ++_currentPhraseIndex;
  if (static_cast<std::size_t>(_currentPhraseIndex) < dialogTexts.size()) {
    ShowCurrentPhrase();
  } else {
    NextDialogFromQueue();
  }
}

void AssistentDialogManager::Reset() {
  _data = nullptr;
  dialogTexts.clear();
  _isCommplete = false;
  _currentPhraseIndex = 0;
  dialogDatas.clear();
}

}  // namespace tarn
