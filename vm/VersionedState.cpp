/*
 * Writes the state of a machine running any profile but native as a header followed by tagged
 * sections, and reads such bytes back. Loading goes through readHeader, findSections and
 * checkValues in that order, each relying on what the one before has established: the profile
 * decides which sections are expected, and the sections found supply the values to check. They
 * share a Parsed record whose pointers lead into the caller's bytes. The machine is changed only
 * after all three succeed, so a refused state leaves it as it was. Saving and loading both take
 * section lengths from payloadSize, which keeps the two in step.
 */
#include "vm/VersionedState.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>

#include "vm/ByteOrder.h"
#include "vm/VirtualMachine.h"

namespace Chip8 {

namespace {

namespace L = VersionedStateLayout;

// The sections of format version 1, in the order they are written. New kinds of state
// (more memory, more planes) come as new sections, so older readers refuse them by tag.
enum Section : std::size_t {
    // These values index sectionTable and Parsed::payload, so the table must list its entries in
    // this same order.
    quirkSection,
    speedSection,
    blockSection,
    memorySection,
    runSection,
    xoChipSection, // XO-CHIP profiles only
    // Stays last, because it sizes the table and the payload array and ends the loops over the
    // sections.
    sectionCount
};

struct SectionInfo {
    // Four characters with no terminating zero, so tags are compared and copied by length, not as
    // C strings.
    char tag[4];      // as written in the section header
    const char* name; // for messages
};

constexpr SectionInfo sectionTable[sectionCount] = {
    {{'Q', 'R', 'K', 'S'}, "quirks"},
    {{'S', 'P', 'E', 'D'}, "speed"},
    {{'B', 'L', 'C', 'K'}, "machine block"},
    {{'M', 'E', 'M', 'X'}, "memory beyond the machine block"},
    {{'R', 'U', 'N', 'S'}, "run state"},
    {{'X', 'O', 'C', 'H'}, "XO-CHIP planes, audio and flags"},
};

// Payload bytes of a section in a state of this profile; 0 for a section the profile has not.
std::size_t payloadSize(Section section, const Profile& profile)
{
    // A length of 0 makes saving leave the section out and loading refuse it if present. The
    // memory section is such a case when the profile has no more memory than native. The default
    // covers runSection, so a new section needs a case of its own.
    switch (section) {
    case quirkSection:
    case speedSection:
        return 4;
    case blockSection:
        return machineStateSize;
    case memorySection:
        return profile.memorySize - nativeMemorySize;
    case xoChipSection:
        return runsXoChip(profile) ? XoChipOffset::size : 0;
    default:
        return RunOffset::size;
    }
}

// Bytes from a file as text for a message: anything unprintable becomes '?'.
std::string printable(const std::uint8_t* text, std::size_t size)
{
    // Starting from all '?' keeps the length, one character for each byte: the bytes 41 07 42 in
    // hex show as "A?B".
    std::string shown(size, '?');
    for (std::size_t i = 0; i < size; ++i)
        if (text[i] >= 0x20 && text[i] < 0x7F)
            shown[i] = static_cast<char>(text[i]);
    return shown;
}

std::string number(std::uint64_t value) { return std::to_string(value); }

// Where each section's payload starts inside the bytes, once they have been checked.
struct Parsed {
    // Set by readHeader on success; findSections and checkValues use it without a null check.
    const Profile* profile = nullptr;
    // Null means the section was not found. The pointers lead into the bytes being loaded, which
    // must stay alive and unchanged while this is in use.
    const std::uint8_t* payload[sectionCount] = {};
};

Result readHeader(const std::uint8_t* bytes, std::size_t size, Parsed& parsed)
{
    if (size < sizeof L::magic || std::memcmp(bytes, L::magic, sizeof L::magic) != 0)
        return Result::failure("it does not start with \"C8VMSTAT\", so it is not a chip8vm saved state.");
    if (size < L::sizeOffset)
        return Result::failure("it is cut short: it ends inside its header.");
    // The version is judged before the rest of the header is required, so a state of a newer
    // format is reported as newer even when its header is shorter than this one's.
    const std::uint32_t version = loadLittleEndian(bytes, L::versionOffset, 4);
    if (version > L::version)
        return Result::failure("it was made by a newer chip8vm (state format " + number(version) +
                               "; this one reads up to " + number(L::version) + ").");
    if (version == 0)
        return Result::failure("its state format 0 does not exist.");
    if (size < L::headerSize)
        return Result::failure("it is cut short: it ends inside its header.");
    const std::uint32_t declared = loadLittleEndian(bytes, L::sizeOffset, 4);
    if (declared > size)
        return Result::failure("it is cut short: only " + number(size) + " of its " + number(declared) +
                               " bytes are there.");
    // Bytes beyond the declared size are refused too, so findSections can take the buffer's size
    // as the end of the state.
    if (declared < size)
        return Result::failure("it is " + number(size) + " bytes, but its header says " + number(declared) + ".");

    const std::uint8_t* field = bytes + L::profileOffset;
    const std::uint8_t* fieldEnd = field + L::profileIdSize;
    const std::uint8_t* idEnd = std::find(field, fieldEnd, 0);
    // The name must have at least one character and a zero after it, and the rest of the field
    // must be zeros. Without a zero, idEnd equals fieldEnd.
    if (idEnd == field || idEnd == fieldEnd || std::any_of(idEnd, fieldEnd, [](std::uint8_t b) { return b != 0; }))
        return Result::failure("its profile name is damaged.");
    const std::string id(field, idEnd);
    parsed.profile = findProfile(id);
    if (!parsed.profile)
        return Result::failure("it is for the profile \"" + printable(field, id.size()) +
                               "\", which this chip8vm does not know.");
    if (isNative(*parsed.profile))
        return Result::failure("it names the profile native, whose saved states are the " + number(machineStateSize) +
                               "-byte block, not this format.");
    return {};
}

Result findSections(const std::uint8_t* bytes, std::size_t size, Parsed& parsed)
{
    std::size_t at = L::headerSize;
    // Sections are accepted in any order. Inside the loop `at` is below size, so size - at cannot
    // wrap around.
    while (at < size) {
        if (size - at < L::sectionHeaderSize)
            return Result::failure("it is cut short: it ends inside a section header.");
        const std::uint8_t* tag = bytes + at;
        const std::uint32_t flags = loadLittleEndian(bytes, at + 4, 4);
        const std::uint32_t length = loadLittleEndian(bytes, at + 8, 4);
        at += L::sectionHeaderSize;
        const std::string shownTag = "\"" + printable(tag, 4) + "\"";
        // Compared with the bytes left instead of adding length to `at`, so a huge length cannot
        // overflow the sum. With 20 bytes left, a length of 21 is refused and 20 ends the state
        // exactly.
        if (length > size - at)
            return Result::failure("its section " + shownTag + " runs past the end of the state.");
        const auto known = std::find_if(std::begin(sectionTable), std::end(sectionTable),
                                        [tag](const SectionInfo& info) { return std::memcmp(info.tag, tag, 4) == 0; });
        if (known == std::end(sectionTable)) {
            // An unknown section without the required flag is skipped by its length, so a later
            // writer can add optional data that this reader passes over.
            if (flags & L::requiredFlag)
                return Result::failure("it holds a section " + shownTag +
                                       " that this chip8vm cannot read; it was probably made by a newer chip8vm.");
        } else {
            // The table is in enum order, so the entry's index is the Section value.
            const auto section = static_cast<Section>(known - std::begin(sectionTable));
            const std::size_t expected = payloadSize(section, *parsed.profile);
            if (parsed.payload[section])
                return Result::failure(std::string("it holds its ") + known->name + " twice.");
            if (expected == 0)
                return Result::failure(std::string("it holds ") + known->name + ", which the profile " +
                                       std::string(parsed.profile->id) + " does not have.");
            // Lengths must match exactly, so later code can read a payload at fixed offsets with
            // no bounds checks of its own.
            if (length != expected)
                return Result::failure(std::string("its ") + known->name + " is " + number(length) +
                                       " bytes, but the profile " + std::string(parsed.profile->id) + " needs " +
                                       number(expected) + ".");
            parsed.payload[section] = bytes + at;
        }
        at += length;
    }
    // After this loop each section the profile has is known to be present, which is why
    // checkValues reads the payloads without testing for null.
    for (std::size_t section = 0; section < sectionCount; ++section)
        if (!parsed.payload[section] && payloadSize(static_cast<Section>(section), *parsed.profile) != 0)
            return Result::failure(std::string("it lacks its ") + sectionTable[section].name + ".");
    return {};
}

// Only planes 1 and 2 exist, in the plane mask and in the display cells.
Result checkXoChip(const std::uint8_t* xoChip, const MachineState& block)
{
    const unsigned planeMask = xoChip[XoChipOffset::planeMask];
    // Planes 1 and 2 are bits 0 and 1, so 3 selects both and anything higher names a plane that
    // does not exist.
    if (planeMask > 3)
        return Result::failure("its plane mask " + number(planeMask) + " is not one of 0 to 3.");
    const auto cells = block.begin() + StateOffset::display;
    const auto beyond = std::find_if(cells, cells + StateOffset::displaySize, [](std::uint8_t cell) { return cell > 3; });
    if (beyond != cells + StateOffset::displaySize)
        return Result::failure("its display cell " + number(static_cast<std::size_t>(beyond - cells)) + " holds " +
                               number(*beyond) + ", but only planes 1 and 2 exist (0 to 3).");
    return {};
}

Result checkValues(const Parsed& parsed, const MachineState& block)
{
    // The quirk, speed and run payloads are read here without null checks, as findSections has
    // already made sure of them.
    const QuirkSet quirks = QuirkSet::fromBits(loadLittleEndian(parsed.payload[quirkSection], 0, 4));
    if (quirks.unknownBits() != 0) {
        std::ostringstream bits;
        bits << std::hex << std::uppercase << quirks.unknownBits();
        return Result::failure("it turns on quirks this chip8vm does not know (bits 0x" + bits.str() + ").");
    }
    const std::uint32_t speed = loadLittleEndian(parsed.payload[speedSection], 0, 4);
    // A speed of 0 would give a frame no instructions to run, so the range starts at 1.
    if (speed == 0 || speed > maxInstructionsPerFrame)
        return Result::failure("its speed of " + number(speed) + " instructions a frame is not one from 1 to " +
                               number(maxInstructionsPerFrame) + ".");
    // The block gets the check from checkState, whose message is set inside this one so the user
    // sees the particular cause.
    if (const Result sound = checkState(block); !sound)
        return Result::failure("the machine cannot run it: " + sound.message() + ".");
    // A single step counts up to the speed, which may be lowered afterwards; never past the ceiling.
    const std::uint32_t progress = loadLittleEndian(parsed.payload[runSection], 0, 4);
    if (progress > maxInstructionsPerFrame)
        return Result::failure("its frame progress of " + number(progress) + " instructions is above " +
                               number(maxInstructionsPerFrame) + ".");
    // The byte after the four of the frame progress is read as signed, so 0xFF becomes -1, no
    // wait.
    const auto releaseWait = static_cast<std::int8_t>(parsed.payload[runSection][4]);
    if (releaseWait < -1 || releaseWait > 15)
        return Result::failure("its key release wait " + std::to_string(releaseWait) +
                               " is neither -1 (none) nor a keypad position from 0 to 15.");
    return runsXoChip(*parsed.profile) ? checkXoChip(parsed.payload[xoChipSection], block) : Result();
}

// Where each section's fields are kept in a machine; none for the sections of settings.
StateArea areaOf(Section section)
{
    switch (section) {
    case blockSection: return StateArea::block;
    case memorySection: return StateArea::memoryBeyond;
    case runSection: return StateArea::run;
    case xoChipSection: return StateArea::xoChip;
    default: return StateArea::none;
    }
}

} // namespace

bool isVersionedState(const std::uint8_t* bytes, std::size_t size)
{
    // A native state is a bare block of machineStateSize bytes that could happen to begin with the
    // magic, so that size is ruled out first. No complete versioned state is lost by this, since
    // it holds such a block plus its headers and is longer.
    return size != machineStateSize && size >= sizeof L::magic && std::memcmp(bytes, L::magic, sizeof L::magic) == 0;
}

std::vector<std::uint8_t> saveVersionedState(const VirtualMachine& machine)
{
    const Profile& profile = *machine.profile;
    // Native has no versioned form, so the caller gets an empty vector and not a state.
    if (isNative(profile))
        return {};
    // Room for every section at once: growing by section would copy the memory again and again.
    std::size_t total = L::headerSize;
    for (std::size_t section = 0; section < sectionCount; ++section)
        if (const std::size_t length = payloadSize(static_cast<Section>(section), profile))
            total += L::sectionHeaderSize + length;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(total);
    // The resize fills the header with zeros, which supplies the padding after the profile name
    // that readHeader insists on.
    bytes.resize(L::headerSize);
    std::copy(std::begin(L::magic), std::end(L::magic), bytes.begin());
    storeLittleEndian(bytes, L::versionOffset, L::version, 4);
    // At most profileIdSize - 1 characters are copied, so at least one zero ends the name.
    std::copy_n(profile.id.begin(), std::min(profile.id.size(), L::profileIdSize - 1), bytes.begin() + L::profileOffset);

    // Appends a section header and room for its payload; returns where the payload starts.
    const auto append = [&](Section section) {
        const std::size_t at = bytes.size();
        const std::size_t length = payloadSize(section, profile);
        bytes.resize(at + L::sectionHeaderSize + length);
        std::copy(std::begin(sectionTable[section].tag), std::end(sectionTable[section].tag), bytes.begin() + at);
        storeLittleEndian(bytes, at + 4, L::requiredFlag, 4);
        storeLittleEndian(bytes, at + 8, static_cast<std::uint32_t>(length), 4);
        // The iterator is good only until the vector next reallocates, so each caller fills the
        // payload before appending another section.
        return bytes.begin() + static_cast<std::ptrdiff_t>(at + L::sectionHeaderSize);
    };
    storeLittleEndian(append(quirkSection), 0, machine.quirks.bits(), 4);
    storeLittleEndian(append(speedSection), 0, machine.instructionsPerFrame, 4);
    for (Section section : {blockSection, memorySection, runSection, xoChipSection})
        if (const std::size_t length = payloadSize(section, profile))
            storeArea(machine, areaOf(section), append(section), length);
    // Written last, when the vector has its final length; readHeader demands that the two agree
    // exactly.
    storeLittleEndian(bytes, L::sizeOffset, static_cast<std::uint32_t>(bytes.size()), 4);
    return bytes;
}

Result loadVersionedState(VirtualMachine& machine, const std::uint8_t* bytes, std::size_t size)
{
    Parsed parsed;
    if (Result header = readHeader(bytes, size, parsed); !header)
        return header;
    if (Result sections = findSections(bytes, size, parsed); !sections)
        return sections;
    MachineState block;
    // The checks take the block as a MachineState, so it is copied out first and the machine
    // itself is not yet touched.
    std::copy_n(parsed.payload[blockSection], machineStateSize, block.begin());
    if (Result values = checkValues(parsed, block); !values)
        return values;

    const Profile& profile = *parsed.profile;
    // From here on nothing can fail, so the machine is never left half loaded.
    machine.profile = &profile;
    machine.quirks = QuirkSet::fromBits(loadLittleEndian(parsed.payload[quirkSection], 0, 4));
    machine.instructionsPerFrame = loadLittleEndian(parsed.payload[speedSection], 0, 4);
    // The profile never reaches past its memory; a machine loaded there holds zeros as after a
    // reset, and a profile without XO-CHIP's section has its fields as after a reset.
    std::fill(machine.memory + profile.memorySize, std::end(machine.memory), std::uint8_t{0});
    std::vector<std::uint8_t> afterReset(XoChipOffset::size);
    storeArea(initialFields, StateArea::xoChip, afterReset, afterReset.size());
    // Reset values go in before the sections are loaded, so a state that has an XO-CHIP section
    // overwrites them and one without it keeps nothing from the program that ran before.
    loadArea(machine, StateArea::xoChip, afterReset, afterReset.size());
    for (Section section : {blockSection, memorySection, runSection, xoChipSection})
        if (parsed.payload[section])
            loadArea(machine, areaOf(section), parsed.payload[section], payloadSize(section, profile));
    // The machine reaches addresses past its memory (BNNN from near the end, the last word
    // run through) and runs them as they wrap; taken wrapped here, every reader of the
    // loaded machine (the debugger, the error texts) sees the word that runs.
    const unsigned mask = profile.memorySize - 1;
    // Must follow the loading above, or the loaded values would replace the wrapped ones. The mask
    // is the one PlatformInterpreter::mapAddress applies: with 0x1000 bytes of memory it is 0xFFF,
    // and a pc of 0x1004 becomes 0x004.
    machine.pc = static_cast<std::uint16_t>(machine.pc & mask);
    for (std::uint16_t& entry : machine.stack)
        entry = static_cast<std::uint16_t>(entry & mask);
    // Key polls noted before the load belong to the earlier run and must not count for the loaded
    // one.
    std::fill(std::begin(machine.keyPolled), std::end(machine.keyPolled), false);
    return {};
}

} // namespace Chip8
