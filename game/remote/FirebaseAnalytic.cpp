#include "game/remote/FirebaseAnalytic.h"

namespace tarn {

// The event catalogue and its gate arrive with analytics; the start-up already calls
// these at the right moment.
void FirebaseAnalytic::FirstOpen() {}
void FirebaseAnalytic::NewUser() {}

}  // namespace tarn
