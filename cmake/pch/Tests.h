// Precompiled for the test programs and their shared helpers: everything the other
// targets get, and GoogleTest with GoogleMock, which every test file includes.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Engine.h"
