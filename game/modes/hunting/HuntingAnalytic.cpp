// The hunting duel's analytics object (declared with the analytics' enumerations).

#include "game/base/AnalyticsEnums.h"
#include "game/core/services/ServiceContext.h"
#include "game/modes/hunting/HuntingProgressModel.h"
#include "game/player/cars/CarSelectedHandlerService.h"
#include "game/remote/analytics/FirebaseAnalytic.h"

namespace tarn {

// Reads the selected car once, so later reports name the car chosen at construction, or an empty
// key without one. A null model leaves the object silent.
HuntingAnalytic::HuntingAnalytic(HuntingProgressModel* model, TraceName traceName)
    : _traceName(traceName), _huntingProgressModel(model) {
  if (const CarSelectedHandlerService* cars = ServiceContext::CarSelectedHandlerService())
    _car = cars->SelectedCarKey().value_or("");
  if (model == nullptr) return;
  _start = model->OnHuntStart.Subscribe([this] {
    FirebaseAnalytic::HuntingStart(_car, _traceName, static_cast<int>(_huntingProgressModel->Difficulty()));
  });
  // The model raises its exit event before it stores a new level, so the finish is reported with
  // the difficulty just played.
  _exit = model->OnExit.Subscribe([this](HuntingFinishVariant variant) {
    FirebaseAnalytic::HuntingFinish(_car, _traceName, static_cast<int>(_huntingProgressModel->Difficulty()),
                                    variant);
  });
}

HuntingAnalytic::~HuntingAnalytic() { Release(); }

// Runs from HuntingManager::OnDestroy and again from the destructor; both callbacks capture this
// and must not outlive it.
void HuntingAnalytic::Release() {
  _start.Reset();
  _exit.Reset();
}

}  // namespace tarn
