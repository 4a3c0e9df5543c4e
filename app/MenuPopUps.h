#pragma once

// The panels that open by themselves over the main menu (the seven-day reward, the
// rate-us prompt, the menu's automatic offer), each with the button that closes it. A run that passes the
// menu closes such a panel before it presses on, as a player would, unless its next press is one of that
// panel's own buttons.

#include <optional>
#include <string>

namespace tarn::engine {
class GameObject;
}

namespace tarn::app {

inline constexpr const char* SevenDayClose = "closeButton";
inline constexpr const char* RateUsClose = "CloseButton";
inline constexpr const char* OfferClose = "PopUpClose";
// The hub's button that opens the seven-day panel by hand; it shows for that reward's car.
inline constexpr const char* SevenDayOpen = "comingSoonButton";

// The close of a panel up by itself and taking taps, unless `nextControl` is on it.
std::optional<std::string> SelfOpenedPopUpClose(const engine::GameObject* nextControl);
// `control` is on a panel that is up by itself.
bool IsPopUpControl(const engine::GameObject* control);
// A panel is on its way by itself (the seven-day panel waits for the cloud's first answer).
bool PopUpOnItsWay();
// The seven-day reward's car, as the strip names it ("Car_KEY"); empty without one.
std::string SevenDayCarKey();

}  // namespace tarn::app
