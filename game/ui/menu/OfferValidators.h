#pragma once

// Whether each kind of main-menu offer may propose itself when the menu starts: event
// invitations while their quest is running and not won and their play button was not
// pressed yet; the CLS offer while its switch is on. Quest rewards turn the two
// switches: while BananValidator's is off the CLS offer does not propose itself; once
// the winter play button was pressed, the Porsche911 offer proposes itself exactly
// when its switch is on. Both switches belong to the current application.

#include <memory>
#include <vector>

#include "engine/core/Application.h"
#include "game/base/EventPopUp.h"

namespace tarn {

class PopUpShowValidator {
 public:
  explicit PopUpShowValidator(tarn::EventPopUp kind) : _eventPopup(kind) {}
  virtual ~PopUpShowValidator() = default;
  PopUpShowValidator(const PopUpShowValidator&) = delete;
  PopUpShowValidator& operator=(const PopUpShowValidator&) = delete;

  virtual bool CanBeShown() const = 0;
  tarn::EventPopUp EventPopup() const { return _eventPopup; }

 private:
  tarn::EventPopUp _eventPopup;
};

class NoneValidator final : public PopUpShowValidator {
 public:
  NoneValidator() : PopUpShowValidator(EventPopUp::None) {}
  bool CanBeShown() const override { return true; }
};

class BananValidator final : public PopUpShowValidator {
 public:
  BananValidator() : PopUpShowValidator(EventPopUp::CLS) {}
  static bool& CAN_BE_SHOWN() { return engine::Statics<Flag>().value; }
  bool CanBeShown() const override { return CAN_BE_SHOWN(); }

 private:
  struct Flag {
    bool value = true;
  };
};

class HalloweenValidator final : public PopUpShowValidator {
 public:
  HalloweenValidator() : PopUpShowValidator(EventPopUp::E36) {}
  bool CanBeShown() const override;
};

class Porsche911Validator final : public PopUpShowValidator {
 public:
  Porsche911Validator() : PopUpShowValidator(EventPopUp::Porsche911) {}
  static bool& CAN_BE_SHOWN() { return engine::Statics<Flag>().value; }
  bool CanBeShown() const override;

 private:
  struct Flag {
    bool value = false;
  };
};

class PopUpSakuraSpiritValidator final : public PopUpShowValidator {
 public:
  PopUpSakuraSpiritValidator() : PopUpShowValidator(EventPopUp::Lexus) {}
  bool CanBeShown() const override;
};

class PoliceCarValidator final : public PopUpShowValidator {
 public:
  PoliceCarValidator() : PopUpShowValidator(EventPopUp::PoliceCar) {}
  bool CanBeShown() const override { return false; }
};

// The fixed table, one validator per kind, built on first use in this application.
class PopupValidators {
 public:
  PopupValidators() = delete;
  static const std::vector<std::unique_ptr<PopUpShowValidator>>& PopUpShowValidators();
  // The first validator for `kind`; null when none answers for it.
  static const PopUpShowValidator* Get(EventPopUp kind);
};

}  // namespace tarn
