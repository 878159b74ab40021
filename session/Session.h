#pragma once

#include "debugger/Debugger.h"
#include "vm/VirtualMachine.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sf {
class Image;
}

// One running program: the machine, its own copy of the program image, how it runs
// (speed, and the profile to come), the debugger wiring and run control. The window
// and the headless run both drive the machine only through it, and whatever it has
// to tell the user goes to onMessage.
class Session {
public:
    // What a message is about, so that each front end can show it its own way.
    enum class MessageKind {
        Clear,       // the last message no longer holds (text is empty)
        Notice,      // a refused file or a slot's result
        MachineError // the machine stopped on a word it cannot run
    };
    using MessageHandler = std::function<void(MessageKind kind, const std::string& text)>;

    // How each program load and Stop sets the machine up. The machine's profile joins
    // the speed here.
    struct RunSettings {
        std::uint32_t instructionsPerSecond = 1000; // the rate after a load, as after reset
    };

    // A reset machine with the debugger attached and no program.
    Session();

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Copies `image` as the program and loads it (reset, image at 0x200, status Initialized).
    void loadProgram(const std::vector<std::uint8_t>& image);
    // Loads the program file at `path`; a refused file leaves the machine and the program
    // as they were and is reported. True when it loaded.
    bool openProgramFile(const std::string& path);
    // The image the machine reloads on Stop.
    const std::vector<std::uint8_t>& program() const { return image; }

    // Run control.
    void stop();     // reset, reload the program, status Stopped; clears the message
    void pause();    // status Stopped
    void play();     // status Running
    bool step();     // exactly one instruction, whatever the status; false on a machine error
    bool runFrame(); // one machine frame; false on a machine error

    // Writes the state and `picture` into slot `slot` of `folder` (see SlotFiles.h) and
    // reports the result. True when saved.
    bool saveSlot(const std::string& folder, int slot, const sf::Image& picture);
    // Puts the state of slot `slot` of `folder` into the machine and reports the result.
    bool loadSlot(const std::string& folder, int slot);

    Chip8::VirtualMachine machine; // the machine; its status is written only through run control
    Debugger debugger;             // the listing around pc and the breakpoints
    RunSettings settings;          // applied at every program load and Stop
    MessageHandler onMessage;      // receives every message; may stay empty

private:
    // Applies the settings after the machine loaded the image.
    void applySettings();
    // The machine calls the debugger only while it has breakpoints to stop at; the
    // listing is rebuilt by whoever shows it, not before every instruction.
    void wireDebugger();
    // Stops the machine on the refused word, pc on it, and reports it.
    void stopOnError(const Chip8::MachineError& error);
    void report(MessageKind kind, const std::string& text);

    std::vector<std::uint8_t> image; // the program; machine.program points here
};
