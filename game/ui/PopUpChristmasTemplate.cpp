#include "game/ui/PopUpTemplates.h"

namespace tarn {

// pending: the seasonal steps pop-up, whose view and controller fill this window
void BuildChristmasPopUpContent(const PopUpTemplateParts& parts) {}

}  // namespace tarn
