/*
 * Turns a machine into state bytes and back, and names the files of a slot. stateFileBytes picks
 * one of two formats by the machine's profile, and applyStateFile tells them apart by content,
 * testing for the versioned form first. loadStateFile and writeStateFile put file access around
 * these two, and the load adds the path to a refusal that comes from applyStateFile.
 */
#include "files/StateFile.h"

#include "files/ProgramFile.h"
#include "platform/AtomicFile.h"
#include "vm/VersionedState.h"
#include "vm/VirtualMachine.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

using Chip8::Result;

namespace {

std::string slotFile(const std::string& folder, const char* stem, int slot, const char* extension)
{
    return folder + "/" + stem + std::to_string(slot) + extension;
}

} // namespace

std::string slotStatePath(const std::string& folder, int slot)
{
    // The pattern in removeSlotLeftovers spells out this name and the picture's, so a change here
    // needs the same change there.
    return slotFile(folder, "savedstate", slot, ".c8state");
}

std::string slotPicturePath(const std::string& folder, int slot)
{
    return slotFile(folder, "screenshot", slot, ".png");
}

std::string stateFileBytes(const Chip8::VirtualMachine& machine)
{
    if (!Chip8::isNative(*machine.profile)) {
        const std::vector<std::uint8_t> state = Chip8::saveVersionedState(machine);
        return std::string(state.begin(), state.end());
    }
    const Chip8::MachineState state = machine.getState();
    return std::string(state.begin(), state.end());
}

Result applyStateFile(Chip8::VirtualMachine& machine, const std::string& bytes)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (Chip8::isVersionedState(data, bytes.size()))
        return Chip8::loadVersionedState(machine, data, bytes.size());
    // What is not a versioned state can only be a native block, which is recognised by its exact
    // length.
    if (bytes.size() != Chip8::machineStateSize)
        return Result::failure("it is " + std::to_string(bytes.size()) + " bytes, but a saved state is exactly " +
                               std::to_string(Chip8::machineStateSize) + " bytes.");
    Chip8::MachineState state;
    std::memcpy(state.data(), bytes.data(), state.size());
    // Checked on the local copy before the profile or the state of the machine is changed, so a
    // refusal leaves the machine as it was.
    if (const Result sound = Chip8::checkState(state); !sound)
        return Result::failure("the machine cannot run it: " + sound.message() + ".");
    // A block is a native machine's state, so the machine goes back to native's rules.
    if (!Chip8::isNative(*machine.profile))
        machine.setProfile(Chip8::nativeProfile);
    machine.setState(state);
    std::fill(std::begin(machine.keyPolled), std::end(machine.keyPolled), false);
    return {};
}

Result loadStateFile(const std::string& path, Chip8::VirtualMachine& machine)
{
    std::string bytes;
    if (Result read = readFileBytes(path, maxStateFileSize, bytes); !read)
        return read;
    if (const Result applied = applyStateFile(machine, bytes); !applied)
        return Result::failure("Cannot load \"" + path + "\": " + applied.message());
    return {};
}

Result writeStateFile(const Chip8::VirtualMachine& machine, const std::string& path)
{
    const std::string state = stateFileBytes(machine);
    return Platform::writeFileAtomically(path, state.data(), state.size());
}
