/*
 * Drives a Session without a window and checks the machine, the kept program, the history and the
 * messages after each action: loading, running, stopping, editing, and saving or loading states.
 * The first fixture holds a session, a writable reference to its machine and the messages in the
 * order they came. The second adds a small program database and settings, hooked up before a test
 * loads anything because a load consults both. Many tests put a mark in a register or in memory
 * first, so that a restart, a reload or a refused action that changed something shows up. The last
 * test runs real programs in sessions of its own, with and without the database.
 */
#include "session/Session.h"
#include "session/SessionInternals.h"

#include "session/Registers.h"

#include "files/ProgramDatabase.h"
#include "files/Sha1.h"
#include "files/SlotFiles.h"
#include "files/StateFile.h"
#include "vm/Profile.h"
#include "tests/platform/TemporaryFolder.h"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include <memory>
#include <utility>
#include <vector>

namespace {

// A session whose messages are kept in order.
class SessionTest : public ::testing::Test {
protected:
    // Tests compare the exact number of messages, so one message too many fails as surely as a
    // missing one. A test that sets its own onMessage replaces this hook.
    void SetUp() override
    {
        session->onMessage = [this](Session::MessageKind kind, const std::string& text) {
            messages.emplace_back(kind, text);
        };
    }

    std::unique_ptr<Session> session = std::make_unique<Session>();
    // Bound to the machine inside the session above, so it must stay declared after it, and a test
    // must not replace the session.
    Chip8::VirtualMachine& machine = SessionInternals::machine(*session); // written directly to set up cases
    std::vector<std::pair<Session::MessageKind, std::string>> messages;
};

TEST_F(SessionTest, KeepsItsOwnCopyOfTheProgramForStop)
{
    {
        // 6007 puts 7 in V0, then 1202 at 0x202 jumps to itself, so the program idles there for as
        // long as it runs.
        const std::vector<std::uint8_t> given = {0x60, 0x07, 0x12, 0x02};
        session->loadProgram(given);
    } // the caller's bytes are gone
    // The machine points at the session's own vector. Had it kept the caller's, the pointer would
    // now lead to a destroyed one.
    EXPECT_EQ(machine.program, &session->program());
    session->play();
    ASSERT_TRUE(session->runFrame());
    // Spoils a program byte and a register, so that Stop has to bring back the program's bytes as
    // well as reset the registers.
    machine.memory[0x201] = 0x99;
    machine.V[0] = 0x42;

    session->stop();
    EXPECT_EQ(machine.status, Chip8::Stopped);
    EXPECT_EQ(machine.pc, 0x200);
    EXPECT_EQ(machine.memory[0x201], 0x07);
    EXPECT_EQ(machine.V[0], 0);
    EXPECT_EQ(session->program(), std::vector<std::uint8_t>({0x60, 0x07, 0x12, 0x02}));
    // Loading bytes, playing and running a frame send nothing, so this one message is Stop's.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, Session::MessageKind::Clear);
}

TEST_F(SessionTest, SpeedAndPokesApplyAtEveryLoadAndStop)
{
    session->overrides.instructionsPerFrame = 10;
    // One address lies below the program and one is its first byte. The second shows that pokes
    // are written after the program is copied in: 0x13 replaces its 0x12.
    session->overrides.pokes = {{0x1FF, 3}, {0x200, 0x13}};
    session->loadProgram({0x12, 0x00});
    // 10 instructions a frame at 60 frames a second make 600.
    EXPECT_EQ(machine.instructionsPerSecond, 600u); // native counts its speed a second
    EXPECT_EQ(machine.memory[0x1FF], 3);
    EXPECT_EQ(machine.memory[0x200], 0x13);
    machine.instructionsPerSecond = 5; // as a loaded state may bring
    machine.memory[0x1FF] = 0;
    // Speed and memory were both changed behind the session's back; Stop has to set both again
    // from the overrides.
    session->stop();
    EXPECT_EQ(machine.instructionsPerSecond, 600u);
    EXPECT_EQ(machine.memory[0x1FF], 3);
    EXPECT_TRUE(messages.size() == 1 && messages[0].first == Session::MessageKind::Clear);

    // Native memory ends at 0xFFE: no byte of a list with one outside is written.
    session->overrides.pokes = {{0x300, 1}, {0xFFF, 1}};
    // The list is checked as a whole before the first write, so 0x300 stays 0 although it is in
    // range and comes first.
    session->loadProgram({0x12, 0x00});
    EXPECT_EQ(machine.memory[0x300], 0);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().second, "--poke 0xFFF is outside this machine's memory (0x000 to 0xFFE)");
}

// A program the test's own database knows, and one it does not.
class KnownProgramTest : public SessionTest {
protected:
    // The base's hook goes in first so that messages are kept here too. The database's file must
    // be written before the database is built from it. A fatal failure in here makes GoogleTest
    // skip the test's body, so no test runs on a database that did not load.
    void SetUp() override
    {
        SessionTest::SetUp();
        // The entry's key is the SHA-1 of the known program's bytes, so the lookup goes by content
        // and not by file name. It gives two colours, where a palette has four.
        TemporaryFolder::write(folder.path + "/programs.json",
                               "{\"version\":1,\"programs\":{\"" + sha1Hex(known.data(), known.size()) +
                                   "\":{\"title\":\"Known\",\"platforms\":[\"superchip\"],\"tickrate\":50,"
                                   "\"quirks\":{\"superchip\":{\"wrap\":true}},"
                                   "\"colors\":{\"pixels\":[\"#30283e\",\"#84a174\"]}}}}");
        database = std::make_unique<ProgramDatabase>(folder.path + "/programs.json");
        ASSERT_EQ(database->message(), "");
        session->database = database.get();
        session->settings = &settings;
        session->onSettingsChanged = [this] { ++saves; };
    }

    const std::vector<std::uint8_t> known = {0x60, 0x01, 0x12, 0x02};
    // Differs from the known program in one byte, which gives it another SHA-1 and so a miss.
    const std::vector<std::uint8_t> unknown = {0x60, 0x02, 0x12, 0x02};
    TemporaryFolder folder;
    std::unique_ptr<ProgramDatabase> database;
    Settings settings;
    // Counts the session's calls to have the settings saved; a test that expects 0 shows that
    // nothing was remembered.
    int saves = 0;
};

