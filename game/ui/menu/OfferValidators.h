#pragma once

// The switches of the main menu's car offers that quest rewards turn: while
// BananValidator's is off the CLS offer does not propose itself; once the winter play
// button was pressed, the Porsche911 offer proposes itself exactly when its switch is
// on. Both belong to the current application.
// pending: the main menu's offer pop-ups, which read these switches

#include "engine/core/Application.h"

namespace tarn {

class BananValidator {
 public:
  BananValidator() = delete;
  static bool& CAN_BE_SHOWN() { return engine::Statics<Flag>().value; }

 private:
  struct Flag {
    bool value = true;
  };
};

class Porsche911Validator {
 public:
  Porsche911Validator() = delete;
  static bool& CAN_BE_SHOWN() { return engine::Statics<Flag>().value; }

 private:
  struct Flag {
    bool value = false;
  };
};

}  // namespace tarn
