/*
 * Builds the hidden menu's cheat and test rows and its time panel. Each block adds its controls
 * once and leaves the work to click actions, which look up most game services at click time and
 * report a missing one by throwing into Logged. Labels that show live values have a refresh
 * function, run at build time and after a click. An ActivationHandler on the object lets a block
 * refresh or restart when it is enabled again. Click actions hold texts through engine references
 * and check them before use, since a text may be gone by then.
 */
#include "game/devtools/blocks/CustomStaticExtensions.h"

#include <array>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Task.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceLocator.h"
#include "game/core/services/TimeService.h"
#include "game/devtools/kit/CanvasConstructor.h"
#include "game/devtools/overlays/TestHelper_Ormi.h"
#include "game/modes/CareerManagerService.h"
#include "game/player/ConstValue.h"
#include "game/player/PlayerData.h"
#include "game/player/cars/CarData.h"
#include "game/player/cars/CarDataChecker.h"
#include "game/player/cars/CarsOpenController.h"
#include "game/player/energy/EnergyService.h"
#include "game/player/rewards/CurrencyService.h"

namespace tarn {

namespace {

using engine::ui::RectTransform;

constexpr int kMoneyAmount = 5000000;
constexpr int kPuzzleAmount = 5;
constexpr int kFuelAmount = 1;
// The name ties start and stop together: StopCoroutine finds the loop only under the name it was
// started with.
constexpr std::string_view kTimeRefresh = "TimeRefresh";

// A click action's error is logged; what it did before the error stays done.
std::function<void()> Logged(std::function<void()> action) {
  return [action = std::move(action)] {
    try {
      // Errors not derived from std::exception pass through to the caller.
      action();
    } catch (const std::exception& e) {
      engine::Debug::LogException(e);
    }
  };
}

// Callers wrap the result in a reference and check it before each use, so a button without a text
// simply shows no label.
engine::ui::Text* Caption(engine::ui::Button* button) {
  return button->gameObject()->GetComponentInChildren<engine::ui::Text>();
}

std::string_view WeekdayName(engine::DayOfWeek day) {
  static constexpr std::array<std::string_view, 7> kNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                          "Thursday", "Friday", "Saturday"};
  // The table starts with Sunday at 0, so 3 gives Wednesday. at() throws for a value outside 0 to
  // 6 instead of reading past the array.
  return kNames.at(static_cast<std::size_t>(day));
}

// Never ends by itself and keeps a raw pointer, so it must not outlive the text; it is started on
// that text and stopped by name. Waiting in real time keeps the clock running while the game's
// time scale is 0.
engine::Task<> RefreshTime(engine::ui::Text* text) {
  while (true) {
    text->SetText(CustomStaticExtensions::TimeText());
    co_await engine::WaitForSecondsRealtime(1.0F);
  }
}

void StartTimeRefresh(engine::ui::Text* text) {
  // A text in a closed window is skipped here; the panel's OnEnabled handler calls again when the
  // window opens.
  if (text == nullptr || !text->gameObject()->activeInHierarchy()) return;
  // Stopping first keeps a single loop per text, even when the panel starts it at build time and
  // again on enabling.
  engine::StopCoroutine(*text, kTimeRefresh);
  engine::StartCoroutine(*text, std::string(kTimeRefresh), RefreshTime(text));
}

}  // namespace

CustomStaticExtensions::ActivationHandler* CustomStaticExtensions::GetActivationHandler(
    engine::GameObject* target) {
  // Reusing the handler lets several blocks on one object share its two events.
  if (auto* handler = target->GetComponent<ActivationHandler>()) return handler;
  return target->AddComponent<ActivationHandler>();
}

std::string CustomStaticExtensions::TimeText() {
  const engine::DateTime now = TimeService::Now();
  // The longest weekday gives "Current time: 23:59:59 Wednesday, 31.12.2025", 44 characters, which
  // leaves ample room. snprintf would cut a longer text and still end it with a null.
  std::array<char, 96> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "Current time: %02d:%02d:%02d %s, %02d.%02d.%04d", now.Hour(),
                now.Minute(), now.Second(), std::string(WeekdayName(now.DayOfWeek())).c_str(), now.Day(),
                now.Month(), now.Year());
  return buffer.data();
}