TEST_F(KnownProgramTest, DatabasePicksTheProfileAndAMissRunsNative)
{
    session->loadProgram(known);
    EXPECT_EQ(machine.profile->id, "superchip");
    EXPECT_TRUE(machine.quirks.has(Chip8::Quirk::wrap));
    EXPECT_EQ(machine.instructionsPerFrame, 50u);
    EXPECT_EQ(session->setup().title, "Known");
    session->loadProgram(unknown);
    EXPECT_TRUE(Chip8::isNative(*machine.profile));
    EXPECT_EQ(machine.instructionsPerSecond, 1000u);
    // Taking a profile and speed from the database is not a change by the user, so nothing is to
    // be saved.
    EXPECT_EQ(saves, 0);
}

// A source is a program file like any other: the database knows it by the bytes it assembles
// to, and one that is refused leaves the running program as it was.
TEST_F(KnownProgramTest, SourcesAreAssembledAsTheyLoad)
{
    const auto file = [this](const std::string& name, const std::string& text) {
        TemporaryFolder::write(folder.path + "/" + name, text);
        return folder.path + "/" + name;
    };
    // The assignment becomes 6001, and the loop with nothing in it a jump to its own address,
    // 1202. These are the known bytes, so the title and profile below come from the database.
    const std::string source = file("known.8o", ": main\n  v0 := 1\n  loop again\n"); // the known bytes
    ASSERT_TRUE(session->openProgramFile(source)) << (messages.empty() ? "" : messages.back().second);
    EXPECT_EQ(session->program(), known);
    EXPECT_EQ(session->setup().title, "Known");
    EXPECT_EQ(machine.profile->id, "superchip");
    EXPECT_EQ(settings.recentPrograms, std::vector<std::string>{source});
    session->play();
    ASSERT_TRUE(session->runFrame());
    const Chip8::MachineState before = machine.getState();

    // 1,800 loads of two bytes each make 3,600, which is 17 more than the 3,583 that fit from
    // 0x200 to 0xFFE.
    std::string large = ": main\n";
    for (int line = 0; line < 1800; ++line)
        large += "v0 := 1\n";
    const struct {
        const char* name;
        std::string path;
        std::string messageStart;
        std::string messagePart;
    } refused[] = {
        {"a fault", file("faulty.8o", ": main\n  jump nowhere\n"), folder.path + "/faulty.8o:2:", "nowhere"},
        {"no bytes", file("empty.8o", ": main # and nothing more\n"), "Cannot load", "assembles to no bytes"},
        {"too large for SUPER-CHIP", file("large.8o", large), "Cannot load",
         "assembles to 3600 bytes, more than the 3583"},
        {"missing", folder.path + "/gone.8o", "Cannot load", "gone.8o"},
    };
    // Overrides count from the next load on. This sets the limit that the large source breaks and
    // leaves the running program alone.
    session->overrides.profile = Chip8::findProfile("superchip");
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        messages.clear();
        EXPECT_FALSE(session->openProgramFile(c.path));
        EXPECT_EQ(machine.getState(), before);
        EXPECT_EQ(session->program(), known);
        EXPECT_EQ(machine.profile->id, "superchip");
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].first, Session::MessageKind::Notice);
        EXPECT_EQ(messages[0].second.rfind(c.messageStart, 0), 0u) << messages[0].second;
        EXPECT_NE(messages[0].second.find(c.messagePart), std::string::npos) << messages[0].second;
    }
    // The refused files did not join the list of recent programs, which still holds the one that
    // loaded.
    EXPECT_EQ(settings.recentPrograms, std::vector<std::string>{source});

    // The limit comes from the profile the program runs on, as for a program file: the
    // command line's, else Octo's defaults for a source.
    for (const Chip8::Profile* profile : {Chip8::findProfile("xochip"), static_cast<const Chip8::Profile*>(nullptr)}) {
        session->overrides.profile = profile;
        ASSERT_TRUE(session->openProgramFile(folder.path + "/large.8o"));
        // Both rounds end on xochip, the first by the command line and the second, with no profile
        // given, by Octo's defaults.
        EXPECT_EQ(machine.profile->id, "xochip");
        EXPECT_EQ(session->program().size(), 3600u);
        // The last of the 1,800 loads starts at offset 2 x 1,799 = 3,598, so finding its 0x60
        // there shows that the source was assembled and copied to its end.
        EXPECT_EQ(machine.memory[0x200 + 3598], 0x60);
    }
}

