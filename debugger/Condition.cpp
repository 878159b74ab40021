/*
 * Compiles a condition's text into a flat vector of nodes and evaluates that tree against a
 * machine. Condition::parse hands the text to a ConditionParser, whose methods call each other
 * from the loosest operator to the tightest and append a node after its children. Links are
 * indexes rather than pointers, so they survive the vector growing and the Condition being moved.
 * Evaluation starts at root and recurses through those indexes without reading the text again,
 * while explain walks the vector from front to back.
 */
#include "debugger/Condition.h"

#include "debugger/HexText.h"
#include "vm/VirtualMachine.h"

#include <algorithm>
#include <cctype>

namespace {

// V0 to VF are absent because findRegister works them out from their digit.
constexpr Register namedRegisters[] = {Register::I, Register::Pc, Register::Sp, Register::Dt, Register::St};

// The sizes must match first, since std::equal reads as many characters from b as a has.
bool sameLetters(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// "0x2A": conditions and messages show numbers as the user types them.
std::string prefixedHex(std::int64_t value)
{
    // The sign is written apart from the magnitude, so an address of -1 shows as minus one and not
    // as a huge unsigned number.
    return value < 0 ? "-0x" + hexText(static_cast<std::uint32_t>(-value)) : "0x" + hexText(static_cast<std::uint32_t>(value));
}

} // namespace

std::optional<Register> findRegister(std::string_view name)
{
    if (name.size() == 2 && (name[0] == 'v' || name[0] == 'V') && std::isxdigit(static_cast<unsigned char>(name[1]))) {
        const char digit = static_cast<char>(std::toupper(static_cast<unsigned char>(name[1])));
        // '7' gives 7, and 'b' is raised to 'B' and gives 'B' - 'A' + 10 = 11; the enum numbers V0
        // to VF the same way.
        return static_cast<Register>(digit <= '9' ? digit - '0' : digit - 'A' + 10);
    }
    for (Register which : namedRegisters)
        if (sameLetters(name, registerName(which)))
            return which;
    return std::nullopt;
}

std::string registerName(Register which)
{
    switch (which) {
    case Register::I: return "I";
    case Register::Pc: return "pc";
    case Register::Sp: return "sp";
    case Register::Dt: return "dt";
    case Register::St: return "st";
    default: return "V" + hexText(static_cast<std::uint32_t>(which));
    }
}

std::int64_t registerValue(const Chip8::VirtualMachine& machine, Register which)
{
    switch (which) {
    case Register::I: return machine.I;
    case Register::Pc: return machine.pc;
    case Register::Sp: return machine.sp;
    case Register::Dt: return machine.delayTimer;
    case Register::St: return machine.soundTimer;
    // The mask keeps the index within 0 to 15.
    default: return machine.V[static_cast<unsigned>(which) & 0xF];
    }
}

// Recursive descent over the text, one node appended per operand and operator. The first
// fault ends the parse; its message names the 1-based column where it was found.
class ConditionParser {
public:
    ConditionParser(std::string_view input, const SourceNames& sourceNames) : text(input), names(sourceNames) {}

    ParsedCondition run()
    {
        Condition condition;
        condition.source = std::string(text);
        // The parser appends straight into this local through two pointers, so it may be moved out
        // only once parsing is over.
        nodes = &condition.nodes;
        aliases = &condition.aliases;
        const std::uint32_t root = parseOr();
        if (error.empty()) {
            skipSpace();
            // parseOr stops at the first character it cannot use, so leftovers are caught here:
            // "V0 1" stops at the 1 and reports column 4.
            if (position < text.size())
                fail(peek() == ')' ? "unmatched )" : "expected an operator");
        }
        if (!error.empty())
            return {std::nullopt, "column " + std::to_string(errorColumn) + ": " + error, errorColumn, error};
        condition.root = root;
        return {std::move(condition), "", 0, ""};
    }

private:
    using Op = Condition::Op;
    // Deep and long enough for any condition a person writes, small enough for the stack:
    // evaluation recurses along each chain of operators.
    static constexpr int maxDepth = 64;
    // A chain such as 1+1+1 deepens the tree by one level per operator without opening a bracket,
    // so maxDepth alone would not bound the recursion of evaluate.
    static constexpr int maxOperands = 256;

    std::uint32_t add(Condition::Node node)
    {
        nodes->push_back(node);
        return static_cast<std::uint32_t>(nodes->size() - 1);
    }
    std::uint32_t binary(Op op, std::uint32_t left, std::uint32_t right) { return add({op, Register::V0, left, right, 0}); }

