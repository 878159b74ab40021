/*
 * Runs the self-check through its sink, its standard error output and a supplied machine, and
 * compares the text it writes with one expected report. collectPieces() records each piece the
 * sink receives and joined() turns the pieces back into the whole text. The failing case derives
 * its expectation from the same report, so a change to the checks or their order has to be made in
 * allPassed and in the piece counts.
 */
#include "selfcheck/SelfCheck.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "selfcheck/SelfCheckMachine.h"

namespace {

// The adjacent literals form one string: 21 checks, a header, then 8 more. The 21st line has no
// line break of its own because the header begins with one.
const char* const allPassed =
    "\n"
    "testClearDisplay(): passed\n"
    "testJump_NNN(): passed\n"
    "testCall_NNN(): passed\n"
    "testSkipNextIf_Vx_Equal_KK(): passed\n"
    "testSkipNextIf_Vx_NotEqual_KK(): passed\n"
    "testSkipNextIf_Vx_Equal_Vy(): passed\n"
    "testVx_Assign_KK(): passed\n"
    "testVx_Assign_Vx_Plus_KK(): passed\n"
    "testVx_Assign_Vy(): passed\n"
    "testVx_Assign_Vx_OR_Vy(): passed\n"
    "testVx_Assign_Vx_AND_Vy(): passed\n"
    "testVx_Assign_Vx_Plus_Vy(): passed\n"
    "testVx_Assign_Vx_Minus_Vy(): passed\n"
    "testVx_Assign_VxVy_ShiftRightBy1(): passed\n"
    "testVx_Assign_Vy_Minus_Vx(): passed\n"
    "testVx_Assign_VxVy_ShiftLeftBy1(): passed\n"
    "testI_Assign_NNN(): passed\n"
    "testVx_Assign_Random_AND_KK(): passed\n"
    "testDrawSprite(): passed\n"
    "testI_Assign_I_Plus_Vx(): passed\n"
    "testReadV0_To_Vx_FromMemory(): passed"
    "\n#################\nSuperChip tests\n"
    "\n"
    "testScrollDown_N_Lines(): passed\n"
    "testScroll_Right(): passed\n"
    "testScroll_Left(): passed\n"
    "testExit(): passed\n"
    "testDisableSuperChipMode(): passed\n"
    "testEnableSuperChipMode(): passed\n"
    "testStoreV0_To_Vx_InHP48(): passed\n"
    "testReadV0_To_Vx_FromHP48(): passed\n"
    "\n";

std::vector<std::string> collectPieces(SelfCheckMachine* checkMachine = nullptr)
{
    std::vector<std::string> pieces;
    // Each piece is copied into a string, so the list does not depend on the sink's pointer
    // staying valid after the call.
    const auto collect = [&](const char* piece) { pieces.emplace_back(piece); };
    if (checkMachine)
        runSelfCheck(*checkMachine, collect);
    else
        runSelfCheck(collect);
    return pieces;
}

std::string joined(const std::vector<std::string>& pieces)
{
    std::string text;
    for (const std::string& piece : pieces)
        text += piece;
    return text;
}

// Stops the machine before every instruction, so no checked instruction runs.
class VetoingDebugger : public Chip8::IDebugger {
public:
    void attach(Chip8::VirtualMachine*) override {}
    bool onInstruction(std::uint16_t) override { return false; }
};

} // namespace

TEST(SelfCheck, EveryCheckPassesOnACorrectMachine)
{
    EXPECT_EQ(joined(collectPieces()), allPassed);
}

TEST(SelfCheck, LabelVerdictAndLineBreakArriveAsSeparatePieces)
{
    const std::vector<std::string> pieces = collectPieces();
    // "\n", 29 x (label, verdict, line break), header in two pieces instead of check 21's
    // line break, final "\n".
    ASSERT_EQ(pieces.size(), 1u + 29 * 3 + 1 + 1);
    // The counts above add up to 90 pieces; this opening line break is piece 0, so the first check
    // takes pieces 1 to 3.
    EXPECT_EQ(pieces.front(), "\n");
    EXPECT_THAT(std::vector<std::string>(pieces.begin() + 1, pieces.begin() + 4),
                testing::ElementsAre("testClearDisplay(): ", "passed", "\n"));
    // Twenty checks of three pieces follow the opening one, so check 21 starts at index 61.
    const auto check21 = pieces.begin() + 1 + 20 * 3;
    EXPECT_THAT(std::vector<std::string>(check21, check21 + 5),
                testing::ElementsAre("testReadV0_To_Vx_FromMemory(): ", "passed",
                                     "\n#################\nSuperChip tests\n", "\n",
                                     "testScrollDown_N_Lines(): "));
    EXPECT_EQ(pieces.back(), "\n");
}

TEST(SelfCheck, WithoutASinkWritesTheSameTextToStandardError)
{
    testing::internal::CaptureStderr();
    runSelfCheck();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), allPassed);
}

TEST(SelfCheck, ChecksFailWhenTheirInstructionDoesNotRun)
{
    const auto checkMachine = std::make_unique<SelfCheckMachine>();
    VetoingDebugger debugger;
    // Has to be set before the run, as the hook is what keeps the checked instructions from
    // executing.
    checkMachine->machine.debugger = &debugger;
    const std::string text = joined(collectPieces(checkMachine.get()));

    // Every check but one compares an effect of its instruction; stopping before
    // 00FD looks the same as executing it.
    std::string expected = allPassed;
    // Both words have six letters, so the text keeps its length and the search can go on from the
    // same place. It ends because the replacement does not contain the searched word.
    for (std::size_t at = expected.find("passed"); at != std::string::npos; at = expected.find("passed", at))
        expected.replace(at, 6, "failed");
    // "testExit(): " is 12 characters long, so the offset lands on the verdict.
    expected.replace(expected.find("testExit(): failed") + 12, 6, "passed");
    EXPECT_EQ(text, expected);
}
