#pragma once

#include <functional>
#include <string>

// What the start-up self-check tells the user: nothing while every check passes, so that the
// start prints only what the user needs; every verdict when one failed, or when asked.

// A run of the checks, handing each piece of its text to the output it is given (runSelfCheck).
using SelfCheckRun = std::function<void(const std::function<void(const char*)>& output)>;

// The text of `check`'s run for standard error: all of it when a verdict is "failed" or with
// `verbose`, else "".
std::string selfCheckReport(const SelfCheckRun& check, bool verbose);
