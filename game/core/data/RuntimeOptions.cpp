/*
 * Hands out the current application's run options as one shared, modifiable object.
 */
#include "game/core/data/RuntimeOptions.h"

#include "engine/core/Application.h"

namespace tarn {

RuntimeOptions& RuntimeOptions::Current() { return engine::Statics<RuntimeOptions>(); }

}  // namespace tarn
