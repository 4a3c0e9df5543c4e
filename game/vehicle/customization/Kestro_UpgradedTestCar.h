#pragma once

namespace tarn {

// The template path of a car for test scenes that carries every upgrade of the
// component set: the customisation applier, the five managers, the engine, brake and
// handling levels, a paint on the body, two sirens and two painted spoilers.
inline constexpr const char* kUpgradedTestCarTemplate = "Vehicle/Test/UpgradedCar";
void RegisterUpgradedTestCarTemplate();

}  // namespace tarn
