/*
 * Renders a monitor as text from a running machine's memory or V registers. A small reader hands
 * out the bytes in order and keeps the position, so successive directives of a format continue
 * where the one before stopped. Without a format the bytes are listed in hex.
 */
#include "debugger/MonitorText.h"

#include "debugger/HexText.h"
#include "vm/VirtualMachine.h"

#include <cctype>

namespace {

// Reads the monitored bytes in order, one at a time.
class MonitorBytes {
public:
    MonitorBytes(const Assembler::Monitor& watched, const Chip8::VirtualMachine& m) : monitor(watched), machine(m) {}

    std::uint8_t next()
    {
        // The offset advances on every read, even past the last register, where 0 is returned;
        // memory addresses wrap instead.
        const unsigned at = monitor.address + offset++;
        if (monitor.isRegister)
            return at < 16 ? machine.V[at] : 0;
        return machine.memory[at % machine.memorySize()];
    }

private:
    const Assembler::Monitor& monitor;
    const Chip8::VirtualMachine& machine;
    unsigned offset = 0;
};

} // namespace

std::string monitorText(const Assembler::Monitor& monitor, const Chip8::VirtualMachine& machine)
{
    MonitorBytes bytes(monitor, machine);
    std::string out;
    if (monitor.format.empty()) {
        for (int i = 0; i < monitor.length; ++i) {
            if (i)
                out += ' ';
            appendByte(out, bytes.next());
        }
        return out;
    }
    const std::string& format = monitor.format;
    for (std::size_t at = 0; at < format.size(); ++at) {
        // A % that ends the format has no directive after it and is copied like other text.
        if (format[at] != '%' || at + 1 == format.size()) {
            out += format[at];
            continue;
        }
        std::size_t kind = at + 1;
        int count = 0;
        while (kind < format.size() && std::isdigit(static_cast<unsigned char>(format[kind])) && count < 8)
            count = count * 10 + (format[kind++] - '0');
        if (kind == format.size() || std::string_view("bixc").find(format[kind]) == std::string_view::npos) {
            // Only the % is copied; the loop then goes on with the character after it, so "%5z"
            // comes out unchanged.
            out += format[at]; // not a directive: copied as written
            continue;
        }
        count = count == 0 ? 1 : count;
        const char how = format[kind];
        std::uint64_t value = 0;
        std::string digits;
        for (int i = 0; i < count; ++i) {
            const std::uint8_t byte = bytes.next();
            // Earlier bytes move up, so 01 followed by 2A gives 0x012A, printed by %2i as 298.
            value = value << 8 | byte;
            if (how == 'x')
                appendByte(digits, byte);
            else if (how == 'b')
                for (int bit = 7; bit >= 0; --bit)
                    digits += (byte >> bit & 1) ? '1' : '0';
            else if (how == 'c')
                digits += std::isprint(byte & 0x7F) ? static_cast<char>(byte & 0x7F) : '.';
        }
        out += how == 'i' ? std::to_string(value) : digits;
        // Moves to the directive's letter; the loop's own step then passes it.
        at = kind;
    }
    return out;
}
