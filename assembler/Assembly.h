#pragma once

// The assembler's inner workings, shared by the files that each hold one concern of it:
// tokens through macros (Macros.cpp), names (Names.cpp), expressions (Expressions.cpp),
// statements (Statements.cpp, Control.cpp), bytes (Output.cpp) and debug information
// (DebugInfo.cpp). Nothing outside assembler/ includes it.

#include "assembler/Assembler.h"
#include "assembler/InstructionForms.h"
#include "assembler/Lexer.h"

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Assembler::internal {

// Bounds that keep any source, however hostile, from running the assembler out of time,
// stack or memory. Real programs stay far below them.
constexpr std::size_t maxMacroDepth = 256;      // macros expanding inside one another
constexpr long maxExpandedTokens = 4'000'000;   // tokens delivered by macros and string modes in all
constexpr int maxExpressionDepth = 500;         // operators and parentheses nested in one expression
constexpr std::uint32_t memorySize = 0x10000;
constexpr std::uint32_t programStart = 0x200;
constexpr std::size_t nameLimit = 60;      // characters of a name or string a message shows
constexpr std::size_t textLimit = 200;  // characters of longer texts: an `:assert`'s message, a file name
constexpr int mainJumpLine = -1; // the line of the bytes at 0x200 until `main` is known

// Thrown inside the assembler; assemble() turns it into a Fault.
struct Failure {
    int line;
    int column;
    std::string message;
};

// Stops the assembly with a fault at `at`.
[[noreturn]] void fail(const Token& at, std::string message);
// `text` in single quotes, for messages: escaped and cut (Chip8::printableText).
std::string quoted(std::string_view text);
// A token as the user wrote it, for messages.
std::string shown(const Token& token);
// A value as a message shows it: whole numbers without a fraction.
std::string numberText(double value);
// A value in hex, for addresses in messages.
std::string hexText(long long value);

enum class NumberParse { NotNumber, Number, TooLarge };
// Decimal, 0x hexadecimal or 0b binary, with an optional leading minus.
NumberParse parseNumber(std::string_view text, double& value);
// v0 to vF (either case) as 0 to 15; -1 for anything else.
int registerNumber(std::string_view text);
// Bitwise operators see their operands as 32-bit signed integers.
std::int32_t toInt32(double value);
// `value` cut to an integer, when it lies from `low` to `high`; otherwise the fault says it
// does not fit in `what`.
long long fitting(double value, long long low, long long high, const char* what, const Token& at);
// `value` cut to an integer (within +-1e15), refusing a value that is not a number: turning
// one into an integer is undefined in C++.
long long integral(double value, const Token& at);
// The characters of UTF-8 text: strings work on characters, not bytes.
std::u32string codePoints(std::string_view text);
// A character for a message: itself in quotes when printable, its code otherwise.
std::string characterText(char32_t c);

// The words the assembler itself gives meaning to, besides the instruction forms' words.
enum class Keyword : std::uint8_t {
    Label, Alias, Const, Calc, Byte, Org, Next, Unpack, Call, Pointer, Macro, StringMode, Assert,
    Breakpoint, Monitor, Proto, Return, If, Then, Begin, Else, End, Loop, Again, While, Here, Native,
    OpenBrace, CloseBrace
};

struct Symbol {
    enum class Kind : std::uint8_t { Keyword, Reserved, Label, Forward, Constant, Calc, Alias, Macro, StringMode };
    Kind kind = Kind::Forward;
    Keyword keyword = Keyword::Label; // Kind::Keyword
    int line = 0;                     // where defined (0: built in); for Kind::Forward the first use
    int column = 0;                   // the column of the definition; for Kind::Forward of the first use
    double value = 0;                 // a label's address, a constant's value, an alias's register
    std::size_t index = 0;            // Kind::Macro, Kind::StringMode: which one
    std::uint32_t order = 0;          // how many definitions came before this one's, for names that share an address
};

// Where a value goes: an instruction field, or one of the directives' own places.
enum class Slot : std::uint8_t { X, Y, N, NN, NNN, NNNN, Byte, Pointer, UnpackHigh, UnpackLongHigh, UnpackLow };

inline Slot slotOf(Field field) { return static_cast<Slot>(field); }

// A token of a macro or string mode body, with the argument it stands for resolved once.
struct BodyToken {
    static constexpr int plain = -1, calls = -2, character = -3, index = -4, value = -5;
    Token token;
    int binding = plain; // an argument's position, or one of the values above
};

struct Macro {
    std::vector<std::string_view> arguments;
    std::vector<BodyToken> body;
    int calls = 0;
};

struct StringMode {
    struct Clause {
        std::vector<BodyToken> body;
    };
    // Where a character of the alphabets is.
    struct Place {
        std::size_t clause; // the clause whose alphabet has the character
        double value;       // the character's place in that alphabet
    };
    std::deque<Clause> clauses; // a deque: clauses added while one expands leave it in place
    std::unordered_map<char32_t, Place> places;
    double calls = 0;           // characters expanded so far, in all its clauses: CALLS
};

// A body being expanded: a macro's, or a string mode's for one character after another.
struct Frame {
    const std::vector<BodyToken>* body = nullptr;
    std::size_t position = 0;
    std::vector<Token> arguments;
    double calls = 0;
    StringMode* mode = nullptr;
    std::u32string characters; // a string mode's text
    std::size_t character = 0;
    Token at; // the use of the macro or string mode
};

struct Fixup {
    std::string_view name;
    std::uint32_t address;
    Slot slot;
    std::uint8_t nibble; // Slot::UnpackHigh: the high nibble
    Token at;
};

// A value operand: known now, or a name whose label comes later.
struct Operand {
    bool known = true;
    double value = 0;
    Token token;
};

struct Bound {
    Field field;
    Operand operand;
};

// An open control structure.
struct Open {
    enum class Kind : std::uint8_t { If, Else, Loop };
    Kind kind;
    Token at;               // the `if`, `else` or `loop`
    std::uint32_t address;  // If, Else: the jump to patch; Loop: the loop's start
    std::size_t whiles = 0; // Loop: where its whiles' jumps start in Assembly::whileJumps
};

// One assembly of one source: reads its statements in order, writes their bytes, and patches
// the values of names defined later at the end.
class Assembly {
public:
    explicit Assembly(std::string_view source);
    // Assembles the whole source; throws Failure at the first fault.
    Program run();

private:
    // Tokens, through the macros and string modes being expanded (Macros.cpp).
    Token next();
    const Token& peek();
    void push(const std::vector<BodyToken>& body, const Token& at);
    bool startCharacter(Frame& frame);
    Token expect(std::string_view word, const char* what);
    std::string characters(const Token& token, const std::string& needing);
    std::vector<BodyToken> body(const Token& at, const std::vector<std::string_view>& arguments, bool stringMode,
                                std::string_view name, const char* what);
    void macro(const Token& at);
    void stringMode(const Token& at);
    void expandMacro(const Symbol& symbol, const Token& at);
    void expandStringMode(const Symbol& symbol, const Token& at);

    // Names (Names.cpp).
    Symbol* find(std::string_view name);
    Symbol& define(const Token& name, Symbol::Kind kind);
    void checkName(const Token& name);
    int registerOf(const Token& token);
    bool isValue(const Token& token);
    Operand value(const Token& token, bool forwardAllowed);
    Operand braced(const Token& token, std::uint32_t mask);
    Operand settled(const Token& token, const char* directive);

    // Expressions (Expressions.cpp).
    double calc();
    double expression(int depth);
    double term(int depth);
    double atom(const Token& token);

    // Bytes (Output.cpp).
    void emit(std::uint8_t byte, ByteUse use);
    std::uint32_t emitForm(const Form& form, const Bound* bound, std::size_t count);
    void put(std::uint32_t address, Slot slot, std::uint8_t nibble, double value, const Token& at);
    void place(std::uint32_t address, Slot slot, std::uint8_t nibble, const Operand& operand);
    void jumpTo(std::uint32_t target, const Token& at);
    std::uint32_t jumpLater(const Token& at);
    void patchJump(std::uint32_t address, const Token& at);

    // Statements (Statements.cpp) and control structures (Control.cpp).
    void statement(const Token& first);
    void dataByte(const Operand& byte);
    void keyword(Keyword which, const Token& first);
    void instruction(const Token& first);
    void label(const Token& name, std::uint32_t address);
    void unpack(const Token& at);
    void finish(const Token& end);
    void condition(const Token& at, bool runNextWhenTrue);
    void control(Keyword which, const Token& first);
    std::vector<Open>::iterator innermost(bool loop);

    // Debug information (DebugInfo.cpp).
    void monitor(const Token& at);
    Program result();

    Lexer lexer;
    const InstructionForms& forms;
    std::unordered_map<std::string_view, Symbol> symbols;
    // Deques: a macro or string mode defined while another expands leaves its body in place.
    std::deque<Macro> macros;
    std::deque<StringMode> modes;

    std::vector<Frame> frames; // frames[0, depth) are being expanded, the innermost last
    std::size_t depth = 0;
    long expanded = 0;
    Token lookahead;
    bool haveLookahead = false;

    std::vector<std::uint8_t> memory;
    std::vector<int> lineOf; // the line that wrote each byte, 0 for none
    std::vector<ByteUse> useOf; // what wrote each byte
    std::uint32_t here = programStart + 2; // 0x200 keeps room for the jump to main
    std::uint32_t highest = 0;             // one past the highest byte written from 0x200
    std::uint32_t keptEnd = 0;             // one past the last byte a `:byte` wrote
    bool emittedAny = false;
    bool mainAtStart = false;
    int statementLine = 0;
    std::uint32_t definitions = 0; // names defined so far, in the order the source defines them

    std::vector<Fixup> fixups;
    std::vector<Open> open;
    std::vector<std::uint32_t> whileJumps;
    DebugInfo debug;
};

} // namespace Assembler::internal
