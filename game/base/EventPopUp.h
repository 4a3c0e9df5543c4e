#pragma once

namespace tarn {

// The kind of a main-menu offer or event pop-up; also the key of its event room.
enum class EventPopUp { None = 0, CLS = 1, E36 = 2, Porsche911 = 3, Lexus = 4, PoliceCar = 5 };

}  // namespace tarn
