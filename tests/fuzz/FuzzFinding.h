#pragma once

#include <stdexcept>

// An invariant a fuzz target found broken. It is thrown, not caught: under libFuzzer it
// ends the run as a crash with this message, in the regression test it fails the test.
class FuzzFinding : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Throws a FuzzFinding with `what` unless `holds`.
inline void expect(bool holds, const char* what)
{
    if (!holds)
        throw FuzzFinding(what);
}
