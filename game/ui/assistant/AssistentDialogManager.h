#pragma once

// The assistant's dialog queue: the current dialog and its phrase, the dialogs waiting
// after it, and the requests to show a phrase or hide the panel. Idle -> showing a
// phrase -> (next step) ... -> after the last phrase of the last dialog, complete.

#include <deque>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "game/ui/assistant/AssistentRecords.h"

namespace tarn {

class AssistentDialogManager {
 public:
  engine::Event<const DialogText&, bool> OnRequestShow;  // the phrase, whether time stops
  engine::Event<> OnRequestHide;

  // Queues the dialog; starts it when none is current.
  void SetDialogInQueue(std::shared_ptr<const DialogData> dialog);
  void StartNextDialog();
  void ShowCurrentPhrase();
  // The next phrase, else the next queued dialog, else complete.
  void GoToNextStep();
  void NextDialogFromQueue();
  // Idle: no dialog, no phrases, not complete, an empty queue.
  void Reset();

  const std::shared_ptr<const DialogData>& CurrentData() const { return _data; }
  const std::vector<DialogText>& DialogTexts() const { return dialogTexts; }
  bool IsCommplete() const { return _isCommplete; }
  int CurrentPhraseIndex() const { return _currentPhraseIndex; }
  std::size_t QueuedCount() const { return dialogDatas.size(); }

  ShowPositionType showPositionType = ShowPositionType::LeftBottom;  // read by nothing

 private:
  // Makes the queue's first dialog current at its first phrase, or completes.
  void TakeFromQueue();

  std::shared_ptr<const DialogData> _data;
  std::vector<DialogText> dialogTexts;
  std::deque<std::shared_ptr<const DialogData>> dialogDatas;
  bool _isCommplete = false;
  int _currentPhraseIndex = 0;
};

}  // namespace tarn
