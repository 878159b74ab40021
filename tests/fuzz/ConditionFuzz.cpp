/*
 * Parses arbitrary bytes as a condition and, if that succeeds, evaluates it on a machine filled
 * from the same bytes. A parse must give either a condition or an error, and holds must agree with
 * value.
 */
#include "debugger/Condition.h"
#include "tests/fuzz/FuzzFinding.h"
#include "tests/fuzz/FuzzTargets.h"
#include "vm/VirtualMachine.h"

#include <string>
#include <string_view>

namespace {

// A machine whose registers and memory hold the input's own bytes, so that conditions read
// varied values, memory addresses near and beyond the end included.
Chip8::VirtualMachine& machineFrom(const std::uint8_t* data, std::size_t size)
{
    // One machine serves all calls, so it is reset before each input is written into it.
    static Chip8::VirtualMachine machine;
    machine.reset();
    for (std::size_t k = 0; k < size && k < 16; ++k)
        machine.V[k] = data[k];
    // Bytes 16 and 17 form I, high byte first: 0x12 and 0x34 give 0x1234. Inputs shorter than 18
    // bytes use 0xFFF.
    machine.I = static_cast<std::uint16_t>(size > 17 ? data[16] << 8 | data[17] : 0xFFF);
    machine.memory[0xFFE] = 0x5A;
    return machine;
}

} // namespace

void fuzzCondition(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ParsedCondition parsed = Condition::parse(text);
    expect(parsed.condition.has_value() == parsed.error.empty(), "a parse gave both or neither a condition and an error");
    if (!parsed.condition) {
        expect(parsed.error.rfind("column ", 0) == 0, "an error does not name its column");
        // Skips the seven characters of "column "; stoul then stops at the first character after
        // the digits.
        const unsigned long column = std::stoul(parsed.error.substr(7));
        expect(column >= 1 && column <= size + 1, "an error names a column outside the text");
        return;
    }
    expect(parsed.condition->text() == text, "the condition lost its text");
    const Chip8::VirtualMachine& machine = machineFrom(data, size);
    const std::int64_t value = parsed.condition->value(machine);
    expect(parsed.condition->holds(machine) == (value != 0), "holds disagrees with the value");
    parsed.condition->explain(machine);
}
