#include "mainwindow/MainWindow.h"

#include "debugger/HexText.h"
#include "vm/VirtualMachine.h"

// Without a machine the texts keep only their fixed parts.

std::string MainWindow::statusText() const
{
    if (!machine)
        return "Mode: \nStatus: \nSpeed: ";
    return std::string("Mode: ") + (machine->superChipMode ? "SuperChip8" : "Chip8") +
           "\nStatus: " + Chip8::statusName(machine->status) +
           "\nSpeed: " + std::to_string(machine->instructionsPerSecond) + " Hz";
}

std::string MainWindow::delayTimerText() const
{
    if (!machine)
        return "Delay timer: ";
    return "Delay timer:\n" + std::to_string(machine->delayTimer) + "(1/60th s)";
}

std::string MainWindow::registerText(int index) const
{
    std::string text = "V";
    appendHex(text, static_cast<std::uint32_t>(index));
    text += ": ";
    if (machine && index >= 0 && index < 16)
        appendHex(text, machine->V[index]);
    return text;
}
