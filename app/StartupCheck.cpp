#include "app/StartupCheck.h"

#include <cstring>

std::string selfCheckReport(const SelfCheckRun& check, bool verbose)
{
    std::string text;
    bool failed = false;
    check([&](const char* piece) {
        text += piece;
        // Each verdict comes as a piece of its own.
        failed = failed || std::strcmp(piece, "failed") == 0;
    });
    return failed || verbose ? text : "";
}