// A source nothing describes runs as Octo runs it, whatever its bytes: a sprite past the right
// edge comes back on the left of the same rows. The same bytes as a program file keep the
// machine guessed from them, as the built-in program keeps native.
TEST_F(KnownProgramTest, ASourceNothingDescribesRunsOnOctosDefaults)
{
    // Four columns of the bar lie past x = 63 in rows 10 and 11; then a loop.
    const std::string source = ": main\n  v0 := 60\n  v1 := 10\n  i := bar\n  sprite v0 v1 2\n"
                               ": halt\n  jump halt\n: bar\n  0xFF 0xFF\n";
    const std::string sourcePath = folder.path + "/edge.8o";
    TemporaryFolder::write(sourcePath, source);
    ASSERT_TRUE(session->openProgramFile(sourcePath)) << (messages.empty() ? "" : messages.back().second);
    // The assembled bytes are written out again as a plain program file, so that the cases differ
    // in how the program is loaded and not in what it holds.
    const std::vector<std::uint8_t> bytes = session->program();
    const std::string binaryPath = folder.path + "/edge.ch8";
    TemporaryFolder::write(binaryPath, std::string(bytes.begin(), bytes.end()));

    // Loading is a function because each case does it differently. The last one also sets an
    // override that stays on the session, so it has to come last.
    const struct {
        const char* name;
        std::function<bool()> load;
        const char* setup;
    } cases[] = {
        {"the source", [&] { return session->openProgramFile(sourcePath); },
         "xochip (Octo's defaults), 20 instructions a frame"},
        {"its bytes", [&] { return session->openProgramFile(binaryPath); },
         "native (not in the program database), 1000 instructions a second"},
        {"its bytes loaded as the built-in program", [&] { session->loadBuiltInProgram(bytes); return true; },
         "native (not in the program database), 1000 instructions a second"},
        {"the source under --profile", [&] {
             session->overrides.profile = Chip8::findProfile("modernChip8");
             return session->openProgramFile(sourcePath);
         },
         "modernChip8 (command line), 12 instructions a frame"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.load());
        EXPECT_EQ(describeSetup(session->setup()), c.setup);
    }

    // Drops the profile the last case left behind; otherwise the source would load on modernChip8
    // again.
    session->overrides = SetupOverrides();
    ASSERT_TRUE(session->openProgramFile(sourcePath));
    EXPECT_EQ(session->setup().origin, SetupOrigin::OctoDefaults);
    EXPECT_EQ(machine.quirks, (Chip8::QuirkSet{Chip8::Quirk::wrap, Chip8::Quirk::keyRelease,
                                               Chip8::Quirk::modeClears, Chip8::Quirk::wideLowResSprite}));
    EXPECT_EQ(machine.instructionsPerFrame, 20u);
    session->play();
    ASSERT_TRUE(session->runFrame());
    // Four instructions of two bytes come before the loop: 0x200 + 4 x 2 = 0x208.
    ASSERT_EQ(machine.pc, 0x208u) << "the sprite drawn, the loop reached";
    // Low resolution: a pixel is 2 x 2 cells of a 128-cell row.
    const Chip8::DisplayView& view = machine.getDisplay();
    // Reads the top left cell of the pixel's 2 x 2 block. For x = 3, y = 10 that is 20 x 128 + 6 =
    // 2566.
    const auto lit = [&view](int x, int y) { return view.pixels[(2 * y) * 128 + 2 * x] != 0; };
    // The bar is 8 pixels wide from x = 60, so it covers 60 to 63 and, wrapped, 0 to 3. Columns 4
    // and 59 lie just outside it, as do rows 9 and 12; the wrapped part must also stay in rows 10
    // and 11 and not slip down one.
    for (int y = 9; y <= 12; ++y)
        for (int x : {0, 3, 4, 59, 60, 63}) {
            SCOPED_TRACE("x " + std::to_string(x) + ", y " + std::to_string(y));
            EXPECT_EQ(lit(x, y), (y == 10 || y == 11) && (x <= 3 || x >= 60));
        }
}

TEST_F(KnownProgramTest, ChangesAreRememberedPerProgramAndCanBeUndone)
{
    // The test starts on a command line profile that differs from the database's, so that the
    // user's first change can be seen to drop it.
    session->overrides.profile = Chip8::findProfile("chip48");
    session->loadProgram(known);
    EXPECT_EQ(machine.profile->id, "chip48");
    machine.V[5] = 9; // a running program

    EXPECT_TRUE(session->setSpeed(200, Session::Keep::Remembered));
    // 0 and one above the maximum are both out of range. They are refused without a save, as the
    // count further down shows.
    EXPECT_FALSE(session->setSpeed(0, Session::Keep::Remembered));
    EXPECT_FALSE(session->setSpeed(Chip8::maxInstructionsPerFrame + 1, Session::Keep::Remembered));
    // The user's change drops the command line's profile, without restarting on the same one...
    EXPECT_EQ(machine.profile->id, "superchip");
    EXPECT_EQ(machine.instructionsPerFrame, 200u);
    session->setQuirk(Chip8::Quirk::wrap, false, Session::Keep::Remembered);
    EXPECT_FALSE(machine.quirks.has(Chip8::Quirk::wrap));
    machine.V[5] = 9;
    // The mark in V5 outlives this call, whereas choosing a profile clears it: a quirk changes in
    // place, a profile restarts the program.
    session->setQuirk(Chip8::Quirk::jump, false, Session::Keep::Remembered); // ...and a switch changes the running program's rules only
    EXPECT_EQ(machine.V[5], 9);
    session->chooseProfile(*Chip8::findProfile("originalChip8"), Session::Keep::Remembered); // a profile runs the program anew
    EXPECT_EQ(machine.profile->id, "originalChip8");
    EXPECT_EQ(machine.V[5], 0);
    EXPECT_EQ(machine.quirks, Chip8::findProfile("originalChip8")->quirks); // the old switches were for superchip
    // The speed was chosen for the program and not for a profile, so it outlasts the change of
    // profile that dropped the switches.
    EXPECT_EQ(machine.instructionsPerFrame, 200u);
    // One save for each accepted change: a speed, two quirks and a profile. The two refused speeds
    // add none.
    EXPECT_EQ(saves, 4);

    const std::string sha1 = session->programSha1();
    ASSERT_EQ(settings.programs.count(sha1), 1u);
    EXPECT_EQ(settings.programs[sha1].profile, "originalChip8");
    EXPECT_EQ(settings.programs[sha1].instructionsPerFrame, 200u);

    // Another program, then this one again: the choices come back.
    session->loadProgram(unknown);
    EXPECT_TRUE(Chip8::isNative(*machine.profile));
    session->loadProgram(known);
    EXPECT_EQ(machine.profile->id, "originalChip8");
    EXPECT_EQ(machine.instructionsPerFrame, 200u);

    // Removes the program's whole entry and sets the machine up afresh. What is left is the
    // database's word: superchip, 50 instructions a frame, and wrap on, which the user had
    // switched off.
    session->restoreDefaults();
    EXPECT_EQ(settings.programs.count(sha1), 0u);
    EXPECT_EQ(machine.profile->id, "superchip");
    EXPECT_EQ(machine.instructionsPerFrame, 50u);
    EXPECT_TRUE(machine.quirks.has(Chip8::Quirk::wrap));
}

