/*
 * Adds the Christmas content to a pop-up template, or does nothing if the root, window or action
 * button is missing.
 */
#include "engine/core/GameObject.h"
#include "game/ui/PopUpChristmasView.h"
#include "game/ui/PopUpTemplates.h"

namespace tarn {

void BuildChristmasPopUpContent(const PopUpTemplateParts& parts) {
  if (parts.root == nullptr || parts.window == nullptr || parts.action == nullptr) return;
  PopUpChristmasView::AddTo(*parts.root, *parts.window, *parts.action);
}

}  // namespace tarn
