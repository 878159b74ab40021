#include "files/SlotFiles.h"

#include "files/PictureFile.h"
#include "files/ProgramFile.h"
#include "files/StateFile.h"
#include "vm/VirtualMachine.h"

#include <filesystem>

std::string saveSlotFiles(const std::string& folder, int slot, const Chip8::VirtualMachine& machine,
                          const sf::Image& picture)
{
    // The picture goes only after its state, so the slot never shows a picture of a
    // state it does not hold.
    const std::string slotName = "Slot " + std::to_string(slot);
    std::error_code folderError;
    std::filesystem::create_directories(folder, folderError);
    if (folderError)
        return slotName + " was not saved: cannot create the folder \"" + folder + "\": " + folderError.message() +
               ".";
    const std::string stateError = writeStateFile(machine, slotStatePath(folder, slot));
    if (!stateError.empty())
        return slotName + " was not saved. " + stateError;
    const std::string pictureError = writePictureFile(picture, slotPicturePath(folder, slot));
    if (!pictureError.empty())
        return slotName + " holds the new state, but its picture was not saved. " + pictureError;
    return "";
}

std::string loadSlotFiles(const std::string& folder, int slot, Chip8::VirtualMachine& machine)
{
    const std::string path = slotStatePath(folder, slot);
    std::error_code missing;
    if (!std::filesystem::exists(path, missing))
        return "Slot " + std::to_string(slot) + " is empty.";
    std::string bytes;
    std::string problem = readFileBytes(path, Chip8::machineStateSize, bytes);
    if (problem.empty()) {
        problem = applyStateFile(machine, bytes);
        if (!problem.empty())
            problem = "Cannot load \"" + path + "\": " + problem;
    }
    return problem;
}
