#include "selfcheck/SelfCheck.h"

#include <exception>
#include <memory>

#include "platform/DebugOutput.h"
#include "selfcheck/InstructionChecks.h"
#include "selfcheck/SelfCheckMachine.h"

namespace {

bool passes(const InstructionCheck& check, SelfCheckMachine& checkMachine)
{
    // A machine that rejects a checked instruction has failed that check; start-up goes on.
    try {
        return check.passes(checkMachine);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

void runSelfCheck()
{
    runSelfCheck(Platform::debugOutput);
}

void runSelfCheck(const std::function<void(const char*)>& output)
{
    // The machine and its state copies are large; keep them off the stack.
    const auto checkMachine = std::make_unique<SelfCheckMachine>();
    runSelfCheck(*checkMachine, output);
}

void runSelfCheck(SelfCheckMachine& checkMachine, const std::function<void(const char*)>& output)
{
    output("\n");
    for (std::size_t k = 0; k < instructionCheckCount; ++k) {
        output(instructionChecks[k].label);
        output(passes(instructionChecks[k], checkMachine) ? "passed" : "failed");
        // The SuperChip header starts with its own line break, which ends this line.
        if (k + 1 == superChipCheckBegin) {
            output("\n#################\nSuperChip tests\n");
            output("\n");
        } else {
            output("\n");
        }
    }
    output("\n");
}
