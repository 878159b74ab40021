#pragma once

#include "vm/Result.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Chip8 {
class VirtualMachine;
}
namespace sf {
class Image;
}

// A slot is three files in its folder: the state (slotStatePath), the preview picture
// (slotPicturePath) and, written last, the pair record (slotPairPath), which holds the
// digests of the state and the picture it was saved with. A preview is shown only while
// the record matches both files, so a save cut short between its renames never shows a
// picture of another state. Slots saved before the record existed have none and show as
// they are.
// Beside them, the program record (slotProgramPath) names the program the state was saved
// from, so that loading the slot brings the program back too; it holds the digest of its
// state and counts only while that state is the slot's. Slots without one load the state alone.

// The number the user knows slot `slot` by: 1 to 5, while the file names count from 0 as they always did.
int slotNumber(int slot);
// "Slot <number>", as messages name it.
std::string slotName(int slot);

// folder/slot<slot>.pair
std::string slotPairPath(const std::string& folder, int slot);

// folder/slot<slot>.program
std::string slotProgramPath(const std::string& folder, int slot);

// The program a slot's state was saved from.
struct SlotProgram {
    std::vector<std::uint8_t> bytes; // the image the machine reloads on Stop
    std::string path;                // the file it came from; "" when it came from no file
    std::string title;               // the name the user knows it by; "" for none
    bool builtIn = false;            // the built-in program
};

// The steps of a save, in order, for tests that fail or stop one on purpose.
enum class SlotSaveStep { WriteState, WritePicture, WritePair, PlacePicture, PlaceState, PlacePair };
// Called before each step: success goes on, a failure fails the step with its message.
using SlotSaveCheck = std::function<Chip8::Result(SlotSaveStep step)>;

// Saves the machine's state and `picture` into slot `slot` of `folder`, creating the
// folder when it is missing. All three files are written and flushed beside their
// places before any is replaced, so a failure there leaves the slot as it was.
Chip8::Result saveSlotFiles(const std::string& folder, int slot, const Chip8::VirtualMachine& machine,
                            const sf::Image& picture, const SlotSaveCheck& check = {});

// Puts the state of slot `slot` of `folder` into the machine, whether or not its preview
// matches. On failure the machine is untouched.
Chip8::Result loadSlotFiles(const std::string& folder, int slot, Chip8::VirtualMachine& machine);

// Writes the program record of slot `slot` of `folder` for the state the machine holds,
// once that state is saved there.
Chip8::Result saveSlotProgram(const std::string& folder, int slot, const Chip8::VirtualMachine& machine,
                              const SlotProgram& program);

// The program record of slot `slot` of `folder` when it belongs to the slot's state; none
// when the slot has no record or one of another state (a save cut short). A record that
// cannot be read gives none and the reason in `problem` ("" otherwise).
std::optional<SlotProgram> loadSlotProgram(const std::string& folder, int slot, std::string& problem);

// True when slot `slot`'s picture may be shown as the preview of its state: the pair
// record matches both, or the slot has no record.
bool slotPictureBelongs(const std::string& folder, int slot);

// Removes the temporaries of slot files that a process, killed while it saved, left in
// `folder`; other files, and temporaries of running processes, stay.
void removeSlotLeftovers(const std::string& folder);