// The console's and scripts' changes hold while the program stays loaded and are never
// written; a change from the window's controls writes its own choices only.
TEST_F(KnownProgramTest, ChangesForThisRunAreNeverRemembered)
{
    session->loadProgram(known);
    session->chooseProfile(*Chip8::findProfile("chip48"), Session::Keep::ThisRun);
    EXPECT_TRUE(session->setSpeed(70, Session::Keep::ThisRun));
    session->setQuirk(Chip8::Quirk::wrap, true, Session::Keep::ThisRun);
    EXPECT_EQ(machine.profile->id, "chip48");
    EXPECT_EQ(machine.instructionsPerFrame, 70u);
    EXPECT_TRUE(machine.quirks.has(Chip8::Quirk::wrap));
    // The origin has a wording of its own, so the user can tell a choice for this run from a
    // remembered one.
    EXPECT_EQ(describeSetup(session->setup()), "chip48 (chosen for this run), 70 instructions a frame");
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(settings.programs.empty());

    // Made while three choices for this run are in force, to see whether they leak into the
    // settings along with it.
    session->setQuirk(Chip8::Quirk::logic, true, Session::Keep::Remembered);
    EXPECT_EQ(machine.profile->id, "chip48") << "this run's choices still hold";
    EXPECT_EQ(machine.instructionsPerFrame, 70u);
    ASSERT_EQ(settings.programs.count(session->programSha1()), 1u);
    ProgramChoices remembered;
    remembered.quirks["logic"] = true;
    // Compares the whole entry: it holds the logic switch and nothing of chip48, the speed of 70
    // or the wrap switch.
    EXPECT_EQ(settings.programs[session->programSha1()], remembered);

    // A load ends this run's choices even when it is the same program. The remembered switch is
    // then laid over the database's setup.
    session->loadProgram(known); // loaded again: the remembered choice only
    EXPECT_EQ(machine.profile->id, "superchip");
    EXPECT_EQ(machine.instructionsPerFrame, 50u);
    EXPECT_TRUE(machine.quirks.has(Chip8::Quirk::logic));
}

// A slot saved from program A and loaded while B runs brings A back with its state: its
// path, bytes, title and remembered choices, and Stop restarts A on the slot's profile.
TEST_F(KnownProgramTest, ASlotBringsBackTheProgramItWasSavedFrom)
{
    const std::string slots = folder.path + "/savestates";
    const std::string pathA = folder.path + "/a.ch8", pathB = folder.path + "/b.ch8";
    TemporaryFolder::write(pathA, std::string(known.begin(), known.end()));
    TemporaryFolder::write(pathB, std::string(unknown.begin(), unknown.end()));
    sf::Image picture;
    picture.create(96, 48);

    ASSERT_TRUE(session->openProgramFile(pathA));
    // Moves the machine on from its start, so that V0 = 1 tells the slot's state from a freshly
    // loaded program.
    ASSERT_TRUE(session->step()); // V0 = 1
    ASSERT_TRUE(session->saveSlot(slots, 0, picture));
    EXPECT_EQ(messages.back().first, Session::MessageKind::Clear);
    ASSERT_TRUE(session->openProgramFile(pathB));
    // The database does not know B, so its file name serves as the title. A's title comes from the
    // database.
    ASSERT_EQ(session->programTitle(), "b.ch8");

    ASSERT_TRUE(session->loadSlot(slots, 0));
    EXPECT_EQ(messages.back().first, Session::MessageKind::Clear);
    EXPECT_EQ(machine.V[0], 1);
    // The path comes back in normal form, so the expected one is normalised in the same way before
    // the two are compared.
    EXPECT_EQ(session->programPath(), std::filesystem::path(pathA).lexically_normal().string());
    EXPECT_EQ(session->program(), known);
    EXPECT_EQ(session->programSha1(), sha1Hex(known.data(), known.size()));
    EXPECT_EQ(session->setup().title, "Known");
    EXPECT_EQ(session->programTitle(), "Known");
    EXPECT_EQ(session->setup().origin, SetupOrigin::SavedState);
    EXPECT_EQ(machine.profile->id, "superchip");

    // Stop restarts the program the slot brought back. The profile must hold as well, since it now
    // comes from the saved state and not from a fresh lookup.
    session->stop();
    EXPECT_EQ(machine.pc, 0x200);
    EXPECT_EQ(machine.V[0], 0);
    EXPECT_EQ(machine.memory[0x200], 0x60);
    EXPECT_EQ(machine.profile->id, "superchip");
    session->play();
    EXPECT_TRUE(session->runFrame()) << messages.back().second;
    // A remembered change is now A's.
    ASSERT_TRUE(session->setSpeed(77, Session::Keep::Remembered));
    // The speed is filed under A's hash. Had the session kept B's identity after the slot was
    // loaded, it would have landed in B's entry.
    EXPECT_EQ(settings.programs[sha1Hex(known.data(), known.size())].instructionsPerFrame, 77u);
}

// The program record counts only while it belongs to the slot's state: a slot from before
// the record, a record of another save (one cut short) and a damaged one load the state alone,
// and the running program stays; only the damaged record is worth telling.
TEST_F(KnownProgramTest, ASlotWithoutItsOwnProgramRecordLoadsTheStateAlone)
{
    const std::string slots = folder.path + "/savestates";
    const std::string record = slotProgramPath(slots, 0);
    sf::Image picture;
    picture.create(96, 48);
    // Each case saves a good slot and then spoils its program record in its own way. The flag says
    // whether the user is to be told: a missing record or one of another save is passed over
    // silently, a damaged one is not.
    const struct {
        const char* name;
        // Returns nothing because the ASSERT macros can only be used in such functions. A failed
        // one leaves the lambda, not the test, but the test still counts as failed.
        std::function<void()> spoil;
        bool told;
    } cases[] = {
        {"no record", [&] { std::filesystem::remove(record); }, false},
        {"record of another state",
         [&] {
             // Keeps the first save's record, saves again one step later and puts the old record
             // back. The slot then holds the new state beside the record of an earlier one, as
             // after a save that was cut short.
             const std::string kept = TemporaryFolder::read(record);
             ASSERT_TRUE(session->step());
             ASSERT_TRUE(session->saveSlot(slots, 0, picture));
             TemporaryFolder::write(record, kept);
         },
         false},
        {"damaged record", [&] { TemporaryFolder::write(record, TemporaryFolder::read(record).substr(0, 40)); }, true},
        {"record with bytes after its end",
         [&] { TemporaryFolder::write(record, TemporaryFolder::read(record) + "x"); },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        session->loadProgram(known);
        ASSERT_TRUE(session->saveSlot(slots, 0, picture));
        c.spoil();
        // Taken after the spoiling and not before: one case steps the machine on and saves again,
        // and this must be the state that the slot holds now.
        const Chip8::MachineState saved = machine.getState();
        // With another program running, both halves can be seen: the slot must bring back the
        // known program's state, while the session's program stays the unknown one.
        session->loadProgram(unknown);
        messages.clear();
        ASSERT_TRUE(session->loadSlot(slots, 0));
        EXPECT_EQ(machine.getState(), saved);
        EXPECT_EQ(session->program(), unknown);
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back().first, c.told ? Session::MessageKind::Notice : Session::MessageKind::Clear);
        if (c.told) {
            EXPECT_NE(messages.back().second.find("is damaged"), std::string::npos) << messages.back().second;
        }
    }
}

