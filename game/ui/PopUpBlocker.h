#pragma once

namespace tarn::engine::ui {
class Button;
class RectTransform;
}  // namespace tarn::engine::ui

namespace tarn {

// Makes a pop-up's shade (the "Blocker" behind its window) a click-catcher with a canvas
// of its own: a tap on it, or back with a controller, presses the pop-up's `close`.
engine::ui::Button* MakePopUpBlocker(engine::ui::RectTransform* shade, engine::ui::Button* close);

}  // namespace tarn
