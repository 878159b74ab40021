/*
 * Answers which instruction last wrote a register or memory cell, and runs the console's session
 * backwards. The functions keep no state: each works on the Console it is handed, reaching its
 * private session, output and helpers as a friend. A search or reverse run goes through the
 * session, and once the machine has been taken back, the Outcome comes from the console's moved().
 */
#include "console/ConsoleTimeTravel.h"

#include "debugger/HexText.h"
#include "debugger/SourceNames.h"
#include "debugger/WriteProbe.h"

#include <filesystem>

namespace {

// The instruction at `address` as the user knows it: "move-ball+6 (0x25C), game.8o:37" with a
// source (named as every debugger text names it, and the line that assembled it), "0x25C" without.
std::string codeName(std::uint32_t address, const Assembler::DebugInfo* debug, const SourceNames& names)
{
    std::string text = namedAddress(address, names);
    if (!debug)
        return text;
    // Offset into the per-byte line table, which starts at 0x200: address 0x25C gives byte 0x5C.
    // Below 0x200 the subtraction wraps, so the test of address must stay beside each use.
    const std::size_t byte = address - 0x200;
    if (address >= 0x200 && byte < debug->lines.size() && debug->lines[byte] > 0) {
        // A byte with no entry in lineFiles counts as belonging to file 0.
        const std::size_t file = byte < debug->lineFiles.size() ? debug->lineFiles[byte] : 0;
        if (file < debug->files.size())
            text += ", " + std::filesystem::path(debug->files[file].path).filename().string() + ":" +
                    std::to_string(debug->lines[byte]);
    }
    return text;
}

std::string framesAgo(std::uint64_t frames)
{
    if (frames == 0)
        return "in this frame";
    return std::to_string(frames) + (frames == 1 ? " frame ago" : " frames ago");
}

Console::Outcome failure(std::string message)
{
    return {Console::Outcome::Kind::Error, std::move(message), 0};
}

} // namespace

// Uses the same reader as lastWrite, so given the same names both refuse a text with the same
// message.
std::string ConsoleTimeTravel::targetError(std::string_view text, const SourceNames& names)
{
    return readWriteTarget(text, names).error;
}

Console::Outcome ConsoleTimeTravel::lastWrite(Console& console, const ConsoleCommand& command, bool move)
{
    Session& session = console.session;
    const ReadWriteTarget read = readWriteTarget(command.text, session.sourceNames());
    if (!read.target)
        return failure(read.error);
    if (read.target->kind == WriteTarget::Kind::Memory) {
        const std::string outside = console.checkRange(read.target->address, 1);
        if (!outside.empty())
            return failure(outside);
    }
    WriteProbe probe(*read.target, session.machine());
    const std::optional<History::Found> found = session.findBack(probe, move);
    if (!found) {
        const std::string text = probe.name() + " was not written in the last " +
                                 std::to_string(session.history().framesHeld()) + " frames held";
        // Finding no write is an Error only when a move was asked for; as a plain question it is
        // an answer, printed with Done.
        if (move)
            return failure(text);
        console.out << text << '\n';
        return {};
    }
    console.out << probe.name() << " was last written by " << codeName(found->pc, session.debugInfo(), session.sourceNames()) << ", "
                << framesAgo(found->frames) << '\n';
    return move ? console.moved() : Console::Outcome{};
}

Console::Outcome ConsoleTimeTravel::reverseContinue(Console& console, const ConsoleCommand&)
{
    console.session.reverseContinue();
    return console.moved();
}

Console::Outcome ConsoleTimeTravel::reverseFinish(Console& console, const ConsoleCommand&)
{
    if (!console.session.reverseFinish())
        return failure("");
    return console.moved();
}