void CustomStaticExtensions::UnlockAllCars(RectTransform* row) {
  CanvasConstructor::AddButton(row, "Unlock All Cars", Logged([] {
                                 CarDataChecker* checker = CarDataChecker::instance();
                                 // Checked on click rather than at build time, so the button can
                                 // be made before the catalogue exists.
                                 if (checker == nullptr || !checker->AllCars)
                                   throw std::runtime_error("UnlockAllCars: no car catalogue");
                                 for (const auto& car : checker->AllCars->AllCars()) {
                                   // Looked up for each car, so a missing controller throws at the
                                   // first one, before any car is added. With an empty catalogue
                                   // the click does nothing and logs nothing.
                                   CarsOpenController* cars = CarsOpenController::Instance();
                                   if (cars == nullptr)
                                     throw std::runtime_error("UnlockAllCars: no owned-car controller");
                                   cars->AddCar(car->Info().CarRootKey());
                                 }
                               }));
}

void CustomStaticExtensions::UpCareerStage(RectTransform* row) {
  auto* service = ServiceLocator::Get<CareerManagerService>();
  // Taken once at build time and shared with the actions below, so the row keeps this model alive
  // and goes on working with it. Without a model the label stays empty and a click logs an error.
  std::shared_ptr<CareerProgressModel> model = service != nullptr ? service->ProgressModel : nullptr;
  engine::ui::Button* button = CanvasConstructor::AddButton(row, "");
  engine::ui::Text* label = Caption(button);
  auto refresh = [model, label = engine::Ref<engine::ui::Text>(label)] {
    engine::ui::Text* text = label.Get();
    if (text == nullptr || !model) return;
    text->SetText("Career Stage++\nCurrent " + std::to_string(model->CurrentLevel()) + "-" +
                  std::to_string(model->CurrentStage()));
  };
  refresh();
  button->onClick.AddListener(Logged([model, refresh] {
    if (!model) throw std::runtime_error("UpCareerStage: no career progress");
    model->CompleteStage();
    refresh();
  }));
  // The career can move on while the menu is closed, so the label is read again whenever the
  // button is enabled.
  GetActivationHandler(button->gameObject())->OnEnabled.Add(refresh);
}

void CustomStaticExtensions::AddMoney(RectTransform* row) {
  CanvasConstructor::AddButton(row, "Money " + std::to_string(kMoneyAmount),
                               Logged([] { PlayerData::AddMoney(kMoneyAmount); }));
}

void CustomStaticExtensions::AddChaseStars(RectTransform* row) {
  // Shared by pointer because the click action and the refresh function hold separate copies of
  // their captures, and both must see the same number. With 4 stars stored, the first click writes
  // 5 and the label shows 5 before the slash.
  auto count = std::make_shared<int>(engine::PlayerPrefs::GetInt(ConstValue::_startsKey, 0));
  engine::ui::Button* button = CanvasConstructor::AddButton(row, "");
  engine::ui::Text* label = Caption(button);
  auto refresh = [count, label = engine::Ref<engine::ui::Text>(label)] {
    if (engine::ui::Text* text = label.Get())
      text->SetText("Chase Stars\n" + std::to_string(*count) + "/" +
                    std::to_string(AdditionalParamsService::NeedStarsToComplete()));
  };
  refresh();
  button->onClick.AddListener(Logged([count, refresh] {
    ++*count;
    // Straight into the store: a developer's stars are not marked for the cloud sync.
    engine::PlayerPrefs::SetInt(ConstValue::_startsKey, *count);
    refresh();
  }));
}

void CustomStaticExtensions::AddPuzzles(RectTransform* row) {
  CanvasConstructor::AddButton(
      row, "Add " + std::to_string(kPuzzleAmount) + " Puzzles", Logged([] {
        auto* currencies = ServiceLocator::Get<CurrencyService>();
        if (currencies == nullptr) throw std::runtime_error("AddPuzzles: no currency service");
        currencies->AddCurrency(CurrencyType::Puzzle, kPuzzleAmount);
        // Passes on the service's total after the addition, not the added amount, so the second
        // holder takes over the same number instead of keeping its own sum.
        AdditionalParamsService::SetPuzzle(currencies->GetCurrencyAmount(CurrencyType::Puzzle));
      }));
}

void CustomStaticExtensions::AddFuel(RectTransform* row) {
  CanvasConstructor::AddButton(row, "Add " + std::to_string(kFuelAmount) + " Fuel", Logged([] {
                                 auto* energy = ServiceLocator::Get<EnergyService>();
                                 if (energy == nullptr)
                                   throw std::runtime_error("AddFuel: no energy service");
                                 energy->RestoreEnergy(kFuelAmount);
                               }));
}

