/*
 * Marks each component's object in Awake to survive scene loads.
 */
#include "game/core/data/DontDestroyElement.h"

namespace tarn {

void DontDestroyElement::Awake() { engine::DontDestroyOnLoad(gameObject()); }

void Preload::Awake() { engine::DontDestroyOnLoad(gameObject()); }

}  // namespace tarn