// The order is the user's palette, then the database's colours if the machine is XO-CHIP, then the
// profile's default. The database's colours are ignored on a single plane machine, even for a
// known program.
TEST_F(KnownProgramTest, PaletteIsTheUsersElseTheDatabasesOnXoChipElseTheProfilesDefault)
{
    const Chip8::Profile& xoChip = *Chip8::findProfile("xochip");
    const Palette users = {sf::Color(1, 2, 3), sf::Color(4, 5, 6), sf::Color(7, 8, 9), sf::Color(10, 11, 12)};
    // The database's entry has two colours, so the third and fourth are filled from the XO-CHIP
    // default.
    const Palette knowns = {sf::Color(0x30, 0x28, 0x3e), sf::Color(0x84, 0xa1, 0x74), xoChipPalette[2],
                            xoChipPalette[3]};
    const struct {
        const char* name;
        bool knownProgram;
        bool onXoChip;
        bool userPalette;
        Palette palette;
    } cases[] = {
        {"single plane, database colours", true, false, false, classicPalette},
        {"single plane, unknown", false, false, false, classicPalette},
        {"single plane, user's", false, false, true, users},
        {"xochip, database colours for the first two", true, true, false, knowns},
        {"xochip, unknown", false, true, false, xoChipPalette},
        {"xochip, user's over the database's", true, true, true, users},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.palette.reset();
        if (c.userPalette)
            settings.palette = {{0x010203, 0x040506, 0x070809, 0x0A0B0C}};
        // The profile is set by hand after loading, since the database would put the known program
        // on superchip. This works because the palette is worked out from the machine's current
        // profile when asked for.
        session->loadProgram(c.knownProgram ? known : unknown);
        if (c.onXoChip)
            machine.profile = &xoChip;
        EXPECT_EQ(session->palette(), c.palette);
        machine.profile = &Chip8::nativeProfile;
    }
    // The last case left the known program loaded, with the machine set back to native. Once the
    // session has no settings to look in, the user's colours set below have no effect and the
    // default returns.
    session->settings = nullptr; // where the user's choices do not count (a headless run)
    settings.palette = {{0x010203, 0x040506, 0x070809, 0x0A0B0C}};
    EXPECT_EQ(session->palette(), classicPalette);
}

// The limits follow from where memory ends: from 0x200 to 0xFFE there is room for 3,583 bytes, and
// from 0x200 to 0xFFFF for 65,024. Each limit is tried with one byte too many, and the larger one
// also with an exact fit. With no profile given, the size alone can move a program to XO-CHIP.
TEST_F(SessionTest, ProgramSizeLimitFollowsTheProfileTheProgramRunsOn)
{
    const Chip8::Profile& xoChip = *Chip8::findProfile("xochip");
    TemporaryFolder folder;
    const auto file = [&folder](const std::string& name, std::size_t size, char fill) {
        TemporaryFolder::write(folder.path + "/" + name, std::string(size, fill));
        return folder.path + "/" + name;
    };
    const std::string small = file("small.ch8", 4, '\x12');
    const std::string large = file("large.ch8", 3584, '\x12');
    const std::string largest = file("largest.ch8", 65024, '\x34');
    const std::string tooLarge = file("too-large.ch8", 65025, '\x34');

    const struct {
        const char* name;
        const Chip8::Profile* profile; // the command line's
        std::string path;
        std::vector<std::string> refusal; // empty: it loads
        const Chip8::Profile* runsOn;     // where it loads
    } cases[] = {
        {"native, one byte too many", &Chip8::nativeProfile, large, {"large.ch8", "3584 bytes", "3583"}, nullptr},
        {"superchip, one byte too many", Chip8::findProfile("superchip"), large, {"3584 bytes", "3583"}, nullptr},
        {"xochip, a small one", &xoChip, small, {}, &xoChip},
        {"xochip, the largest", &xoChip, largest, {}, &xoChip},
        {"xochip, one byte too many", &xoChip, tooLarge, {"too-large.ch8", "65025 bytes", "65024"}, nullptr},
        {"unknown, one byte more than native holds", nullptr, large, {}, &xoChip},
        {"unknown, the largest", nullptr, largest, {}, &xoChip},
        {"unknown, far too many", nullptr, tooLarge, {"65025 bytes", "65024"}, nullptr},
    };
    ASSERT_TRUE(session->openProgramFile(small));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the profile of the case before would still apply while the small program is
        // loaded as the starting point.
        session->overrides.profile = nullptr;
        ASSERT_TRUE(session->openProgramFile(small));
        // Makes the running state differ from a fresh load, so a refused file that restarted the
        // small program would be noticed.
        machine.V[3] = 9; // a running program
        const Chip8::MachineState before = machine.getState();
        messages.clear();

        session->overrides.profile = c.profile;
        const bool loaded = session->openProgramFile(c.path);
        EXPECT_EQ(loaded, c.refusal.empty());
        if (loaded) {
            EXPECT_EQ(machine.profile, c.runsOn);
            EXPECT_EQ(session->program().size(), TemporaryFolder::read(c.path).size());
            // The largest program ends exactly here: 0x200 + 65,024 - 1 = 0xFFFF. The other files
            // that load end far below, so the byte stays 0.
            EXPECT_EQ(machine.memory[0xFFFF], c.path == largest ? 0x34 : 0);
            continue;
        }
        EXPECT_EQ(machine.getState(), before);
        EXPECT_EQ(session->program(), std::vector<std::uint8_t>(4, 0x12));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].first, Session::MessageKind::Notice);
        for (const std::string& part : c.refusal)
            EXPECT_NE(messages[0].second.find(part), std::string::npos) << messages[0].second;
    }
}