void CustomStaticExtensions::SpendFuel(RectTransform* row) {
  CanvasConstructor::AddButton(row, "Spend " + std::to_string(kFuelAmount) + " Fuel", Logged([] {
                                 auto* energy = ServiceLocator::Get<EnergyService>();
                                 if (energy == nullptr)
                                   throw std::runtime_error("SpendFuel: no energy service");
                                 // The result is ignored, so a refused spend shows nothing here.
                                 energy->TryUseEnergy(kFuelAmount, ModeType::None, ShownedType::MainMenu);
                               }));
}

// Stacks the panel under the content built so far: it hangs from the top edge at minus the given
// height. For a height of 300 the panel starts at -300, its two text lines take 25 each, the
// button row begins 50 below the panel's top, and 400 is returned for whatever follows.
float CustomStaticExtensions::RegisterTimeServiceBlock(RectTransform* content, float height) {
  ActivationHandler* handler = GetActivationHandler(content->gameObject());
  CanvasConstructor::Created panel = CanvasConstructor::AddObject(
      "TimeService", content, {0.0F, 1.0F}, {1.0F, 1.0F}, {0.0F, -height}, {0.0F, 0.0F}, {0.5F, 1.0F});
  CanvasConstructor::AddText("- - - Time Service - - -", panel.rect, HEIGHT_LABEL, 0.0F);
  engine::ui::Text* time = CanvasConstructor::AddText("Current Time", panel.rect, HEIGHT_LABEL, HEIGHT_LABEL);
  RectTransform* list = CanvasConstructor::AddVertical(panel.rect);
  list->SetPivot({0.5F, 1.0F});
  list->SetAnchorMin({0.0F, 1.0F});
  list->SetAnchorMax({1.0F, 1.0F});
  list->SetAnchoredPosition({0.0F, -2.0F * HEIGHT_LABEL});
  RectTransform* row = CanvasConstructor::AddHorizontal(list);
  row->SetSizeDelta({0.0F, HEIGHT_ROW});
  const engine::Ref<engine::ui::Text> timeRef(time);
  // The helper captures locals by reference, which is fine because it is called only during this
  // build. The click action outlives the build, so it copies the function pointer and the text
  // reference. Lambdas passed as the shift must capture nothing, or they wouldn't convert to a
  // plain function pointer.
  auto button = [&](const char* label, void (*shift)()) {
    CanvasConstructor::AddButton(row, label, Logged([shift, timeRef] {
                                   shift();
                                   if (engine::ui::Text* text = timeRef.Get()) text->SetText(TimeText());
                                 }));
  };
  // The time service's shifts are empty, so these only refresh the text.
  button("Reset", &TimeService::ResetAll);
  button("- 1d", &TimeService::PreviousDay);
  button("+ 1d", &TimeService::NextDay);
  button("- 1h", &TimeService::PreviousHour);
  button("+ 1h", &TimeService::NextHour);
  button("- 1m", [] { TimeService::AddMinutes(-1); });
  button("+ 1m", [] { TimeService::AddMinutes(1); });
  list->SetSizeDelta({0.0F, HEIGHT_ROW});
  // Two rows of 50 equal the two 25 lines plus the 50 button row, and match the amount added to
  // the returned height.
  panel.rect->SetSizeDelta({0.0F, 2.0F * HEIGHT_ROW});
  // Covers a panel built while already visible, where no further enable event may come.
  StartTimeRefresh(time);
  handler->OnEnabled.Add([timeRef] { StartTimeRefresh(timeRef.Get()); });
  // Ends the loop when the window closes, so no text is rebuilt each second out of sight.
  handler->OnDisabled.Add([timeRef] {
    if (engine::ui::Text* text = timeRef.Get()) engine::StopCoroutine(*text, kTimeRefresh);
  });
  return height + 2.0F * HEIGHT_ROW;
}

void DefaultStaticExtensions::TestHelper_Proto(RectTransform* row) {
  CanvasConstructor::AddToggle(
      row, "Test Helper (Proto)", TestHelper_Ormi::IsActive(),
      [](CanvasConstructor::ChangeToggle&, bool on) { TestHelper_Ormi::SetActive(on); });
}

void DefaultStaticExtensions::ClearPreferenceStore(RectTransform* row) {
  CanvasConstructor::AddButton(row, std::string(ClearLabel),
                               Logged([] { engine::PlayerPrefs::DeleteAll(); }));
}

}  // namespace tarn
