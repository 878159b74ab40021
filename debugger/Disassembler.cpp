#include "debugger/Disassembler.h"

#include "debugger/HexText.h"

namespace {

// mnemonic + " V" + X
void appendOpRegister(std::string& out, const char* mnemonic, unsigned x)
{
    out += mnemonic;
    out += " V";
    appendHex(out, x);
}

// mnemonic + " V" + X + ", V" + Y
void appendOpRegisters(std::string& out, const char* mnemonic, unsigned x, unsigned y)
{
    appendOpRegister(out, mnemonic, x);
    out += ", V";
    appendHex(out, y);
}

// mnemonic + " V" + X + ", " + hex(value)
void appendOpRegisterValue(std::string& out, const char* mnemonic, unsigned x, unsigned value)
{
    appendOpRegister(out, mnemonic, x);
    out += ", ";
    appendHex(out, value);
}

// mnemonic + " " + hex(value)
void appendOpValue(std::string& out, const char* mnemonic, unsigned value)
{
    out += mnemonic;
    out += ' ';
    appendHex(out, value);
}

// The shift forms name Vy only when the machine actually shifts from it.
void appendShift(std::string& out, const char* mnemonic, unsigned x, unsigned y, bool shiftFromVy)
{
    if (shiftFromVy)
        appendOpRegisters(out, mnemonic, x, y);
    else
        appendOpRegister(out, mnemonic, x);
}

void appendSystem(std::string& out, unsigned nn, bool xoChip)
{
    if (xoChip && (nn >> 4 == 0xC || nn >> 4 == 0xD)) {
        appendOpValue(out, nn >> 4 == 0xC ? "scrolldown" : "scrollup", nn & 0xF);
        return;
    }
    switch (nn) {
    case 0xE0: out += "clearscreen"; break;
    case 0xEE: out += "return"; break;
    case 0xFB: out += "scrollright"; break;
    case 0xFC: out += "scrollleft"; break;
    case 0xFD: out += "exit"; break;
    case 0xFE: out += "disableschip"; break;
    case 0xFF: out += "enableschip"; break;
    default: break; // scroll-down and machine-code calls have no text
    }
}

void appendAlu(std::string& out, unsigned x, unsigned y, unsigned n, bool shiftFromVy)
{
    switch (n) {
    case 0x0: appendOpRegisters(out, "load", x, y); break;
    case 0x1: appendOpRegisters(out, "or", x, y); break;
    case 0x2: appendOpRegisters(out, "and", x, y); break;
    case 0x3: appendOpRegisters(out, "xor", x, y); break;
    case 0x4: appendOpRegisters(out, "add", x, y); break;
    case 0x5: appendOpRegisters(out, "sub", x, y); break;
    case 0x6: appendShift(out, "shiftright", x, y, shiftFromVy); break;
    case 0x7: appendOpRegisters(out, "sub", y, x); break; // VX = VY - VX reads as Y, X
    case 0xE: appendShift(out, "shiftleft", x, y, shiftFromVy); break;
    default: out += "NOT SUPPORTED: unknown alu opcode"; break;
    }
}

// XO-CHIP's F-group words beyond the others; false when `nn` is not one of them.
bool appendXoChipMisc(std::string& out, unsigned x, unsigned nn, std::uint16_t nextWord)
{
    switch (nn) {
    case 0x00:
        if (x != 0)
            return false;
        appendOpValue(out, "loadilong", nextWord);
        return true;
    case 0x01: appendOpValue(out, "planes", x); return true;
    case 0x02:
        if (x != 0)
            return false;
        out += "loadaudiopattern";
        return true;
    case 0x3A: appendOpRegister(out, "loadpitch", x); return true;
    default: return false;
    }
}

void appendMisc(std::string& out, unsigned x, unsigned nn, bool xoChip, std::uint16_t nextWord)
{
    if (xoChip && appendXoChipMisc(out, x, nn, nextWord))
        return;
    const char* mnemonic = nullptr;
    switch (nn) {
    case 0x07: appendOpRegister(out, "load", x); out += ", delaytimer"; return;
    case 0x0A: mnemonic = "waitforkeypress"; break;
    case 0x15: mnemonic = "loaddelaytimer"; break;
    case 0x18: mnemonic = "loadsoundtimer"; break;
    case 0x1E: mnemonic = "addi"; break;
    case 0x29: mnemonic = "loadifont5"; break;
    case 0x30: mnemonic = "loadifont10"; break;
    case 0x33: mnemonic = "storebcd"; break;
    case 0x55: mnemonic = "storemem"; break;
    case 0x65: mnemonic = "loadmem"; break;
    case 0x75: mnemonic = "storehp48"; break;
    case 0x85: mnemonic = "loadhp48"; break;
    default: out += "NOT SUPPORTED: F0NN, I = 28bit address"; return;
    }
    appendOpRegister(out, mnemonic, x);
}

} // namespace

void appendDisassembly(std::string& out, std::uint16_t word, bool shiftFromVy, bool xoChip, std::uint16_t nextWord)
{
    const unsigned x = (word >> 8) & 0xF;
    const unsigned y = (word >> 4) & 0xF;
    const unsigned n = word & 0xF;
    const unsigned nn = word & 0xFF;
    const unsigned nnn = word & 0xFFF;

    switch (word >> 12) {
    case 0x0: appendSystem(out, nn, xoChip); break;
    case 0x1: appendOpValue(out, "jump", nnn); break;
    case 0x2: appendOpValue(out, "call", nnn); break;
    case 0x3: appendOpRegisterValue(out, "skipifregeq", x, nn); break;
    case 0x4: appendOpRegisterValue(out, "skipifregnoteq", x, nn); break;
    case 0x5:
        if (xoChip && (n == 0x2 || n == 0x3))
            appendOpRegisters(out, n == 0x2 ? "storerange" : "loadrange", x, y);
        else
            appendOpRegisters(out, "skipifregeq", x, y);
        break;
    case 0x6: appendOpRegisterValue(out, "load", x, nn); break;
    case 0x7: appendOpRegisterValue(out, "add", x, nn); break;
    case 0x8: appendAlu(out, x, y, n, shiftFromVy); break;
    case 0x9: appendOpRegisters(out, "skipifregnoteq", x, y); break;
    case 0xA: appendOpValue(out, "loadi", nnn); break;
    case 0xB:
        appendOpValue(out, "NOT SUPPORTED: jumpv0", nnn);
        out += ", V0";
        break;
    case 0xC: appendOpValue(out, "rand", nn); break;
    case 0xD:
        // The sprite height is the one number shown in decimal.
        appendOpRegisters(out, "draw", x, y);
        out += ", ";
        if (n >= 10)
            out += '1';
        out += static_cast<char>('0' + n % 10);
        break;
    case 0xE: out += "NOT SUPPORTED: invalid keypress instruction"; break;
    default: appendMisc(out, x, nn, xoChip, nextWord); break;
    }
}

std::string disassembleWord(std::uint16_t word, bool shiftFromVy, bool xoChip, std::uint16_t nextWord)
{
    std::string text;
    appendDisassembly(text, word, shiftFromVy, xoChip, nextWord);
    return text;
}