// At 4,000 bytes the program is over superchip's limit and within XO-CHIP's, so whether it loads
// tells which profile was used to check its size.
TEST_F(SessionTest, ProgramSizeLimitFollowsTheDatabaseAndTheUsersChoice)
{
    if (Chip8::findProfile("xochip") == nullptr)
        GTEST_SKIP() << "this build has no XO-CHIP profile";
    TemporaryFolder folder;
    const std::string program(4000, '\x12');
    const std::string path = folder.path + "/xo.ch8";
    TemporaryFolder::write(path, program);
    const std::string sha1 = sha1Hex(reinterpret_cast<const std::uint8_t*>(program.data()), program.size());
    // Listed as Skyward is: no platform, but overrides for XO-CHIP.
    TemporaryFolder::write(folder.path + "/programs.json",
                           "{\"version\":1,\"programs\":{\"" + sha1 +
                               "\":{\"title\":\"XO\",\"platforms\":[],"
                               "\"quirks\":{\"xochip\":{\"memoryLeaveIUnchanged\":true}}}}}");
    const ProgramDatabase database(folder.path + "/programs.json");
    ASSERT_EQ(database.message(), "");
    Settings settings;
    session->database = &database;
    session->settings = &settings;

    // The entry names no platform, but having overrides for xochip is enough to pick that profile,
    // and the override itself is applied too.
    ASSERT_TRUE(session->openProgramFile(path)); // the database's XO-CHIP takes it
    EXPECT_EQ(machine.profile->id, "xochip");
    EXPECT_TRUE(machine.quirks.has(Chip8::Quirk::memoryLeaveIUnchanged));
    EXPECT_EQ(describeSetup(session->setup()), "xochip (program database: \"XO\"), 100 instructions a frame");

    // Changes the stored choice for this program's hash directly. It is read when the file is
    // opened next, and puts the program on a profile too small for it.
    settings.programs[sha1].profile = "superchip"; // the user's choice counts first
    EXPECT_FALSE(session->openProgramFile(path));
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().second.find("3583"), std::string::npos) << messages.back().second;
    EXPECT_EQ(machine.profile->id, "xochip");
    // The database and the settings are locals that are destroyed before the fixture's session, so
    // the session lets go of them first.
    session->database = nullptr;
    session->settings = nullptr;
}

// The same refusal is met once by a single step and once inside a frame. Both must stop with the
// program counter still on the refused word, and report it once.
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
        // Returning true here means that a false result stands for a fresh error, and not for a
        // machine that is merely stopped. The refused word is not tried again either.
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
    // The new bytes went into the same vector, so the machine's pointer holds from one load to the
    // next.
    EXPECT_EQ(machine.program, &session->program());
    EXPECT_EQ(messages.back().first, Session::MessageKind::Clear);
}

TEST_F(SessionTest, StateFileOpensAsASlotDoesAndABrokenOneChangesNothing)
{
    TemporaryFolder folder;
    session->loadProgram({0x60, 0x07, 0x12, 0x02});
    // Puts the saved state on a profile that the next program will not be on, so that loading the
    // state has to bring the profile along.
    session->chooseProfile(*Chip8::findProfile("superchip1"), Session::Keep::Remembered);
    ASSERT_TRUE(session->step());
    const Chip8::MachineState saved = machine.getState();
    const std::string path = folder.path + "/game.C8STATE"; // the extension in any case
    ASSERT_EQ(writeStateFile(machine, path).message(), "");

    session->loadProgram({0x12, 0x00}); // back on native, another program
    ASSERT_TRUE(Chip8::isNative(*machine.profile));
    EXPECT_TRUE(session->openProgramFile(path));
    EXPECT_EQ(machine.getState(), saved);
    EXPECT_EQ(machine.profile, Chip8::findProfile("superchip1"));
    // The setup must follow the machine's profile; otherwise what the session reports would differ
    // from what runs.
    EXPECT_EQ(session->setup().profile, machine.profile);
    EXPECT_EQ(session->setup().origin, SetupOrigin::SavedState);
    EXPECT_EQ(session->program(), std::vector<std::uint8_t>({0x12, 0x00})); // Stop reloads the program, not the state
    EXPECT_EQ(messages.back().first, Session::MessageKind::Clear);

    TemporaryFolder::write(folder.path + "/short.c8state", std::string("\x01\x02\x03", 3));
    // A folder that bears the extension of a state file: it exists, but it cannot be read as a
    // file and must be refused like the others.
    std::filesystem::create_directory(folder.path + "/folder.c8state");
    const std::string refused[] = {"short.c8state", "missing.c8state", "folder.c8state"};
    for (const std::string& name : refused) {
        SCOPED_TRACE(name);
        messages.clear();
        EXPECT_FALSE(session->openProgramFile(folder.path + "/" + name));
        EXPECT_EQ(machine.getState(), saved);
        EXPECT_EQ(session->program(), std::vector<std::uint8_t>({0x12, 0x00}));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].first, Session::MessageKind::Notice);
        EXPECT_NE(messages[0].second.find(name), std::string::npos) << messages[0].second;
    }
}

