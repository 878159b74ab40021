/*
 * Checks the text monitorText gives for watched memory or registers, with one machine holding
 * known bytes for the whole table. An empty format lists length bytes in hex, while the directives
 * of a format take successive bytes even when length is 0.
 */
#include "debugger/MonitorText.h"

#include "vm/VirtualMachine.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

Assembler::Monitor monitor(std::uint16_t address, int length, const char* format = "", bool isRegister = false)
{
    Assembler::Monitor made;
    made.name = "m";
    made.address = address;
    made.length = length;
    made.format = format;
    made.isRegister = isRegister;
    return made;
}

TEST(MonitorText, ShowsBytesAndFormatsOfMemoryAndRegisters)
{
    auto machine = std::make_unique<Chip8::VirtualMachine>();
    machine->reset();
    // "%x%2x|%c|%b" takes these as 01, 2C41, 0xA5 & 0x7F = 0x25 (%) and 11111111; %2i joins 0x01
    // and 0x2C into 300.
    const std::uint8_t bytes[] = {0x01, 0x2C, 0x41, 0xA5, 0xFF};
    std::copy(std::begin(bytes), std::end(bytes), machine->memory + 0x300);
    // V14 and V15 are the last registers, so three bytes from 14 run one past the end.
    machine->V[14] = 7;
    machine->V[15] = 0x42;
    const struct {
        Assembler::Monitor watched;
        const char* text;
    } cases[] = {
        {monitor(0x300, 3), "01 2C 41"},
        {monitor(0x300, 0), ""},
        {monitor(0x300, 0, "x:%2i y:%i"), "x:300 y:65"},          // two bytes, most significant first
        {monitor(0x300, 0, "%x%2x|%c|%b"), "012C41|%|11111111"},     // %c keeps 7 bits: 0xA5 is %
        {monitor(0x300, 0, "100%% %q\\n"), "100%% %q\\n"},          // not directives: copied
        {monitor(14, 3, "", true), "07 42 00"},                    // past VF reads 0
        {monitor(14, 0, "%c%c", true), ".B"},                      // 7 is no printable character
    };
    for (const auto& c : cases) {
        // An empty format would leave the trace blank, so the length stands in.
        SCOPED_TRACE(c.watched.format.empty() ? std::to_string(c.watched.length) : c.watched.format);
        EXPECT_EQ(monitorText(c.watched, *machine), c.text);
    }
}

} // namespace
