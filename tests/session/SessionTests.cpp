#include "session/Session.h"

#include "tests/platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// A session whose messages are kept in order.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        session->onMessage = [this](Session::MessageKind kind, const std::string& text) {
            messages.emplace_back(kind, text);
        };
    }

    std::unique_ptr<Session> session = std::make_unique<Session>();
    Chip8::VirtualMachine& machine = session->machine;
    std::vector<std::pair<Session::MessageKind, std::string>> messages;
};

TEST_F(SessionTest, KeepsItsOwnCopyOfTheProgramForStop)
{
    {
        const std::vector<std::uint8_t> given = {0x60, 0x07, 0x12, 0x02};
        session->loadProgram(given);
    } // the caller's bytes are gone
    EXPECT_EQ(machine.program, &session->program());
    session->play();
    ASSERT_TRUE(session->runFrame());
    machine.memory[0x201] = 0x99;
    machine.V[0] = 0x42;

    session->stop();
    EXPECT_EQ(machine.status, Chip8::Stopped);
    EXPECT_EQ(machine.pc, 0x200);
    EXPECT_EQ(machine.memory[0x201], 0x07);
    EXPECT_EQ(machine.V[0], 0);
    EXPECT_EQ(session->program(), std::vector<std::uint8_t>({0x60, 0x07, 0x12, 0x02}));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, Session::MessageKind::Clear);
}

TEST_F(SessionTest, SettingsApplyAtEveryLoadAndStop)
{
    session->settings.instructionsPerSecond = 600;
    session->loadProgram({0x12, 0x00});
    EXPECT_EQ(machine.instructionsPerSecond, 600u);
    machine.instructionsPerSecond = 5; // as a loaded state may bring
    session->stop();
    EXPECT_EQ(machine.instructionsPerSecond, 600u);
}

TEST_F(SessionTest, RefusedInstructionStopsOnTheWordWithItsMessage)
{
    for (bool stepping : {false, true}) {
        SCOPED_TRACE(stepping ? "step" : "frame");
        messages.clear();
        session->loadProgram({0x60, 0x01, 0xF0, 0xFF});
        session->play();
        bool completed = session->step(); // 6001 runs
        ASSERT_TRUE(completed);
        completed = stepping ? session->step() : session->runFrame();
        EXPECT_FALSE(completed);
        EXPECT_EQ(machine.status, Chip8::Stopped);
        EXPECT_EQ(machine.pc, 0x202);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].first, Session::MessageKind::MachineError);
        EXPECT_EQ(messages[0].second, "Instruction F0FF at 202: F0NN not supported yet");
        EXPECT_TRUE(session->runFrame()); // a stopped machine's frames do nothing
        EXPECT_EQ(machine.pc, 0x202);
    }
}

TEST_F(SessionTest, RefusedProgramFileChangesNothingAndIsReported)
{
    session->loadProgram({0x12, 0x00});
    machine.V[3] = 9;
    const Chip8::MachineState before = machine.getState();
    TemporaryFolder folder;
    EXPECT_FALSE(session->openProgramFile(folder.path + "/missing.ch8"));
    EXPECT_EQ(machine.getState(), before);
    EXPECT_EQ(session->program(), std::vector<std::uint8_t>({0x12, 0x00}));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, Session::MessageKind::Notice);
    EXPECT_NE(messages[0].second.find("missing.ch8"), std::string::npos) << messages[0].second;

    const std::string good = folder.path + "/good.ch8";
    TemporaryFolder::write(good, std::string("\x60\x05", 2));
    EXPECT_TRUE(session->openProgramFile(good));
    EXPECT_EQ(session->program(), std::vector<std::uint8_t>({0x60, 0x05}));
    EXPECT_EQ(machine.program, &session->program());
    EXPECT_EQ(messages.back().first, Session::MessageKind::Clear);
}

TEST_F(SessionTest, DebuggerHookIsSetOnlyWhileThereAreBreakpoints)
{
    session->loadProgram({0x60, 0x05, 0x61, 0x06, 0x12, 0x04});
    session->play();
    ASSERT_TRUE(session->runFrame());
    EXPECT_EQ(machine.debugger, nullptr);

    session->stop();
    session->play();
    session->debugger.breakpoints = {0x202};
    ASSERT_TRUE(session->runFrame());
    EXPECT_EQ(machine.debugger, &session->debugger);
    EXPECT_EQ(machine.pc, 0x202);
    EXPECT_EQ(machine.V[1], 0);
    EXPECT_EQ(machine.status, Chip8::Stopped);
    EXPECT_EQ(session->debugger.lines[25].text, "202 6106 load V1, 6");
}

TEST_F(SessionTest, PauseAndPlaySetTheStatus)
{
    session->loadProgram({0x12, 0x00});
    session->play();
    EXPECT_EQ(machine.status, Chip8::Running);
    session->pause();
    EXPECT_EQ(machine.status, Chip8::Stopped);
    EXPECT_TRUE(messages.empty());
}

} // namespace