    void skipSpace()
    {
        while (position < text.size() && std::isspace(static_cast<unsigned char>(text[position])))
            ++position;
    }
    // The '\0' given at the end matches no operator, digit or letter, so callers need no bounds
    // test of their own.
    char peek() const { return position < text.size() ? text[position] : '\0'; }
    // Consumes `token` after any spaces when it comes next.
    bool accept(std::string_view token)
    {
        // Spaces stay consumed even when the token does not match. At the end of the text substr
        // gives an empty view, but it throws beyond that, so position must never pass text.size().
        skipSpace();
        if (text.substr(position, token.size()) != token)
            return false;
        position += token.size();
        return true;
    }
    // Records the first fault only; returns a node index that is never used.
    std::uint32_t fail(const std::string& why)
    {
        if (error.empty()) {
            error = why;
            errorColumn = position + 1;
        }
        // Callers may still link this 0 into a node while they unwind; run() then drops the whole
        // condition, so it is not evaluated.
        return 0;
    }

    // Each side of || is a complete parseAnd, which makes && bind tighter: "a || b && c" groups as
    // a || (b && c). The error test ends the loop at the first fault.
    std::uint32_t parseOr()
    {
        std::uint32_t left = parseAnd();
        while (error.empty() && accept("||"))
            left = binary(Op::Or, left, parseAnd());
        return left;
    }

    std::uint32_t parseAnd()
    {
        std::uint32_t left = parseCompare();
        while (error.empty() && accept("&&"))
            left = binary(Op::And, left, parseCompare());
        return left;
    }

    std::uint32_t parseCompare()
    {
        // The two-character tokens must come before "<" and ">": otherwise "V0 <= 3" would match
        // "<" and leave "= 3" for parseSum to reject.
        static const std::pair<std::string_view, Op> comparisons[] = {
            {"==", Op::Equal}, {"!=", Op::NotEqual}, {"<=", Op::LessEqual},
            {">=", Op::GreaterEqual}, {"<", Op::Less}, {">", Op::Greater}};
        const std::uint32_t left = parseSum();
        if (!error.empty())
            return left;
        // At most one comparison is taken. "1 < V0 < 5" stops at the second <, which run() reports
        // as "expected an operator".
        for (const auto& [token, op] : comparisons)
            if (accept(token))
                return binary(op, left, parseSum());
        skipSpace();
        if (peek() == '=')
            return fail("expected == (a single = compares nothing)");
        return left;
    }

    // Groups from the left, so 10 - 3 - 2 is (10 - 3) - 2 = 5. There is no unary minus: a leading
    // - reaches parseOperand and fails there.
    std::uint32_t parseSum()
    {
        std::uint32_t left = parseOperand();
        while (error.empty()) {
            skipSpace();
            const char sign = peek();
            if (sign != '+' && sign != '-')
                break;
            ++position;
            left = binary(sign == '+' ? Op::Add : Op::Subtract, left, parseOperand());
        }
        return left;
    }

    std::uint32_t parseOperand()
    {
        skipSpace();
        // depth counts the open brackets: an operand inside 63 of them is accepted, one inside 64
        // is refused.
        if (depth >= maxDepth)
            return fail("nested too deeply");
        // A bracket counts as an operand as well as what it holds, so (V0) uses two.
        if (++operands > maxOperands)
            return fail("too long (at most " + std::to_string(maxOperands) + " numbers and registers)");
        const char c = peek();
        if (c == '(' || c == '[') {
            ++position;
            ++depth;
            // Parentheses hold a whole condition but square brackets only a sum, so "[V0 == 1]"
            // fails with "expected ]".
            const std::uint32_t inner = c == '(' ? parseOr() : add({Op::Memory, Register::V0, parseSum(), 0, 0});
            --depth;
            if (!error.empty())
                return inner;
            return accept(c == '(' ? ")" : "]") ? inner : fail(c == '(' ? "expected )" : "expected ]");
        }
        if (std::isdigit(static_cast<unsigned char>(c)))
            return parseNumber();
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_')
            return parseName();
        return fail("expected a number or register");
    }

    std::uint32_t parseNumber()
    {
        const TypedNumber typed = readNumber(text.substr(position), 0xFFFFFFFF);
        if (typed.result == TypedNumber::Result::tooLarge)
            return fail("number too large (at most 0xFFFFFFFF)");
        if (typed.result == TypedNumber::Result::none) {
            // Stepping over the prefix puts the column where the digit should be: "0xZ" reports
            // column 3.
            position += 2; // only 0x starts a number without a digit
            return fail("expected hex digits after 0x");
        }
        const bool hex = typed.hex;
        const std::int64_t value = static_cast<std::int64_t>(typed.value);
        position += typed.length;
        if (std::isalnum(static_cast<unsigned char>(peek())) || peek() == '_')
            return fail(hex ? "not a hex digit" : "not a decimal digit (hex numbers start with 0x)");
        return add({Op::Number, Register::V0, 0, 0, value});
    }

