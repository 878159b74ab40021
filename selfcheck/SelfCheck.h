#pragma once

#include <functional>

class SelfCheckMachine;

// The instruction checks run at start-up on a scratch machine of their own.
// Each verdict ("passed" or "failed") goes out as separate text pieces; the
// verdicts change nothing else.

// Runs the checks and writes every piece to the platform's debug output channel.
void runSelfCheck();

// Runs the checks and hands every piece, in order, to `output`.
void runSelfCheck(const std::function<void(const char*)>& output);

// The same on a given scratch machine (a test can hand it one that misbehaves).
void runSelfCheck(SelfCheckMachine& checkMachine, const std::function<void(const char*)>& output);
