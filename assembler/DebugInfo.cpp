// What the debugger learns from the source: monitors, and the names and lines of the result.
#include "assembler/Assembly.h"

#include <algorithm>

namespace Assembler::internal {


void Assembly::monitor(const Token& at)
{
    Monitor made;
    made.line = at.line;
    const Token base = next();
    const int reg = registerOf(base);
    if (reg >= 0) {
        made.isRegister = true;
        made.address = static_cast<std::uint16_t>(reg);
        made.name = std::string(base.text);
    } else {
        const Operand address = settled(base, "':monitor'");
        made.address = static_cast<std::uint16_t>(fitting(address.value, 0, 0xFFFF, "16 bits", base));
        made.name = base.is("{") ? "{ " + numberText(address.value) + " }" : std::string(base.text);
    }
    const Token shape = next();
    if (shape.kind == Token::Kind::String) {
        made.format = characters(shape, "a monitor's format");
    } else {
        const Operand length = value(shape, false);
        if (!(length.value >= 0 && length.value <= memorySize))
            fail(shape, "a monitor's length must be from 0 to 65536, not " + numberText(length.value));
        made.length = static_cast<int>(length.value);
    }
    debug.monitors.push_back(std::move(made));
}

Program Assembly::result()
{
    Program program;
    std::uint32_t last = std::max(highest, programStart);
    // Trailing zero bytes are left off, as Octo does, but for those a `:byte` wrote: with them
    // a program that ends in zero bytes can be written as source.
    while (last > std::max(programStart, keptEnd) && memory[last - 1] == 0)
        --last;
    program.bytes.assign(memory.begin() + programStart, memory.begin() + last);
    debug.lines.assign(lineOf.begin() + programStart, lineOf.begin() + last);
    debug.uses.assign(useOf.begin() + programStart, useOf.begin() + last);
    for (const auto& [name, symbol] : symbols) {
        if (symbol.line == 0)
            continue;
        if (symbol.kind == Symbol::Kind::Label) {
            debug.labels.emplace(name, static_cast<std::uint16_t>(symbol.value));
            debug.labelOrder.emplace(name, symbol.order);
        }
        else if (symbol.kind == Symbol::Kind::Constant || symbol.kind == Symbol::Kind::Calc)
            debug.constants.emplace(name, symbol.value);
        else if (symbol.kind == Symbol::Kind::Alias)
            debug.aliases.emplace(name, static_cast<std::uint8_t>(symbol.value));
    }
    program.debug = std::move(debug);
    return program;
}

} // namespace Assembler::internal

namespace Assembler {

std::vector<std::string> listedLines(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

} // namespace Assembler
