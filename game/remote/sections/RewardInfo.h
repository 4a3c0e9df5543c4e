#pragma once

// The rewards feature owns the record; remote sections only refer to it.
#include "game/player/rewards/RewardInfo.h"