// The first half runs without breakpoints and expects no hook, so a plain run does not pass
// through the debugger. The second sets one and expects the hook after the next frame.
TEST_F(SessionTest, DebuggerHookIsSetOnlyWhileThereAreBreakpoints)
{
    session->loadProgram({0x60, 0x05, 0x61, 0x06, 0x12, 0x04});
    session->play();
    ASSERT_TRUE(session->runFrame());
    EXPECT_EQ(machine.debugger, nullptr);

    session->stop();
    session->play();
    session->debugger.breakpoints = {0x202};
    // Stopping at a breakpoint is not an error, so the frame still returns true. The instruction
    // at 0x202 has not run yet, which is why V1 is 0 below.
    ASSERT_TRUE(session->runFrame());
    EXPECT_EQ(machine.debugger, &session->debugger);
    EXPECT_EQ(machine.pc, 0x202);
    EXPECT_EQ(machine.V[1], 0);
    EXPECT_EQ(machine.status, Chip8::Stopped);
    EXPECT_EQ(session->debugger.rowText(machine.pc), "202 6106 load V1, 6");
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

TEST_F(SessionTest, ARegisterSetByHandReplacesTheRecordedFuture)
{
    session->loadProgram({0x63, 0x05, 0x74, 0x01, 0x12, 0x02}); // V3 = 5, then V4 += 1 forever
    session->pause();
    // Four steps are the load, V4 = 1, the jump and V4 = 2. Going back two leaves V4 at 1 with the
    // jump next and two instructions ahead.
    for (int count = 0; count < 4; ++count)
        session->step();
    ASSERT_EQ(session->stepBack(2), 2u);
    ASSERT_EQ(session->history().instructionsAhead(), 2u);

    // An edit in the past cuts off what was recorded after it, since those instructions ran with
    // the old value. From here the jump and one addition give 0x41, where the old future had 2.
    EXPECT_TRUE(session->setRegister(Registers::firstV + 4, 0x40));
    EXPECT_EQ(machine.V[4], 0x40);
    EXPECT_EQ(session->history().instructionsAhead(), 0u); // stepping on runs from the edit
    session->step();
    session->step();
    EXPECT_EQ(machine.V[4], 0x41);
    // Undoes just the jump and the addition. The edited 0x40 must come back, not the 1 that was
    // recorded before the edit.
    ASSERT_EQ(session->stepBack(2), 2u); // and going back finds the edited value
    EXPECT_EQ(machine.V[4], 0x40);
    EXPECT_TRUE(messages.empty());
}

TEST_F(SessionTest, ARegisterValueOutOfRangeIsRefusedAndNamed)
{
    session->loadProgram({0x12, 0x00});
    EXPECT_FALSE(session->setRegister(Registers::sp, 0x10));
    EXPECT_EQ(machine.sp, 0);
    ASSERT_EQ(messages.size(), 1u);
    // Limits and value are given in hexadecimal, as registers are shown: the refused 10 is
    // sixteen.
    EXPECT_EQ(messages[0].second, "SP takes 0 to F: 10 is out of range; the value stays 0.");
    // The count is one past the last register. Such an index is refused without a message, so the
    // number of messages stays at one.
    EXPECT_FALSE(session->setRegister(Registers::count, 0)); // no such register
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(SessionTest, APokeWritesWhateverTheStatusAndTheHistoryGoesOnFromIt)
{
    session->loadProgram({0x63, 0x05, 0x74, 0x01, 0x12, 0x02}); // V3 = 5, then V4 += 1 forever
    session->pause();
    // The load, the addition and the jump run, and the jump is taken back, so there is one
    // recorded instruction ahead for the poke to discard.
    for (int count = 0; count < 3; ++count)
        session->step();
    ASSERT_EQ(session->stepBack(1), 1u);

    EXPECT_TRUE(session->pokeBytes(0x300, {0xAB, 0xCD}));
    EXPECT_EQ(machine.memory[0x300], 0xAB);
    EXPECT_EQ(machine.memory[0x301], 0xCD);
    EXPECT_EQ(session->history().instructionsAhead(), 0u); // stepping on runs from the poke
    // Steps over the jump and back again, so the memory checked next comes from the history and
    // not straight from the poke.
    session->step();
    ASSERT_EQ(session->stepBack(1), 1u);
    EXPECT_EQ(machine.memory[0x301], 0xCD) << "going back after the poke keeps it";

    session->play(); // a cheat typed while the game runs is written, where the Memory tab's edit is not
    EXPECT_TRUE(session->pokeBytes(0x302, {0xEE}));
    EXPECT_EQ(machine.memory[0x302], 0xEE);
    EXPECT_EQ(machine.status, Chip8::Running);

    // Bytes that would run past the end are refused whole, and the first one beyond is named.
    const std::uint8_t last = machine.memory[0xFFE];
    // The first byte would still fit at 0xFFE, but the second falls on 0xFFF. Nothing is written,
    // and the message names 0xFFF and not the start.
    EXPECT_FALSE(session->pokeBytes(0xFFE, {1, 2}));
    // Even an empty list is refused when its address lies beyond memory.
    EXPECT_FALSE(session->pokeBytes(0x1000, {}));
    EXPECT_EQ(machine.memory[0xFFE], last);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].second, "0xFFF lies beyond memory");
    EXPECT_EQ(messages[1].second, "0x1000 lies beyond memory");
}

// The window's keypad and log, as a front end.
struct FakeFrontend : Chip8::VirtualMachine::IApplicationFrontend {
    // One bit for each grid position. The shift binds tighter than the &, so this is bit number
    // gridPosition of held.
    bool isKeyPressed(std::uint8_t gridPosition) override { return held >> gridPosition & 1u; }
    // Keeps the format text without filling in its arguments, which is enough for counting lines.
    void log(const char* format, ...) override { lines.emplace_back(format); }
    void clearLog() override { lines.clear(); }
    std::uint16_t held = 0; // by grid position
    std::vector<std::string> lines;
};

// Keys held by something else, as the console holds them.
struct FakeKeys : Session::KeySource {
    bool isKeyHeld(std::uint8_t gridPosition) const override { return held >> gridPosition & 1u; }
    std::uint16_t held = 0;
};