    // A register, an alias of one or a label: the longest of them that the text starts with.
    std::uint32_t parseName()
    {
        const std::string_view rest = text.substr(position);
        std::size_t word = 0;
        while (word < rest.size() && (std::isalnum(static_cast<unsigned char>(rest[word])) || rest[word] == '_'))
            ++word;
        const std::optional<Register> builtIn = findRegister(rest.substr(0, word));
        const std::size_t alias = aliasLength(rest, names);
        const TypedAddress label = readAddress(rest, 0xFFFFFFFF, names);
        // An unknown name is kept only for the message below, so it must not compete on length.
        const std::size_t labelLength = label.result == TypedAddress::Result::unknownName ? 0 : label.name.size();
        // The built-in register wins a tie, so an alias or label spelled like it cannot hide it. A
        // longer name still wins: with a label pc-start in the source, "pc-start" is the label and
        // not pc minus something.
        if (builtIn && word >= alias && word >= labelLength) {
            position += word;
            return add({Op::Register, *builtIn, 0, 0, 0});
        }
        if (alias > 0 && alias >= labelLength) {
            position += alias;
            const std::string name(rest.substr(0, alias));
            // The size is read after this push, so the first alias stores 1, which explain turns
            // back into index 0.
            aliases->push_back(name);
            return add({Op::Register, static_cast<Register>(names.aliases->at(name) & 0xF), 0, 0,
                        static_cast<std::int64_t>(aliases->size())});
        }
        if (label.result == TypedAddress::Result::read) {
            position += label.length;
            // The address is fixed here as a plain number: later changes to the names do not reach
            // a compiled condition, and explain does not list it.
            return add({Op::Number, Register::V0, 0, 0, static_cast<std::int64_t>(label.value)});
        }
        if (label.result == TypedAddress::Result::tooLarge)
            return fail(label.name + ": an address out of range");
        const std::string name(rest.substr(0, std::max<std::size_t>(word, label.name.size())));
        if (names.any())
            return fail("no register, alias or label is called \"" + name + "\"");
        return fail("unknown register \"" + std::string(rest.substr(0, word)) + "\" (pc, I, sp, V0 to VF, dt, st)");
    }

    // The text and the names are only referred to, so both must outlive run().
    std::string_view text;
    const SourceNames& names;
    std::size_t position = 0;
    int depth = 0;
    int operands = 0;
    std::string error;          // the first fault, without its column
    std::size_t errorColumn = 0; // 1-based
    std::vector<Condition::Node>* nodes = nullptr;
    std::vector<std::string>* aliases = nullptr;
};

ParsedCondition Condition::parse(std::string_view text, const SourceNames& names)
{
    return ConditionParser(text, names).run();
}

std::int64_t Condition::evaluate(const Chip8::VirtualMachine& machine, std::uint32_t index) const
{
    const Node& node = nodes[index];
    if (node.op == Op::Number)
        return node.number;
    if (node.op == Op::Register)
        return registerValue(machine, node.which);
    const std::int64_t left = evaluate(machine, node.left);
    switch (node.op) {
    case Op::Memory:
        // A computed address can be negative: with V0 at 0, [V0 - 1] asks for -1 and reads as 0.
        return left >= 0 && static_cast<std::uint64_t>(left) < machine.memorySize() ? machine.memory[left] : 0;
    case Op::And: return left != 0 && evaluate(machine, node.right) != 0;
    case Op::Or: return left != 0 || evaluate(machine, node.right) != 0;
    default: break;
    }
    // And and Or have returned by now, so their right side is evaluated only when the left does
    // not settle the result.
    const std::int64_t right = evaluate(machine, node.right);
    switch (node.op) {
    // Numbers are at most 0xFFFFFFFF and a condition has at most 256 operands, so sums stay within
    // about 2^40.
    case Op::Add: return left + right;
    case Op::Subtract: return left - right;
    case Op::Equal: return left == right;
    case Op::NotEqual: return left != right;
    case Op::Less: return left < right;
    case Op::LessEqual: return left <= right;
    case Op::Greater: return left > right;
    default: return left >= right;
    }
}

std::string Condition::explain(const Chip8::VirtualMachine& machine) const
{
    std::vector<std::string> parts;
    for (const Node& node : nodes) {
        std::string part;
        if (node.op == Op::Register)
            part = (node.number ? aliases[static_cast<std::size_t>(node.number - 1)] : registerName(node.which)) + " = " +
                   prefixedHex(registerValue(machine, node.which));
        else if (node.op == Op::Memory)
            part = "[" + prefixedHex(evaluate(machine, node.left)) + "] = " + prefixedHex(evaluate(machine, static_cast<std::uint32_t>(&node - nodes.data())));
        else
            continue;
        // Duplicates are found by their finished text, so a register named once by its alias and
        // once as V3 appears twice.
        if (std::find(parts.begin(), parts.end(), part) == parts.end())
            parts.push_back(part);
    }
    std::string out;
    for (const std::string& part : parts)
        out += (out.empty() ? "" : ", ") + part;
    return out;
}
