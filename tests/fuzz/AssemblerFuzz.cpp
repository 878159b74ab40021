/*
 * Assembles arbitrary bytes as source text and checks what must hold for either outcome: a fault
 * has a message and a position within the source, and a program fits in memory with debug lines
 * that match its bytes.
 */
#include "assembler/Assembler.h"
#include "tests/fuzz/FuzzFinding.h"
#include "tests/fuzz/FuzzTargets.h"

#include <algorithm>
#include <string_view>

void fuzzAssembler(const std::uint8_t* data, std::size_t size)
{
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    const Assembler::Result result = Assembler::assemble(source, "fuzz.8o");
    if (!result) {
        const Assembler::Fault& fault = result.fault();
        // Text after the last newline counts as a line, even when empty: "a\n" has two lines and
        // an empty source has one.
        const long lines = std::count(source.begin(), source.end(), '\n') + 1;
        expect(fault.line >= 1 && fault.line <= lines, "a fault names a line outside the source");
        expect(fault.column >= 1 && static_cast<std::size_t>(fault.column) <= size + 1, "a fault names a column outside the source");
        expect(!fault.message.empty(), "a fault without a message");
        return;
    }
    const Assembler::Program& program = result.program();
    // The limit is 65024 bytes: 64 KiB less the 0x200 bytes below the program's start.
    expect(program.bytes.size() <= 0x10000 - 0x200, "the program is larger than memory");
    // Only `:byte` keeps a trailing zero byte.
    expect(program.bytes.empty() || program.bytes.back() != 0 || source.find(":byte") != std::string_view::npos,
           "a trailing zero byte was kept");
    expect(program.debug.lines.size() == program.bytes.size(), "the lines do not match the bytes");
    for (const auto& [name, address] : program.debug.labels)
        expect(!name.empty(), "a label without a name");
}
