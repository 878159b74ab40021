#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Turns Octo assembly source (.8o) into CHIP-8, SUPER-CHIP and XO-CHIP program bytes, with the
// debug information a source-level debugger needs. No window, no files: text in, bytes out.
namespace Assembler {

// What is wrong with a source, and where: the message is in the user's words
// ("undefined name 'show-rule'"), the position is 1-based.
struct Fault {
    std::string file;    // the file name given to assemble()
    int line = 0;        // 1-based line of the fault (for a name never defined: its first use)
    int column = 0;      // 1-based column, counted in characters
    std::string message; // what is wrong, without the position

    // "FILE:LINE:COLUMN: message", as compilers write it.
    std::string text() const;
};

// A `:monitor`: a stretch of memory or of the v registers the debugger keeps in view.
struct Monitor {
    std::string name;            // the base as written in the source: "foobar", "v3", "{ HERE - 4 }"
    bool isRegister = false;     // the base is a v register rather than an address
    std::uint16_t address = 0;   // the base address, or the register's number when isRegister
    int length = 0;              // bytes shown, when no format is given (0 when a format is)
    std::string format;          // the format string ("x:%2i y:%2i"), escapes decoded; empty when a length is given
    int line = 0;                // the source line of the directive
};

// What wrote a byte of the program.
enum class ByteUse : std::uint8_t { Unwritten, Instruction, Data };

// Everything a debugger can learn from the source about the bytes.
struct DebugInfo {
    std::map<std::string, std::uint16_t> labels;      // every label (`: name`, `:next`) and its address
    std::map<std::string, std::uint8_t> aliases;      // `:alias` names and their register (0-15), last definition
    std::map<std::string, double> constants;          // `:const` and `:calc` names and their final value (`:calc` may give fractions)
    std::map<std::uint16_t, std::string> breakpoints; // `:breakpoint` address and name (the first when several share an address)
    std::vector<Monitor> monitors;                    // `:monitor`s in source order
    std::vector<int> lines;                           // source line of each byte of Program::bytes (0 for a byte no statement wrote)
    std::vector<ByteUse> uses;                        // per byte of Program::bytes: Instruction for every byte of an instruction (the jump to main included), Data for `:byte`, numbers, strings, `:pointer`; Unwritten for gaps

    // A file of the program's source, with its text for listings.
    struct SourceFile { std::string path; std::vector<std::string> lines; };
    std::vector<SourceFile> files;           // files[0] the file assembled, then each included file once
    std::vector<std::uint16_t> lineFiles;   // per byte, parallel to `lines`: the index in `files` of the file that line is in

    // Each label's place in the order the source defines its names (a later one is greater):
    // of several labels at one address, the one defined last, nearest the code, names it.
    std::map<std::string, std::uint32_t> labelOrder;
};

// An assembled program.
struct Program {
    std::vector<std::uint8_t> bytes; // the memory image from 0x200, trailing zero bytes left off (at most 65,024 bytes)
    DebugInfo debug;                 // names, breakpoints, monitors and lines
};

// The outcome of assemble(): a program or the fault that stopped it. The compiler insists on
// its being read, as a fault ignored would look like an empty program.
class [[nodiscard]] Result {
public:
    Result(Program program) : outcome(std::move(program)) {}
    Result(Fault fault) : outcome(std::move(fault)) {}

    // True when the source assembled.
    bool ok() const { return std::holds_alternative<Program>(outcome); }
    explicit operator bool() const { return ok(); }
    // The program; only when ok().
    const Program& program() const { return std::get<Program>(outcome); }
    Program& program() { return std::get<Program>(outcome); }
    // The fault; only when !ok().
    const Fault& fault() const { return std::get<Fault>(outcome); }

private:
    std::variant<Program, Fault> outcome;
};

// Assembles `source` (the whole text of a .8o file; a UTF-8 byte-order mark at its start is
// skipped). `fileName` names the file in a fault and as the debug information's only file.
// Never throws for any source, and bounds macro expansion, output size and expression depth
// so that no input hangs it.
[[nodiscard]] Result assemble(std::string_view source, std::string_view fileName);

// The lines of a source's text as DebugInfo::SourceFile keeps them: without a byte-order mark,
// the line breaks and a CR before a break; a last line without a break counts.
std::vector<std::string> listedLines(std::string_view text);

} // namespace Assembler
