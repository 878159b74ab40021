#include "files/SlotFiles.h"

#include "files/PictureFile.h"
#include "files/ProgramFile.h"
#include "files/StateFile.h"
#include "platform/AtomicFile.h"
#include "vm/VirtualMachine.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <regex>

namespace {

const char* const pairHeader = "chip8vm slot pair 1\n";
// The largest pair record read back: the header and two digest lines.
constexpr std::uint64_t maxPairSize = 200;

// FNV-1a: enough to tell one saved file from another; the record guards against a cut
// save, not against tampering.
std::string digest(const std::string& bytes)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    char text[40];
    std::snprintf(text, sizeof text, "%016llx %zu", static_cast<unsigned long long>(hash), bytes.size());
    return text;
}

std::string pairRecord(const std::string& state, const std::string& picture)
{
    return pairHeader + ("state " + digest(state) + "\npicture " + digest(picture) + "\n");
}

} // namespace

int slotNumber(int slot)
{
    return slot + 1;
}

std::string slotName(int slot)
{
    return "Slot " + std::to_string(slotNumber(slot));
}

std::string slotPairPath(const std::string& folder, int slot)
{
    return folder + "/slot" + std::to_string(slot) + ".pair";
}

std::string saveSlotFiles(const std::string& folder, int slot, const Chip8::VirtualMachine& machine,
                          const sf::Image& picture, const SlotSaveCheck& check)
{
    const std::string notSaved = slotName(slot) + " was not saved. ";
    std::error_code folderError;
    std::filesystem::create_directories(folder, folderError);
    if (folderError)
        return slotName(slot) + " was not saved: cannot create the folder \"" + folder +
               "\": " + folderError.message() + ".";

    const std::string statePath = slotStatePath(folder, slot), picturePath = slotPicturePath(folder, slot);
    const std::string stateBytes = stateFileBytes(machine);
    std::string pictureBytes;
    std::string problem = encodePicture(picture, picturePath, pictureBytes);
    if (!problem.empty())
        return notSaved + problem;
    const std::string pair = pairRecord(stateBytes, pictureBytes);

    auto run = [&check](SlotSaveStep step, const std::function<std::string()>& action) {
        const std::string refused = check ? check(step) : "";
        return refused.empty() ? action() : refused;
    };
    Platform::StagedFile stateFile, pictureFile, pairFile;
    struct Write {
        SlotSaveStep step;
        Platform::StagedFile& file;
        const std::string& path;
        const std::string& bytes;
    };
    const std::string pairPath = slotPairPath(folder, slot);
    for (const Write& write : {Write{SlotSaveStep::WriteState, stateFile, statePath, stateBytes},
                               Write{SlotSaveStep::WritePicture, pictureFile, picturePath, pictureBytes},
                               Write{SlotSaveStep::WritePair, pairFile, pairPath, pair}}) {
        problem = run(write.step, [&] { return write.file.write(write.path, write.bytes.data(), write.bytes.size()); });
        if (!problem.empty())
            return notSaved + problem; // every temporary goes with its StagedFile
    }

    // Picture first: until the record is placed, the slot shows no preview rather
    // than a wrong one, and a failure keeps the old state.
    problem = run(SlotSaveStep::PlacePicture, [&] { return pictureFile.place(); });
    if (!problem.empty())
        return notSaved + problem;
    problem = run(SlotSaveStep::PlaceState, [&] { return stateFile.place(); });
    if (!problem.empty())
        return notSaved + problem + " The slot keeps its old state, without a preview.";
    problem = run(SlotSaveStep::PlacePair, [&] { return pairFile.place(); });
    if (!problem.empty())
        return slotName(slot) + " holds the new state, but its preview cannot be shown. " + problem;
    return "";
}

std::string loadSlotFiles(const std::string& folder, int slot, Chip8::VirtualMachine& machine)
{
    const std::string path = slotStatePath(folder, slot);
    std::error_code missing;
    if (!std::filesystem::exists(path, missing))
        return slotName(slot) + " is empty.";
    return loadStateFile(path, machine);
}

bool slotPictureBelongs(const std::string& folder, int slot)
{
    const std::string pairPath = slotPairPath(folder, slot);
    std::error_code missing;
    if (!std::filesystem::exists(pairPath, missing))
        return true;
    std::string pair, state, picture;
    return readFileBytes(pairPath, maxPairSize, pair).empty() &&
           readFileBytes(slotStatePath(folder, slot), maxStateFileSize, state).empty() &&
           readFileBytes(slotPicturePath(folder, slot), UINT64_MAX, picture).empty() &&
           pair == pairRecord(state, picture);
}

void removeSlotLeftovers(const std::string& folder)
{
    static const std::regex slotFile("savedstate[0-9]+\\.c8state|screenshot[0-9]+\\.png|slot[0-9]+\\.pair");
    Platform::removeStagedLeftovers(folder, [](const std::string& target) { return std::regex_match(target, slotFile); });
}
