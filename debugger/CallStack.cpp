/*
 * Turns the machine's return stack into text, one numbered line per level in use, then a pc line
 * when labelOf names it.
 */
#include "debugger/CallStack.h"

#include "vm/VirtualMachine.h"

#include <algorithm>
#include <iterator>

std::vector<std::string> callStackLines(const Chip8::VirtualMachine& machine, const SourceNames& names)
{
    std::vector<std::string> lines;
    // The clamp keeps reads inside the array.
    const int depth = std::min<int>(machine.sp, static_cast<int>(std::size(machine.stack)));
    for (int level = 0; level < depth; ++level)
        lines.push_back(std::to_string(level) + ' ' + namedAddress(machine.stack[level], names));
    if (!labelOf(machine.pc, names).empty())
        lines.push_back("pc " + namedAddress(machine.pc, names));
    return lines;
}
