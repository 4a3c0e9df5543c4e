#include "game/ui/PopUp.h"

#include "engine/core/GameObject.h"

namespace tarn {

void PopUp::ShowPopUp() {
  gameObject()->SetActive(true);
  OnShow.Invoke();
}

}  // namespace tarn
