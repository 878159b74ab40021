/*
 * Builds the texts for the machine's state, the window title and the program's facts. The
 * functions change nothing and return a fresh string, so a caller such as RegistersPanel can
 * compare it with the text on show and redraw only on a difference.
 */
#include "mainwindow/StatusTexts.h"

#include "debugger/HexText.h"
#include "vm/Profile.h"

#include <iterator>

std::string statusText(const Chip8::VirtualMachine& machine, bool suspended)
{
    // Decides the unit of the speed: instructions a second for a native profile, instructions a
    // frame for the others.
    const bool native = Chip8::isNative(*machine.profile);
    return std::string("Mode: ") + (machine.superChipMode ? "SuperChip8" : "Chip8") +
           "\nProfile: " + std::string(machine.profile->name) +
           "\nStatus: " + (suspended && machine.status == Chip8::Running ? "Suspended" : Chip8::statusName(machine.status)) +
           "\nSpeed: " + (native ? std::to_string(machine.instructionsPerSecond) + " Hz"
                                 : std::to_string(machine.instructionsPerFrame) + " instructions a frame");
}

std::string xoChipText(const Chip8::VirtualMachine& machine)
{
    if (!Chip8::runsXoChip(*machine.profile))
        return "";
    std::string text = "Planes: ";
    appendHex(text, machine.planeMask);
    text += "\nPitch: ";
    appendHex(text, machine.pitch);
    text += "\nAudio pattern:";
    // Two digits a byte, eight bytes a line: the samples line up as bits.
    for (std::size_t index = 0; index < std::size(machine.audioPattern); ++index) {
        // Indexes 0, 8 and 16 start a new line, the first one directly below the heading.
        text += index % 8 == 0 ? '\n' : ' ';
        if (machine.audioPattern[index] < 0x10)
            text += '0';
        appendHex(text, machine.audioPattern[index]);
    }
    return text;
}

std::string titleText(const MachineSetup& setup, const std::string& programFileName)
{
    // The setup's own title wins over the file name; with neither, the application's title stands
    // alone.
    const std::string& title = setup.title.empty() ? programFileName : setup.title;
    return title.empty() ? applicationTitle : title + " - " + applicationTitle;
}

std::string programText(const ProgramFacts* facts, const KeyMap& keys)
{
    if (!facts)
        return "Program not in the program database.";
    std::string text = facts->title;
    if (facts->keys.empty())
        return text + "\nNo key hints.";
    // Each hint names the keypad key and, in brackets, the keyboard key that plays it.
    const char* separator = "\nKeys: ";
    for (const KeyHint& hint : facts->keys) {
        static const char hexDigits[] = "0123456789ABCDEF";
        // The mask keeps the key within the 16 entries of `hexDigits`. The key map is indexed by
        // grid position, not by key value, hence the step through `keypadKeyToGrid`.
        text += separator + hint.label + " " + hexDigits[hint.key & 0xF] + " [" +
                keyName(keys.keys[Chip8::keypadKeyToGrid[hint.key & 0xF]]) + "]";
        // Only the first hint follows "Keys: "; later ones follow a comma.
        separator = ", ";
    }
    return text;
}
