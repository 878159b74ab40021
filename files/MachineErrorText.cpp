/*
 * Puts together the word at pc, its address and the machine's reason, reading pc as it stands at
 * the call.
 */
#include "files/MachineErrorText.h"

#include "debugger/HexText.h"
#include "vm/MemoryAccess.h"
#include "vm/VirtualMachine.h"

std::string machineErrorText(const Chip8::VirtualMachine& machine, const Chip8::MachineError& error)
{
    std::string message = "Instruction ";
    appendHex(message, Chip8::fetchWord(machine, machine.pc));
    message += " at ";
    appendHex(message, machine.pc);
    message += ": ";
    message += error.what();
    return message;
}
