#pragma once

#include "game/remote/sections/TypedPayload.h"

namespace tarn {

// The reward kinds.
enum class RewardType { None = 0, Currency = 1, Car = 2, CarTuning = 3, Fuel = 4 };

// A reward as data: its kind and the kind's fields as JSON. The typed reward objects
// and their acceptors belong to the rewards feature.
struct RewardInfo : TypedPayload<RewardType> {};

}  // namespace tarn