TEST_F(SessionTest, KeySourcesHoldKeysBesideTheFrontEndUntilRemoved)
{
    FakeFrontend window;
    FakeKeys console, other;
    session->loadProgram({0x12, 0x00});
    session->setFrontend(&window);
    EXPECT_EQ(machine.frontend, &window) << "alone, the front end is asked directly";

    window.held = 1u << 3;
    console.held = 1u << 7;
    other.held = 1u << 9;
    session->addKeySource(&console);
    session->addKeySource(&other);
    // Taken after both sources are added, because with sources present the machine asks a keypad
    // that joins them with the front end, and no longer the window itself.
    Chip8::VirtualMachine::IApplicationFrontend& keypad = *machine.frontend;
    for (std::uint8_t grid = 0; grid < 16; ++grid)
        EXPECT_EQ(keypad.isKeyPressed(grid), grid == 3 || grid == 7 || grid == 9) << int(grid);
    session->play();
    session->runFrame();
    EXPECT_EQ(window.lines.size(), 2u) << "the machine's log still reaches the front end";

    // Taking away one source must release its key and leave the other's held.
    session->removeKeySource(&other);
    EXPECT_FALSE(machine.frontend->isKeyPressed(9));
    EXPECT_TRUE(machine.frontend->isKeyPressed(7));
    session->removeKeySource(&console);
    // With the last source gone the machine is connected straight to the window again.
    EXPECT_EQ(machine.frontend, &window);
    // The window is a local of this test and goes before the session does, so the machine must not
    // be left pointing at it.
    session->setFrontend(nullptr);
    EXPECT_EQ(machine.frontend, nullptr);
}

// The hook is set after both listeners and is still heard first, so the order does not depend on
// when it was set. Listeners follow in the order they were added, and removing the first leaves
// the second in place.
TEST_F(SessionTest, ListenersHearEveryMessageAfterTheFrontEndUntilRemoved)
{
    std::vector<std::string> heard;
    const Session::ListenerId first =
        session->addListener([&heard](Session::MessageKind, const std::string& text) { heard.push_back("1 " + text); });
    session->addListener([&heard](Session::MessageKind, const std::string& text) { heard.push_back("2 " + text); });
    session->onMessage = [&heard](Session::MessageKind, const std::string& text) { heard.push_back("0 " + text); };
    session->tell("a");
    session->removeListener(first);
    session->tell("b");
    EXPECT_EQ(heard, (std::vector<std::string>{"0 a", "1 a", "2 a", "0 b", "2 b"}));
}

} // namespace

TEST_F(SessionTest, AnUnknownProgramLargerThanNativeMemoryIsGuessedXoChipAndLoads)
{
    TemporaryFolder folder;
    // 55,226 bytes are more than the 3,583 native holds and fewer than XO-CHIP's 65,024. The code
    // that can be reached is a single jump, so it is the size that decides the guess.
    std::string program(55226, '\0');
    program[0] = '\x12'; // a jump to itself, then data
    const std::string path = folder.path + "/large.ch8";
    TemporaryFolder::write(path, program);

    ASSERT_TRUE(session->openProgramFile(path));
    EXPECT_EQ(machine.profile->id, "xochip");
    EXPECT_EQ(describeSetup(session->setup()), "xochip (guessed from the program), 100 instructions a frame");
    session->play();
    EXPECT_TRUE(session->runFrame());
}

// How much a profile's machine runs: each family runs every word of the one before.
int familyRank(const Chip8::Profile& profile)
{
    // Ranks are 2 for XO-CHIP, 0 for native and the chip8 instruction set, and 1 for what lies
    // between. The || is evaluated before the ?:, so native gets 0 whatever instruction set its
    // profile names.
    if (Chip8::runsXoChip(profile))
        return 2;
    return profile.instructionSet == Chip8::InstructionSet::chip8 || Chip8::isNative(profile) ? 0 : 1;
}

// Opens `path` and runs it for `frames` frames; false when the machine stopped on an error.
bool runsWithoutError(Session& session, const std::string& path, int frames)
{
    // A file that is refused counts as a failure too, not just an error while running.
    if (!session.openProgramFile(path))
        return false;
    session.play();
    for (int frame = 0; frame < frames; ++frame)
        if (!session.runFrame())
            return false;
    return true;
}

// Runs each program of the folder in two sessions, one with the shipped database and one that has
// to guess. The guess may pick another profile, but it must not stop where the database's did not,
// nor belong to a smaller family.
TEST(ProgramsWithoutTheDatabase, RunAsWellAsWithIt)
{
    const std::filesystem::path roms = CHIP8VM_ROMS_DIR;
    if (!std::filesystem::is_directory(roms))
        GTEST_SKIP() << "no test programs in " << roms;
    const ProgramDatabase database(programDatabasePath());
    if (!database.message().empty())
        GTEST_SKIP() << database.message();
    // The guesses for the programs of the folder today. The test programs that ask which
    // platform to test carry code for each, and the guess takes the largest machine it reaches.
    const std::map<std::string, std::string> guesses = {
        {"1-chip8-logo.ch8", "native"}, {"2-ibm-logo.ch8", "native"},   {"3-corax+.ch8", "native"},
        {"4-flags.ch8", "native"},      {"5-quirks.ch8", "modernSuperchip"}, {"6-keypad.ch8", "native"},
        {"7-beep.ch8", "native"},       {"8-scrolling.ch8", "xochip"},  {"xo-jub8-1.ch8", "xochip"},
        {"xo-octopaint.ch8", "xochip"}, {"xo-wonkypong.ch8", "xochip"},
    };
    int programs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(roms)) {
        if (entry.path().extension() != ".ch8")
            continue;
        ++programs;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        Session known, unknown;
        known.database = &database;
        const bool ranKnown = runsWithoutError(known, entry.path().string(), 300);
        // Fails just when the guessed machine stops on an error and the database's does not. A
        // program that fails on both is not the guess's fault.
        EXPECT_TRUE(runsWithoutError(unknown, entry.path().string(), 300) || !ranKnown)
            << "stopped on " << unknown.machine().profile->id;
        EXPECT_NE(unknown.setup().origin, SetupOrigin::Database);
        // Never a smaller machine than the database's.
        EXPECT_GE(familyRank(*unknown.machine().profile), familyRank(*known.machine().profile))
            << describeSetup(known.setup()) << " against " << describeSetup(unknown.setup());
        const auto guess = guesses.find(name);
        if (guess != guesses.end()) {
            EXPECT_EQ(unknown.machine().profile->id, guess->second);
        }
    }
    // Without this a folder that holds no .ch8 files would pass without having tested anything.
    EXPECT_GT(programs, 0);
}
