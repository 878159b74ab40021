#pragma once

namespace Platform {

// Answers whether the X display named by the environment can be opened now. The window
// layer aborts the process when it cannot open one, so the program asks first.
bool displayAvailable();

} // namespace Platform
