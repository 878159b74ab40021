/*
 * Keeps a save slot's files consistent by tying them together with digests. saveSlotFiles first
 * writes the state, the picture and the pair record as staged files, then places them one after
 * another. saveSlotProgram adds the program record afterwards and needs the machine still in the
 * state that was saved, because it computes the state's digest from the machine again. When
 * reading, slotPictureBelongs and loadSlotProgram recompute the digests from the files on disk and
 * compare them with the records. Loading the state itself goes through loadStateFile and depends
 * on neither record.
 */
#include "files/SlotFiles.h"

#include "files/PictureFile.h"
#include "files/ProgramFile.h"
#include "files/StateFile.h"
#include "platform/AtomicFile.h"
#include "vm/VirtualMachine.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>

using Chip8::Result;

namespace {

const char* const pairHeader = "chip8vm slot pair 1\n";
// The largest pair record read back: the header and two digest lines.
constexpr std::uint64_t maxPairSize = 200;

// FNV-1a: enough to tell one saved file from another; the record guards against a cut
// save, not against tampering.
std::string digest(const std::string& bytes)
{
    std::uint64_t hash = 14695981039346656037ull;
    // The bytes are taken as unsigned char, since a signed char of 0x80 or more would spread its
    // sign over the upper bits of the hash. The multiplication wraps modulo 2^64, which is part of
    // the algorithm.
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    // At most 16 hex digits, a space, a size of up to 20 digits and the closing zero: 38 of the 40
    // characters.
    char text[40];
    std::snprintf(text, sizeof text, "%016llx %zu", static_cast<unsigned long long>(hash), bytes.size());
    return text;
}

const char* const programHeader = "chip8vm slot program 1\n";
// The largest program record read back: the largest program, a path and a title, with room.
constexpr std::uint64_t maxProgramRecordSize = 1 << 20;

// A field of the program record: "name length\n", then the value's bytes and "\n", so that
// any byte (a newline in a path, a zero in the program) is kept as it is.
std::string field(const std::string& name, const std::string& value)
{
    // For example, "path" with the value "a/b" gives "path 3\na/b\n".
    return name + " " + std::to_string(value.size()) + "\n" + value + "\n";
}

// Reads the field `name` at `at` of `record` into `value` and moves past it; false when it is not there whole.
bool readField(const std::string& record, std::size_t& at, const std::string& name, std::string& value)
{
    // `at` must not lie beyond the end of `record`, or compare throws; the header check in
    // loadSlotProgram and the bounds test below keep it so.
    const std::string start = name + " ";
    const std::size_t lineEnd = record.find('\n', at);
    if (record.compare(at, start.size(), start) != 0 || lineEnd == std::string::npos)
        return false;
    const std::string length = record.substr(at + start.size(), lineEnd - at - start.size());
    // stoul throws on an empty text and would accept a sign, so both are refused first. Nine
    // digits, at most 999999999, fit an unsigned long of 32 bits.
    if (length.empty() || length.size() > 9 || length.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const std::size_t size = std::stoul(length);
    // The value and its closing newline must both be there. For "path 3\na/b\n" read from 0,
    // lineEnd is 6, 11 - 6 - 1 leaves 4 bytes for the 3 + 1 needed, the value starts at 7 and `at`
    // ends at 11, where the next field would start.
    if (record.size() - lineEnd - 1 < size + 1 || record[lineEnd + 1 + size] != '\n')
        return false;
    value = record.substr(lineEnd + 1, size);
    at = lineEnd + 2 + size;
    return true;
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

std::string slotProgramPath(const std::string& folder, int slot)
{
    return folder + "/slot" + std::to_string(slot) + ".program";
}

Result saveSlotFiles(const std::string& folder, int slot, const Chip8::VirtualMachine& machine,
                     const sf::Image& picture, const SlotSaveCheck& check)
{
    const std::string notSaved = slotName(slot) + " was not saved. ";
    std::error_code folderError;
    std::filesystem::create_directories(folder, folderError);
    if (folderError)
        return Result::failure(slotName(slot) + " was not saved: cannot create the folder \"" + folder +
                               "\": " + folderError.message() + ".");

    const std::string statePath = slotStatePath(folder, slot), picturePath = slotPicturePath(folder, slot);
    const std::string stateBytes = stateFileBytes(machine);
    std::string pictureBytes;
    if (const Result encoded = encodePicture(picture, picturePath, pictureBytes); !encoded)
        return Result::failure(notSaved + encoded.message());
    const std::string pair = pairRecord(stateBytes, pictureBytes);

    auto run = [&check](SlotSaveStep step, const std::function<Result()>& action) {
        Result allowed = check ? check(step) : Result();
        return allowed ? action() : allowed;
    };
    // Declared outside the loop because the staged content has to last until place() is called
    // further down.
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
        const Result written =
            run(write.step, [&] { return write.file.write(write.path, write.bytes.data(), write.bytes.size()); });
        if (!written)
            return Result::failure(notSaved + written.message()); // every temporary goes with its StagedFile
    }

    // Picture first: until the record is placed, the slot shows no preview rather
    // than a wrong one, and a failure keeps the old state.
    if (const Result placed = run(SlotSaveStep::PlacePicture, [&] { return pictureFile.place(); }); !placed)
        return Result::failure(notSaved + placed.message());
    if (const Result placed = run(SlotSaveStep::PlaceState, [&] { return stateFile.place(); }); !placed)
        return Result::failure(notSaved + placed.message() + " The slot keeps its old state, without a preview.");
    if (const Result placed = run(SlotSaveStep::PlacePair, [&] { return pairFile.place(); }); !placed)
        return Result::failure(slotName(slot) + " holds the new state, but its preview cannot be shown. " +
                               placed.message());
    return {};
}

Result loadSlotFiles(const std::string& folder, int slot, Chip8::VirtualMachine& machine)
{
    const std::string path = slotStatePath(folder, slot);
    std::error_code missing;
    if (!std::filesystem::exists(path, missing))
        return Result::failure(slotName(slot) + " is empty.");
    return loadStateFile(path, machine);
}

Result saveSlotProgram(const std::string& folder, int slot, const Chip8::VirtualMachine& machine,
                       const SlotProgram& program)
{
    // loadSlotProgram reads these fields in this same order, so both must be changed together.
    const std::string record = programHeader + field("state", digest(stateFileBytes(machine))) +
                               field("source", program.builtIn ? "built-in" : "file") + field("path", program.path) +
                               field("title", program.title) +
                               field("program", std::string(program.bytes.begin(), program.bytes.end()));
    const Result written = Platform::writeFileAtomically(slotProgramPath(folder, slot), record.data(), record.size());
    if (written)
        return {};
    // An older record may still be in place after the failed write; loadSlotProgram passes over it
    // when its digest is of another state.
    return Result::failure(slotName(slot) + " holds the new state, but not the program it came from: Stop will "
                                            "restart the program loaded then. " + written.message());
}

std::optional<SlotProgram> loadSlotProgram(const std::string& folder, int slot, std::string& problem)
{
    problem.clear();
    const std::string path = slotProgramPath(folder, slot);
    std::error_code missing;
    if (!std::filesystem::exists(path, missing))
        return std::nullopt;
    std::string record, state;
    if (const Result read = readFileBytes(path, maxProgramRecordSize, record); !read) {
        problem = read.message();
        return std::nullopt;
    }
    if (!readFileBytes(slotStatePath(folder, slot), maxStateFileSize, state))
        return std::nullopt; // the state's own load says what is wrong with it
    SlotProgram program;
    std::string stateDigest, source, bytes;
    std::size_t at = std::strlen(programHeader);
    // The && chain runs left to right, so each readField starts where the one before left `at`,
    // and the first failure stops the reading. Requiring `at` to end at the record's size refuses
    // bytes after the last field.
    const bool whole = record.compare(0, at, programHeader) == 0 && readField(record, at, "state", stateDigest) &&
                       readField(record, at, "source", source) && readField(record, at, "path", program.path) &&
                       readField(record, at, "title", program.title) && readField(record, at, "program", bytes) &&
                       at == record.size() && (source == "built-in" || source == "file") && !bytes.empty() &&
                       bytes.size() <= largestProgramSize;
    if (!whole) {
        problem = "the record of its program, \"" + path + "\", is damaged";
        return std::nullopt;
    }
    // Compared after the check for damage, so a damaged record is reported even when the slot's
    // state has been replaced since.
    if (stateDigest != digest(state))
        return std::nullopt;
    program.builtIn = source == "built-in";
    program.bytes.assign(bytes.begin(), bytes.end());
    return program;
}

bool slotPictureBelongs(const std::string& folder, int slot)
{
    const std::string pairPath = slotPairPath(folder, slot);
    std::error_code missing;
    if (!std::filesystem::exists(pairPath, missing))
        return true;
    std::string pair, state, picture;
    // Building the record anew from both files and comparing whole texts saves parsing it. A file
    // that cannot be read makes the answer false, and UINT64_MAX leaves the picture without a
    // practical size limit.
    return readFileBytes(pairPath, maxPairSize, pair) &&
           readFileBytes(slotStatePath(folder, slot), maxStateFileSize, state) &&
           readFileBytes(slotPicturePath(folder, slot), UINT64_MAX, picture) &&
           pair == pairRecord(state, picture);
}

void removeSlotLeftovers(const std::string& folder)
{
    // These names must stay in step with slotStatePath, slotPicturePath, slotPairPath and
    // slotProgramPath. regex_match has to match the whole name, so "slot1.pair" passes and
    // "myslot1.pair" does not.
    static const std::regex slotFile("savedstate[0-9]+\\.c8state|screenshot[0-9]+\\.png|slot[0-9]+\\.(pair|program)");
    Platform::removeStagedLeftovers(folder, [](const std::string& target) { return std::regex_match(target, slotFile); });
}
