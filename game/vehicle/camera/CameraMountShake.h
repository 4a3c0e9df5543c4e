#pragma once

namespace tarn::engine {
class Component;
}

namespace tarn {

class Kestro_CarController;

// A camera mount's own body has its interpolation off for one physics step and then
// on again, so a view put on the mount does not start with a lag. Nothing while the
// car (or, without one, the mount's root) is inactive or the mount has no body.
void FixCameraMountShake(engine::Component& mount, Kestro_CarController* car);

}  // namespace tarn
