#include "mainwindow/MainWindow.h"

#include "debugger/HexText.h"
#include "vm/VirtualMachine.h"

std::string MainWindow::statusText() const
{
    const Chip8::VirtualMachine& machine = session.machine;
    return std::string("Mode: ") + (machine.superChipMode ? "SuperChip8" : "Chip8") +
           "\nStatus: " + Chip8::statusName(machine.status) +
           "\nSpeed: " + std::to_string(machine.instructionsPerSecond) + " Hz";
}

std::string MainWindow::delayTimerText() const
{
    const Chip8::VirtualMachine& machine = session.machine;
    return "Delay timer:\n" + std::to_string(machine.delayTimer) + "(1/60th s)";
}

std::string MainWindow::registerText(int index) const
{
    std::string text = "V";
    appendHex(text, static_cast<std::uint32_t>(index));
    text += ": ";
    if (index >= 0 && index < 16)
        appendHex(text, session.machine.V[index]);
    return text;
}
