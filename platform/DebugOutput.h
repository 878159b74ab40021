#pragma once

namespace Platform {

// The debug output channel: writes `text` to standard error exactly as given,
// unbuffered. Never blocks start-up: a closed or full stream loses the text.
void debugOutput(const char* text);

} // namespace Platform
