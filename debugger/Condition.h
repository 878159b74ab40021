#pragma once

#include "debugger/HexText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Chip8 {
class VirtualMachine;
}

// The registers a condition or a register watchpoint names; V1 to VE lie between V0 and VF.
enum class Register : std::uint8_t { V0 = 0, VF = 15, I, Pc, Sp, Dt, St };

// The register called `name` (pc, I, sp, V0 to VF, dt, st, in any case), or none.
std::optional<Register> findRegister(std::string_view name);
// The register's name as the user writes it: "V3", "I", "pc".
std::string registerName(Register which);
// The register's value on `machine`.
std::int64_t registerValue(const Chip8::VirtualMachine& machine, Register which);

struct ParsedCondition;

// A condition on the machine, typed by the user: breakpoint conditions and the console's
// checks share it. Compiled once into a small tree, so that checking it at every pass of a
// breakpoint costs a few loads and compares, never a parse.
//
//   or       := and ('||' and)*
//   and      := compare ('&&' compare)*
//   compare  := sum (('==' | '!=' | '<' | '<=' | '>' | '>=') sum)?
//   sum      := operand (('+' | '-') operand)*
//   operand  := number | register | '[' sum ']' | '(' or ')'
//
// Numbers are decimal or 0x hex; registers are pc, I, sp, V0 to VF, dt and st, in any case.
// With the source's names, an alias is its register and a label (label+N, label-N) its address.
// [A] is the memory byte at A (0 beyond the machine's memory). A comparison is 1 or 0, and
// a bare value holds when it is not 0. Values are computed in 64 bits, so no sum overflows.
class Condition {
public:
    // Compiles `text`, reading the source's aliases and labels in `names`; never throws, whatever the text.
    static ParsedCondition parse(std::string_view text, const SourceNames& names = {});

    // True when the condition holds on `machine`.
    bool holds(const Chip8::VirtualMachine& machine) const { return evaluate(machine, root) != 0; }
    // The value of the whole expression on `machine` (1 or 0 for a comparison).
    std::int64_t value(const Chip8::VirtualMachine& machine) const { return evaluate(machine, root); }
    // The registers and memory bytes the condition reads, with their values on `machine`:
    // "V3 = 0x04, [0x300] = 0x00", each named once, in the order they appear (a register by
    // its alias when the text names it so: "score = 0x04").
    std::string explain(const Chip8::VirtualMachine& machine) const;
    // The text it was compiled from.
    const std::string& text() const { return source; }

private:
    enum class Op : std::uint8_t {
        Number, Register, Memory, Add, Subtract, Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, And, Or
    };
    struct Node {
        Op op;
        Register which = Register::V0; // Op::Register
        std::uint32_t left = 0, right = 0; // child nodes (Memory: left only)
        std::int64_t number = 0;           // Op::Number: the value; Op::Register: 1 + its alias in `aliases`, 0 for none
    };
    friend class ConditionParser;

    std::int64_t evaluate(const Chip8::VirtualMachine& machine, std::uint32_t node) const;

    std::vector<Node> nodes;
    std::vector<std::string> aliases; // the aliases the text names registers by, as explain names them
    std::uint32_t root = 0;
    std::string source;
};

// The outcome of parsing: a condition, or the reason there is none.
struct ParsedCondition {
    std::optional<Condition> condition; // empty when the text does not parse
    std::string error;                  // "column 6: expected a number or register"; empty on success
    std::size_t column = 0;             // the fault's 1-based column (6); 0 on success
    std::string reason;                 // the error without its column: "expected a number or register"
};
