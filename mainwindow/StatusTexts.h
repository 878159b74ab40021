#pragma once

#include "files/KeyMap.h"
#include "files/ProgramDatabase.h"
#include "session/MachineSetup.h"
#include "vm/VirtualMachine.h"

#include <string>

// The texts the window shows about the machine and the program, built from them alone.

// The application's name, which ends the window title.
constexpr const char* applicationTitle = "Chip8 Virtual Machine and debugger";

// "Mode: Chip8\nProfile: <name>\nStatus: <status>\nSpeed: <rate>": the rate in instructions a
// second on native, else in instructions a frame. A running machine whose loop the Pause key
// holds (`suspended`) is "Suspended", never "Running".
std::string statusText(const Chip8::VirtualMachine& machine, bool suspended);
// On an XO-CHIP machine: plane mask, pitch and audio pattern in hex; "" otherwise.
std::string xoChipText(const Chip8::VirtualMachine& machine);
// The window title: the program's name (the database's title, else `programFileName`) before
// the application's name; the application's name alone for the built-in program.
std::string titleText(const MachineSetup& setup, const std::string& programFileName);
// The program's title and its key hints, each with the keyboard key of `keys` it is on; a
// note when the database does not know the program (`facts` null).
std::string programText(const ProgramFacts* facts, const KeyMap& keys);
