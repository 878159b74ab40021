/*
 * Builds the window's machine texts. Each call reads the session's machine afresh and returns a
 * new string, so a text is only as current as its last call.
 */
#include "mainwindow/MainWindow.h"

#include "debugger/HexText.h"
#include "vm/Profile.h"
#include "vm/VirtualMachine.h"

#include <iterator>

std::string MainWindow::statusText() const
{
    const Chip8::VirtualMachine& machine = session.machine;
    return std::string("Mode: ") + (machine.superChipMode ? "SuperChip8" : "Chip8") +
           "\nStatus: " + Chip8::statusName(machine.status) +
           "\nSpeed: " + std::to_string(machine.instructionsPerSecond) + " Hz";
}

// The raw count is shown, in sixtieths of a second: 30 means half a second.
std::string MainWindow::delayTimerText() const
{
    const Chip8::VirtualMachine& machine = session.machine;
    return "Delay timer:\n" + std::to_string(machine.delayTimer) + "(1/60th s)";
}

// An index outside 0 to 15 still gets its label but no value, so V is not read out of bounds.
std::string MainWindow::registerText(int index) const
{
    std::string text = "V";
    appendHex(text, static_cast<std::uint32_t>(index));
    text += ": ";
    if (index >= 0 && index < 16)
        appendHex(text, session.machine.V[index]);
    return text;
}

std::string MainWindow::xoChipText() const
{
    const Chip8::VirtualMachine& machine = session.machine;
    if (!Chip8::runsXoChip(*machine.profile))
        return "";
    std::string text = "Planes: ";
    appendHex(text, machine.planeMask);
    text += "\nPitch: ";
    appendHex(text, machine.pitch);
    text += "\nAudio pattern:";
    // Two digits a byte, eight bytes a line: the samples line up as bits.
    for (std::size_t index = 0; index < std::size(machine.audioPattern); ++index) {
        // Bytes 0 and 8 start a new line, so the first byte stands under the heading, not beside
        // it.
        text += index % 8 == 0 ? '\n' : ' ';
        // Keeps the columns straight: 5 is written with a leading 0.
        if (machine.audioPattern[index] < 0x10)
            text += '0';
        appendHex(text, machine.audioPattern[index]);
    }
    return text;
}
