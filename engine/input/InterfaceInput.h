#pragma once

namespace tarn::engine {

class Application;

// Lets the interface's event system take its input from Input: the mouse (pointer
// -1, left button) and every touch (pointer = finger id) as pointers, the arrow keys
// as navigation moves, and the "Submit" and "Cancel" buttons. Until this is called
// an application's interface receives no pointer or navigation input.
void FeedInterfaceFromInput(Application& app);

}  // namespace tarn::engine
