/*
 * Observes a session while a file is open and writes a line for each instruction that runs.
 * onInstruction is called before the instruction runs, so it only keeps the registers as they are
 * then; the next call, or close, compares them with the machine's and adds the line. Lines gather
 * in a buffer, and the first write failure stays in problem until close tells it.
 */
#include "console/Tracer.h"

#include "debugger/HexText.h"
#include "debugger/MachineDisassembly.h"

#include <cerrno>
#include <charconv>
#include <cstring>

#include <sys/stat.h>

namespace {

// Bytes gathered before a write: large enough that writing is rare, small enough to stay in cache.
constexpr std::size_t bufferLimit = 256 * 1024;

// The calls for one line share first, which puts a space between changes but none before the
// first: "V0=0x1 I=0x300".
void appendChange(std::string& out, bool& first, const char* name, std::uint32_t value)
{
    if (!first)
        out += ' ';
    first = false;
    out += name;
    out += "=0x";
    appendHex(out, value);
}

} // namespace

Tracer::Tracer(Session& owner) : session(owner) {}

Tracer::~Tracer()
{
    // Whoever opened the trace closes it and reports; here only what is buffered is saved.
    static_cast<void>(close());
}

Chip8::Result Tracer::open(const std::string& newPath, const std::vector<std::string>& inUse)
{
    // Comes before the new path is looked at, so a refusal leaves no trace open.
    const Chip8::Result closing = close();
    // The trace closed here may have failed too: that is told along with this refusal.
    const auto refuse = [&closing, &newPath](const std::string& reason) {
        const std::string refusal = "cannot write the trace file " + newPath + ": " + reason;
        return Chip8::Result::failure(closing ? refusal : closing.message() + "; " + refusal);
    };
    struct stat target {};
    // When stat fails, as for a file that does not exist yet, the checks are skipped and fopen
    // creates the file or gives the reason.
    if (stat(newPath.c_str(), &target) == 0) {
        if (S_ISDIR(target.st_mode))
            return refuse("it is a folder");
        if (!S_ISREG(target.st_mode) && !S_ISCHR(target.st_mode))
            return refuse(S_ISFIFO(target.st_mode) ? "it is a pipe, not a regular file" : "it is not a regular file");
        for (const std::string& used : inUse) {
            struct stat other {};
            // Device and inode together identify a file, so a link or another spelling of the path
            // is recognised. Opening with "w" would empty it.
            if (stat(used.c_str(), &other) == 0 && other.st_dev == target.st_dev && other.st_ino == target.st_ino)
                return refuse("it is " + used + ", which this run reads");
        }
    }
    file = std::fopen(newPath.c_str(), "w");
    if (!file)
        return refuse(std::strerror(errno));
    path = newPath;
    problem.clear();
    // The size is compared with the limit only after a whole line was added, hence the extra room.
    buffer.reserve(bufferLimit + 256);
    session.observer = this;
    return closing;
}

Chip8::Result Tracer::close()
{
    if (!file)
        return {};
    if (session.observer == this)
        session.observer = nullptr;
    if (session.machine.debugger == this) // no run may reach a closed trace
        session.machine.debugger = next;
    // The last instruction has no following one to complete its line, so it is done here while the
    // file is still open.
    if (pending)
        completeLine();
    writeBuffer();
    // fclose writes what stdio still holds, so it can fail even when no fwrite did.
    if (std::fclose(file) != 0 && problem.empty())
        problem = std::strerror(errno);
    file = nullptr;
    if (problem.empty())
        return {};
    return Chip8::Result::failure("cannot write the trace file " + path + ": " + problem);
}

void Tracer::attach(Chip8::VirtualMachine*) {}

Tracer::Registers Tracer::registersOf(const Chip8::VirtualMachine& machine)
{
    Registers r{};
    std::memcpy(r.V, machine.V, sizeof r.V);
    r.I = machine.I;
    r.sp = machine.sp;
    r.dt = machine.delayTimer;
    r.st = machine.soundTimer;
    return r;
}

bool Tracer::onInstruction(std::uint16_t instruction)
{
    // Done before next is asked: if next stops this instruction, the previous line is already
    // complete and nothing is pending.
    if (pending)
        completeLine();
    if (next && !next->onInstruction(instruction))
        return false; // stopped before it: it does not run
    const Chip8::VirtualMachine& machine = session.machine;
    pending = true;
    frame = session.framesRun; // counted as its frame begins, so frames number from 1
    pc = machine.pc;
    word = instruction;
    // Read now, since the instruction may change memory before its line is written.
    nextWord = memoryWord(machine, machine.pc + 2LL);
    before = registersOf(machine);
    return true;
}

void Tracer::completeLine()
{
    pending = false;
    const Chip8::VirtualMachine& machine = session.machine;
    const Registers after = registersOf(machine);
    char digits[24];
    // The largest 64-bit number has 20 digits, so it always fits.
    buffer.append(digits, std::to_chars(digits, digits + sizeof digits, frame).ptr);
    buffer += "\t0x";
    appendHex(buffer, pc);
    buffer += '\t';
    appendWord(buffer, word);
    buffer += '\t';
    appendDisassembly(buffer, machine, word, nextWord);
    buffer += '\t';
    bool first = true;
    static const char* const names[16] = {"V0", "V1", "V2", "V3", "V4", "V5", "V6", "V7",
                                          "V8", "V9", "VA", "VB", "VC", "VD", "VE", "VF"};
    for (int x = 0; x < 16; ++x)
        if (after.V[x] != before.V[x])
            appendChange(buffer, first, names[x], after.V[x]);
    if (after.I != before.I)
        appendChange(buffer, first, "I", after.I);
    if (after.sp != before.sp)
        appendChange(buffer, first, "sp", after.sp);
    if (after.dt != before.dt)
        appendChange(buffer, first, "dt", after.dt);
    if (after.st != before.st)
        appendChange(buffer, first, "st", after.st);
    buffer += '\n';
    if (buffer.size() >= bufferLimit)
        writeBuffer();
}

void Tracer::writeBuffer()
{
    if (!buffer.empty() && problem.empty() && std::fwrite(buffer.data(), 1, buffer.size(), file) != buffer.size())
        problem = std::strerror(errno);
    // Emptied after a failure too, so that a long run does not fill memory with lines that cannot
    // be written.
    buffer.clear();
}
