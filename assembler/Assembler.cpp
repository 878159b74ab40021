#include "assembler/Assembler.h"

#include "assembler/InstructionForms.h"
#include "assembler/Lexer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <new>
#include <unordered_map>

namespace Assembler {

std::string Fault::text() const
{
    return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message;
}

namespace {

// Bounds that keep any source, however hostile, from running the assembler out of time,
// stack or memory. Real programs stay far below them.
constexpr std::size_t maxMacroDepth = 256;      // macros expanding inside one another
constexpr long maxExpandedTokens = 4'000'000;   // tokens delivered by macros and string modes in all
constexpr int maxExpressionDepth = 500;         // operators and parentheses nested in one expression
constexpr std::uint32_t memorySize = 0x10000;
constexpr std::uint32_t programStart = 0x200;
constexpr int mainJumpLine = -1; // the line of the bytes at 0x200 until `main` is known

// Thrown inside the assembler; assemble() turns it into a Fault.
struct Failure {
    int line;
    int column;
    std::string message;
};

[[noreturn]] void fail(const Token& at, std::string message) { throw Failure{at.line, at.column, std::move(message)}; }

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// A token as the user wrote it, for messages.
std::string shown(const Token& token)
{
    if (token.kind == Token::Kind::End)
        return "the end of the source";
    if (token.kind == Token::Kind::String)
        return "\"" + std::string(token.text) + "\"";
    return quoted(token.text);
}

std::string numberText(double value)
{
    char text[40];
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string hexText(long long value)
{
    char text[24];
    std::snprintf(text, sizeof text, value < 0 ? "-0x%llX" : "0x%llX", static_cast<unsigned long long>(value < 0 ? -value : value));
    return text;
}

enum class NumberParse { NotNumber, Number, TooLarge };

// Decimal, 0x hexadecimal or 0b binary, with an optional leading minus.
NumberParse parseNumber(std::string_view text, double& value)
{
    bool negative = false;
    if (!text.empty() && text[0] == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        base = 16;
    else if (text.size() > 2 && text[0] == '0' && (text[1] == 'b' || text[1] == 'B'))
        base = 2;
    if (base != 10)
        text.remove_prefix(2);
    if (text.empty())
        return NumberParse::NotNumber;
    std::uint64_t number = 0;
    bool tooLarge = false;
    for (const char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return NumberParse::NotNumber;
        if (digit >= base)
            return NumberParse::NotNumber;
        number = number * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        tooLarge = tooLarge || number > (std::uint64_t{1} << 40);
    }
    if (tooLarge)
        return NumberParse::TooLarge;
    value = negative ? -static_cast<double>(number) : static_cast<double>(number);
    return NumberParse::Number;
}

// v0 to vF (either case) as 0 to 15; -1 for anything else.
int registerNumber(std::string_view text)
{
    if (text.size() != 2 || (text[0] != 'v' && text[0] != 'V'))
        return -1;
    const char c = text[1];
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Bitwise operators see their operands as 32-bit signed integers.
std::int32_t toInt32(double value)
{
    if (!std::isfinite(value))
        return 0;
    double wrapped = std::fmod(std::trunc(value), 4294967296.0);
    if (wrapped < 0)
        wrapped += 4294967296.0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(wrapped));
}

// The words the assembler itself gives meaning to, besides the instruction forms' words.
enum class Keyword : std::uint8_t {
    Label, Alias, Const, Calc, Byte, Org, Next, Unpack, Call, Pointer, Macro, StringMode, Assert,
    Breakpoint, Monitor, Proto, Return, If, Then, Begin, Else, End, Loop, Again, While, Here, Pi, E,
    OpenBrace, CloseBrace
};

struct KeywordName {
    std::string_view text;
    Keyword keyword;
};

const KeywordName keywordNames[] = {
    {":", Keyword::Label}, {":alias", Keyword::Alias}, {":const", Keyword::Const}, {":calc", Keyword::Calc},
    {":byte", Keyword::Byte}, {":org", Keyword::Org}, {":next", Keyword::Next}, {":unpack", Keyword::Unpack},
    {":call", Keyword::Call}, {":pointer", Keyword::Pointer}, {":macro", Keyword::Macro},
    {":stringmode", Keyword::StringMode}, {":assert", Keyword::Assert}, {":breakpoint", Keyword::Breakpoint},
    {":monitor", Keyword::Monitor}, {":proto", Keyword::Proto}, {";", Keyword::Return}, {"if", Keyword::If},
    {"then", Keyword::Then}, {"begin", Keyword::Begin}, {"else", Keyword::Else}, {"end", Keyword::End},
    {"loop", Keyword::Loop}, {"again", Keyword::Again}, {"while", Keyword::While}, {"HERE", Keyword::Here},
    {"PI", Keyword::Pi}, {"E", Keyword::E}, {"{", Keyword::OpenBrace}, {"}", Keyword::CloseBrace},
};

// The keypad key each keyboard key plays in the language's own emulator.
const std::pair<std::string_view, int> keyConstants[] = {
    {"OCTO_KEY_1", 0x1}, {"OCTO_KEY_2", 0x2}, {"OCTO_KEY_3", 0x3}, {"OCTO_KEY_4", 0xC},
    {"OCTO_KEY_Q", 0x4}, {"OCTO_KEY_W", 0x5}, {"OCTO_KEY_E", 0x6}, {"OCTO_KEY_R", 0xD},
    {"OCTO_KEY_A", 0x7}, {"OCTO_KEY_S", 0x8}, {"OCTO_KEY_D", 0x9}, {"OCTO_KEY_F", 0xE},
    {"OCTO_KEY_Z", 0xA}, {"OCTO_KEY_X", 0x0}, {"OCTO_KEY_C", 0xB}, {"OCTO_KEY_V", 0xF},
};

struct Symbol {
    enum class Kind : std::uint8_t { Keyword, Reserved, Label, Forward, Constant, Calc, Alias, Macro, StringMode };
    Kind kind = Kind::Forward;
    Keyword keyword = Keyword::Label; // Kind::Keyword
    int line = 0;                     // where defined (0: built in); for Kind::Forward the first use
    int column = 0;                   // Kind::Forward: the column of the first use
    double value = 0;                 // a label's address, a constant's value, an alias's register
    std::size_t index = 0;            // Kind::Macro, Kind::StringMode: which one
};

// Where a value goes: an instruction field, or one of the directives' own places.
enum class Slot : std::uint8_t { X, Y, N, NN, NNN, NNNN, Byte, Pointer, UnpackHigh, UnpackLongHigh, UnpackLow, Monitor };

Slot slotOf(Field field) { return static_cast<Slot>(field); }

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
    std::vector<Clause> clauses;
    std::array<std::int16_t, 256> clauseOf; // the clause whose alphabet has the character, -1 for none
    std::array<std::uint8_t, 256> valueOf;  // the character's place in that alphabet
    StringMode() { clauseOf.fill(-1); }
};

// A body being expanded: a macro's, or a string mode's for one character after another.
struct Frame {
    const std::vector<BodyToken>* body = nullptr;
    std::size_t position = 0;
    std::vector<Token> arguments;
    double calls = 0;
    const StringMode* mode = nullptr;
    std::string characters; // a string mode's text
    std::size_t character = 0;
    Token at; // the use of the macro or string mode
};

struct Fixup {
    std::string_view name;
    std::uint32_t address;
    Slot slot;
    std::uint8_t nibble; // Slot::UnpackHigh: the high nibble; Slot::Monitor: unused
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
    Token at;
    std::uint32_t address;  // If, Else: the jump to patch; Loop: the loop's start
    std::size_t whiles = 0; // Loop: where its whiles' jumps start in Assembly::whileJumps
};

enum class Binary : std::uint8_t { Sub, Add, Mul, Div, Mod, And, Or, Xor, Shl, Shr, Pow, Min, Max, Lt, Le, Eq, Ne, Ge, Gt };
enum class Unary : std::uint8_t { Neg, Not, BitNot, Sin, Cos, Tan, Exp, Log, Abs, Sqrt, Sign, Ceil, Floor, At, Strlen };

bool binaryOperator(std::string_view text, Binary& op)
{
    static const std::pair<std::string_view, Binary> names[] = {
        {"-", Binary::Sub}, {"+", Binary::Add}, {"*", Binary::Mul}, {"/", Binary::Div}, {"%", Binary::Mod},
        {"&", Binary::And}, {"|", Binary::Or}, {"^", Binary::Xor}, {"<<", Binary::Shl}, {">>", Binary::Shr},
        {"pow", Binary::Pow}, {"min", Binary::Min}, {"max", Binary::Max}, {"<", Binary::Lt}, {"<=", Binary::Le},
        {"==", Binary::Eq}, {"!=", Binary::Ne}, {">=", Binary::Ge}, {">", Binary::Gt}};
    for (const auto& [name, which] : names)
        if (text == name) {
            op = which;
            return true;
        }
    return false;
}

bool unaryOperator(std::string_view text, Unary& op)
{
    static const std::pair<std::string_view, Unary> names[] = {
        {"-", Unary::Neg}, {"~", Unary::BitNot}, {"!", Unary::Not}, {"sin", Unary::Sin}, {"cos", Unary::Cos},
        {"tan", Unary::Tan}, {"exp", Unary::Exp}, {"log", Unary::Log}, {"abs", Unary::Abs}, {"sqrt", Unary::Sqrt},
        {"sign", Unary::Sign}, {"ceil", Unary::Ceil}, {"floor", Unary::Floor}, {"@", Unary::At},
        {"strlen", Unary::Strlen}};
    for (const auto& [name, which] : names)
        if (text == name) {
            op = which;
            return true;
        }
    return false;
}

double apply(Binary op, double a, double b)
{
    switch (op) {
    case Binary::Sub: return a - b;
    case Binary::Add: return a + b;
    case Binary::Mul: return a * b;
    case Binary::Div: return a / b;
    case Binary::Mod: return std::fmod(a, b);
    case Binary::And: return toInt32(a) & toInt32(b);
    case Binary::Or: return toInt32(a) | toInt32(b);
    case Binary::Xor: return toInt32(a) ^ toInt32(b);
    case Binary::Shl:
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(toInt32(a)) << (toInt32(b) & 31));
    case Binary::Shr: return toInt32(a) >> (toInt32(b) & 31);
    case Binary::Pow: return std::pow(a, b);
    case Binary::Min: return std::min(a, b);
    case Binary::Max: return std::max(a, b);
    case Binary::Lt: return a < b;
    case Binary::Le: return a <= b;
    case Binary::Eq: return a == b;
    case Binary::Ne: return a != b;
    case Binary::Ge: return a >= b;
    case Binary::Gt: return a > b;
    }
    return 0;
}

class Assembly {
public:
    explicit Assembly(std::string_view source);
    Program run();

private:
    // Tokens, through the macros being expanded.
    Token next();
    const Token& peek();
    void push(const std::vector<BodyToken>& body, const Token& at);
    bool startCharacter(Frame& frame);
    Token expect(std::string_view word, const char* what);
    std::string characters(const Token& token, const std::string& needing);

    // Names.
    Symbol* find(std::string_view name);
    Symbol& define(const Token& name, Symbol::Kind kind);
    void checkName(const Token& name);
    int registerOf(const Token& token);
    bool isValue(const Token& token);
    Operand value(const Token& token, bool forwardAllowed);
    Operand braced(const Token& token, std::uint32_t mask);

    // Expressions.
    double calc();
    double expression(int depth);
    double term(int depth);
    double atom(const Token& token);

    // Bytes.
    void emit(std::uint8_t byte, ByteUse use);
    std::uint32_t emitForm(const Form& form, const Bound* bound, std::size_t count);
    void put(std::uint32_t address, Slot slot, std::uint8_t nibble, double value, const Token& at);
    void place(std::uint32_t address, Slot slot, std::uint8_t nibble, const Operand& operand);
    void jumpTo(std::uint32_t target, const Token& at);
    std::uint32_t jumpLater(const Token& at);
    void patchJump(std::uint32_t address, const Token& at);

    // Statements.
    void statement(const Token& first);
    void dataByte(const Operand& byte);
    void keyword(Keyword which, const Token& first);
    void instruction(const Token& first);
    void label(const Token& name, std::uint32_t address);
    void condition(const Token& at, bool runNextWhenTrue);
    std::vector<BodyToken> body(const Token& at, const std::vector<std::string_view>& arguments, bool stringMode,
                                std::string_view name, const char* what);
    void macro(const Token& at);
    void stringMode(const Token& at);
    void expandMacro(const Symbol& symbol, const Token& at);
    void expandStringMode(const Symbol& symbol, const Token& at);
    void unpack(const Token& at);
    void monitor(const Token& at);
    void finish(const Token& end);
    Program result();

    Lexer lexer;
    const InstructionForms& forms;
    std::unordered_map<std::string_view, Symbol> symbols;
    std::vector<Macro> macros;
    std::vector<StringMode> modes;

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

    std::vector<Fixup> fixups;
    std::vector<Open> open;
    std::vector<std::uint32_t> whileJumps;
    DebugInfo debug;
};

Assembly::Assembly(std::string_view source)
    : lexer(source), forms(InstructionForms::get()), memory(memorySize + 4), lineOf(memorySize), useOf(memorySize, ByteUse::Unwritten)
{
    symbols.reserve(1024);
    for (const std::string_view word : forms.words())
        symbols[word].kind = Symbol::Kind::Reserved;
    for (const KeywordName& name : keywordNames) {
        Symbol& symbol = symbols[name.text];
        symbol.kind = Symbol::Kind::Keyword;
        symbol.keyword = name.keyword;
    }
    for (const auto& [name, key] : keyConstants) {
        Symbol& symbol = symbols[name];
        symbol.kind = Symbol::Kind::Constant;
        symbol.value = key;
    }
    lineOf[programStart] = lineOf[programStart + 1] = mainJumpLine;
    useOf[programStart] = useOf[programStart + 1] = ByteUse::Instruction;
    highest = programStart + 2;
}

// ---------------------------------------------------------------- tokens

Token Assembly::next()
{
    if (haveLookahead) {
        haveLookahead = false;
        return lookahead;
    }
    while (depth > 0) {
        Frame& frame = frames[depth - 1];
        if (frame.position < frame.body->size()) {
            if (++expanded > maxExpandedTokens) {
                const Token& at = (*frame.body)[frame.position].token;
                fail(at, "macros expand to more than " + std::to_string(maxExpandedTokens) +
                             " tokens; does a macro expand itself without end?");
            }
            const BodyToken& written = (*frame.body)[frame.position++];
            switch (written.binding) {
            case BodyToken::plain: return written.token;
            case BodyToken::calls:
            case BodyToken::character:
            case BodyToken::index:
            case BodyToken::value: {
                Token number = written.token;
                number.kind = Token::Kind::Number;
                const unsigned char c = static_cast<unsigned char>(frame.characters[frame.character]);
                number.number = written.binding == BodyToken::calls       ? frame.calls
                                : written.binding == BodyToken::character ? c
                                : written.binding == BodyToken::index     ? static_cast<double>(frame.character)
                                                                          : frame.mode->valueOf[c];
                return number;
            }
            default: return frame.arguments[static_cast<std::size_t>(written.binding)];
            }
        }
        if (frame.mode) {
            ++frame.character;
            if (startCharacter(frame))
                continue;
        }
        --depth;
    }
    Token token = lexer.next();
    if (lexer.unclosedString())
        fail(token, "the string is not closed");
    return token;
}

const Token& Assembly::peek()
{
    if (!haveLookahead) {
        lookahead = next();
        haveLookahead = true;
    }
    return lookahead;
}

Token Assembly::expect(std::string_view word, const char* what)
{
    Token token = next();
    if (!token.is(word))
        fail(token, std::string("expected ") + what + ", not " + shown(token));
    return token;
}

void Assembly::push(const std::vector<BodyToken>& body, const Token& at)
{
    // A body whose last token has been read is done: dropping it first lets a macro that
    // ends by using itself run on (to the token bound) instead of nesting without end.
    while (depth > 0 && frames[depth - 1].position >= frames[depth - 1].body->size() &&
           (!frames[depth - 1].mode || frames[depth - 1].character + 1 >= frames[depth - 1].characters.size()))
        --depth;
    if (depth >= maxMacroDepth)
        fail(at, "macros expand inside one another more than " + std::to_string(maxMacroDepth) +
                     " deep; does " + quoted(at.text) + " expand itself?");
    if (frames.size() <= depth)
        frames.emplace_back();
    Frame& frame = frames[depth++];
    frame.body = &body;
    frame.position = 0;
    frame.mode = nullptr;
    frame.at = at;
}

// Sets the frame up for its string's current character; false past the last one.
bool Assembly::startCharacter(Frame& frame)
{
    if (frame.character >= frame.characters.size())
        return false;
    if (++expanded > maxExpandedTokens)
        fail(frame.at, "string modes expand to more than " + std::to_string(maxExpandedTokens) + " characters");
    const unsigned char c = static_cast<unsigned char>(frame.characters[frame.character]);
    frame.body = &frame.mode->clauses[static_cast<std::size_t>(frame.mode->clauseOf[c])].body;
    frame.position = 0;
    return true;
}

// The characters of a string token, escapes decoded, or of a word as written; `needing`
// says what wanted them when the token is neither.
std::string Assembly::characters(const Token& token, const std::string& needing)
{
    if (token.kind == Token::Kind::Word)
        return std::string(token.text);
    if (token.kind != Token::Kind::String)
        fail(token, needing + " needs a string, not " + shown(token));
    std::string text;
    std::size_t bad = 0;
    if (!decodeString(token.text, text, bad))
        fail(Token{token.text, token.line, token.column + 1 + static_cast<int>(bad)}, "unknown escape in the string");
    return text;
}

// ---------------------------------------------------------------- names

Symbol* Assembly::find(std::string_view name)
{
    const auto found = symbols.find(name);
    return found == symbols.end() ? nullptr : &found->second;
}

void Assembly::checkName(const Token& name)
{
    if (name.kind != Token::Kind::Word)
        fail(name, "expected a name, not " + shown(name));
    double number;
    if (parseNumber(name.text, number) != NumberParse::NotNumber)
        fail(name, shown(name) + " is a number, not a name");
    if (registerNumber(name.text) >= 0)
        fail(name, shown(name) + " is a register, not a name");
    const Symbol* symbol = find(name.text);
    if (symbol && (symbol->kind == Symbol::Kind::Keyword || symbol->kind == Symbol::Kind::Reserved))
        fail(name, shown(name) + " is a reserved word, not a name");
}

// The symbol for a new definition of `name`; only a name used ahead (as a label) or a
// `:calc` or `:alias` redefined may already be there.
Symbol& Assembly::define(const Token& name, Symbol::Kind kind)
{
    checkName(name);
    const auto [found, added] = symbols.try_emplace(name.text);
    Symbol& symbol = found->second;
    const bool redefinable = symbol.kind == Symbol::Kind::Forward ? kind == Symbol::Kind::Label
                                                                  : symbol.kind == kind && (kind == Symbol::Kind::Calc || kind == Symbol::Kind::Alias);
    if (!added && !redefinable) {
        if (symbol.line == 0)
            fail(name, shown(name) + " is a built-in name");
        if (symbol.kind == Symbol::Kind::Forward)
            fail(name, shown(name) + " is used as a label (line " + std::to_string(symbol.line) + ") and cannot be defined otherwise");
        fail(name, shown(name) + " is already defined (line " + std::to_string(symbol.line) + ")");
    }
    symbol.kind = kind;
    symbol.line = name.line;
    return symbol;
}

int Assembly::registerOf(const Token& token)
{
    if (token.kind != Token::Kind::Word)
        return -1;
    const int number = registerNumber(token.text);
    if (number >= 0)
        return number;
    const Symbol* symbol = find(token.text);
    return symbol && symbol->kind == Symbol::Kind::Alias ? static_cast<int>(symbol->value) : -1;
}

// True when the token can stand where a number goes: a number, or a name that is (or may
// later be) a label or constant.
bool Assembly::isValue(const Token& token)
{
    if (token.kind == Token::Kind::Number)
        return true;
    if (token.kind != Token::Kind::Word || registerNumber(token.text) >= 0)
        return false;
    const Symbol* symbol = find(token.text);
    if (!symbol)
        return true;
    switch (symbol->kind) {
    case Symbol::Kind::Label:
    case Symbol::Kind::Forward:
    case Symbol::Kind::Constant:
    case Symbol::Kind::Calc: return true;
    default: {
        double number;
        return parseNumber(token.text, number) != NumberParse::NotNumber;
    }
    }
}

Operand Assembly::value(const Token& token, bool forwardAllowed)
{
    Operand operand;
    operand.token = token;
    if (token.kind == Token::Kind::Number) {
        operand.value = token.number;
        return operand;
    }
    if (token.kind != Token::Kind::Word)
        fail(token, "expected a number or a name, not " + shown(token));
    switch (parseNumber(token.text, operand.value)) {
    case NumberParse::Number: return operand;
    case NumberParse::TooLarge: fail(token, "the number " + shown(token) + " is too large");
    case NumberParse::NotNumber: break;
    }
    if (registerNumber(token.text) >= 0)
        fail(token, "expected a number or a name, not the register " + shown(token));
    const auto [found, added] = symbols.try_emplace(token.text);
    Symbol& symbol = found->second;
    if (added) {
        symbol.line = token.line;
        symbol.column = token.column;
    }
    switch (symbol.kind) {
    case Symbol::Kind::Label:
    case Symbol::Kind::Constant:
    case Symbol::Kind::Calc: operand.value = symbol.value; return operand;
    case Symbol::Kind::Forward:
        if (!forwardAllowed) {
            if (added)
                symbols.erase(found);
            fail(token, "undefined name " + shown(token));
        }
        operand.known = false;
        return operand;
    case Symbol::Kind::Alias: fail(token, shown(token) + " names a register; a number is needed here");
    case Symbol::Kind::Macro:
    case Symbol::Kind::StringMode: fail(token, shown(token) + " is a macro; a number is needed here");
    default: fail(token, shown(token) + " is a reserved word; a number is needed here");
    }
}

// A value that may also be written `{ expression }` (cut to `mask`), for :org, :call and :pointer.
Operand Assembly::braced(const Token& token, std::uint32_t mask)
{
    if (!token.is("{"))
        return value(token, true);
    haveLookahead = true;
    lookahead = token;
    Operand operand;
    operand.token = token;
    const double result = calc();
    if (!std::isfinite(result))
        fail(token, "the expression's value " + numberText(result) + " is not a number");
    operand.value = static_cast<double>(static_cast<std::uint32_t>(toInt32(result)) & mask);
    return operand;
}

// ---------------------------------------------------------------- expressions

// `{ expression }`: right to left, parentheses first; unary operators take all to their right.
double Assembly::calc()
{
    expect("{", "'{' to begin an expression");
    const double result = expression(0);
    expect("}", "'}' to end the expression");
    return result;
}

double Assembly::expression(int level)
{
    const double left = term(level);
    const Token& following = peek();
    Binary op;
    if (following.kind != Token::Kind::Word || !binaryOperator(following.text, op))
        return left;
    const Token at = next();
    if (level >= maxExpressionDepth)
        fail(at, "the expression is nested too deeply");
    return apply(op, left, expression(level + 1));
}

double Assembly::term(int level)
{
    const Token token = next();
    if (level >= maxExpressionDepth)
        fail(token, "the expression is nested too deeply");
    if (token.is("(")) {
        const double inner = expression(level + 1);
        expect(")", "')'");
        return inner;
    }
    Unary op;
    if (token.kind != Token::Kind::Word || !unaryOperator(token.text, op))
        return atom(token);
    if (op == Unary::Strlen)
        return static_cast<double>(characters(next(), "'strlen'").size());
    const double a = expression(level + 1);
    switch (op) {
    case Unary::Neg: return -a;
    case Unary::Not: return a == 0;
    case Unary::BitNot: return ~toInt32(a);
    case Unary::Sin: return std::sin(a);
    case Unary::Cos: return std::cos(a);
    case Unary::Tan: return std::tan(a);
    case Unary::Exp: return std::exp(a);
    case Unary::Log: return std::log(a);
    case Unary::Abs: return std::fabs(a);
    case Unary::Sqrt: return std::sqrt(a);
    case Unary::Sign: return a > 0 ? 1 : a < 0 ? -1 : 0;
    case Unary::Ceil: return std::ceil(a);
    case Unary::Floor: return std::floor(a);
    case Unary::At: {
        if (!(a >= 0 && a < memorySize))
            fail(token, "'@' reads " + numberText(a) + ", outside memory");
        return memory[static_cast<std::size_t>(a)];
    }
    case Unary::Strlen: break;
    }
    return 0;
}

double Assembly::atom(const Token& token)
{
    if (token.kind == Token::Kind::Number)
        return token.number;
    if (token.kind != Token::Kind::Word)
        fail(token, "expected a value, not " + shown(token));
    double number;
    switch (parseNumber(token.text, number)) {
    case NumberParse::Number: return number;
    case NumberParse::TooLarge: fail(token, "the number " + shown(token) + " is too large");
    case NumberParse::NotNumber: break;
    }
    const int reg = registerNumber(token.text);
    if (reg >= 0)
        return reg;
    const Symbol* symbol = find(token.text);
    if (!symbol || symbol->kind == Symbol::Kind::Forward)
        fail(token, "undefined name " + shown(token));
    switch (symbol->kind) {
    case Symbol::Kind::Label:
    case Symbol::Kind::Constant:
    case Symbol::Kind::Calc:
    case Symbol::Kind::Alias: return symbol->value;
    case Symbol::Kind::Keyword:
        if (symbol->keyword == Keyword::Here)
            return here;
        if (symbol->keyword == Keyword::Pi)
            return 3.14159265358979323846;
        if (symbol->keyword == Keyword::E)
            return 2.71828182845904523536;
        break;
    default: break;
    }
    fail(token, "expected a value, not " + shown(token));
}

// ---------------------------------------------------------------- bytes

void Assembly::emit(std::uint8_t byte, ByteUse use)
{
    if (here >= memorySize)
        fail(Token{std::string_view(), statementLine, 1}, "the program passes the end of memory (0xFFFF)");
    if (here >= programStart && lineOf[here] != 0) {
        const Token at{std::string_view(), statementLine, 1};
        if (lineOf[here] == mainJumpLine)
            fail(at, "this writes over 0x200, where the jump to 'main' goes");
        fail(at, "this writes over " + hexText(here) + ", already written by line " + std::to_string(lineOf[here]));
    }
    memory[here] = byte;
    lineOf[here] = statementLine;
    useOf[here] = use;
    emittedAny = true;
    ++here;
    if (here > programStart)
        highest = std::max(highest, here);
}

std::uint32_t Assembly::emitForm(const Form& form, const Bound* bound, std::size_t count)
{
    const std::uint32_t address = here;
    emit(static_cast<std::uint8_t>(form.pattern >> 8), ByteUse::Instruction);
    emit(static_cast<std::uint8_t>(form.pattern), ByteUse::Instruction);
    for (int k = 2; k < form.size; ++k)
        emit(0, ByteUse::Instruction);
    for (std::size_t k = 0; k < count; ++k) {
        place(address, slotOf(bound[k].field), 0, bound[k].operand);
        // A field narrower than its nibble (plane takes 0 to 3) must leave the naming bits alone.
        const unsigned word = static_cast<unsigned>(memory[address] << 8 | memory[address + 1]);
        if ((word & form.mask) != form.pattern)
            fail(bound[k].operand.token, numberText(bound[k].operand.value) + " is too large for " + quoted(form.octo));
    }
    return address;
}

void Assembly::place(std::uint32_t address, Slot slot, std::uint8_t nibble, const Operand& operand)
{
    if (operand.known)
        put(address, slot, nibble, operand.value, operand.token);
    else
        fixups.push_back(Fixup{operand.token.text, address, slot, nibble, operand.token});
}

// `value` cut to an integer, when it lies from `low` to `high`; otherwise the fault says it
// does not fit in `what`.
long long fitting(double value, long long low, long long high, const char* what, const Token& at)
{
    if (!std::isfinite(value))
        fail(at, "the value " + numberText(value) + " is not a number");
    const long long v = static_cast<long long>(std::trunc(std::max(-1e15, std::min(1e15, value))));
    if (v < low || v > high)
        fail(at, (high > 0xFF ? hexText(v) : std::to_string(v)) + " does not fit in " + what);
    return v;
}

// Writes `value` into its place, checking that it fits.
void Assembly::put(std::uint32_t address, Slot slot, std::uint8_t nibble, double value, const Token& at)
{
    auto check = [&](long long low, long long high, const char* what) { return fitting(value, low, high, what, at); };
    std::uint8_t* bytes = &memory[address];
    switch (slot) {
    case Slot::X: bytes[0] |= static_cast<std::uint8_t>(check(0, 15, "4 bits")); break;
    case Slot::Y: bytes[1] |= static_cast<std::uint8_t>(check(0, 15, "4 bits") << 4); break;
    case Slot::N: bytes[1] |= static_cast<std::uint8_t>(check(0, 15, "4 bits")); break;
    case Slot::NN: bytes[1] = static_cast<std::uint8_t>(check(-128, 255, "a byte")); break;
    case Slot::Byte: bytes[0] = static_cast<std::uint8_t>(check(-128, 255, "a byte")); break;
    case Slot::NNN: {
        const long long v = check(0, 0xFFF, "12 bits");
        bytes[0] = static_cast<std::uint8_t>((bytes[0] & 0xF0) | v >> 8);
        bytes[1] = static_cast<std::uint8_t>(v);
        break;
    }
    case Slot::NNNN:
    case Slot::Pointer: {
        const long long v = check(0, 0xFFFF, "16 bits");
        const std::size_t first = slot == Slot::Pointer ? 0 : 2;
        bytes[first] = static_cast<std::uint8_t>(v >> 8);
        bytes[first + 1] = static_cast<std::uint8_t>(v);
        break;
    }
    case Slot::UnpackHigh: bytes[1] = static_cast<std::uint8_t>(nibble << 4 | check(0, 0xFFF, "12 bits") >> 8); break;
    case Slot::UnpackLongHigh: bytes[1] = static_cast<std::uint8_t>(check(0, 0xFFFF, "16 bits") >> 8); break;
    case Slot::UnpackLow: bytes[1] = static_cast<std::uint8_t>(check(0, 0xFFFF, "16 bits")); break;
    case Slot::Monitor:
        debug.monitors[address].address = static_cast<std::uint16_t>(check(0, 0xFFFF, "16 bits"));
        break;
    }
}

void Assembly::jumpTo(std::uint32_t target, const Token& at)
{
    const Bound bound{Field::NNN, Operand{true, static_cast<double>(target), at}};
    emitForm(forms.form("jump {NNN}"), &bound, 1);
}

std::uint32_t Assembly::jumpLater(const Token& at)
{
    const std::uint32_t address = here;
    jumpTo(0, at);
    return address;
}

void Assembly::patchJump(std::uint32_t address, const Token& at)
{
    memory[address] &= 0xF0;
    memory[address + 1] = 0;
    put(address, Slot::NNN, 0, here, at);
}

// ---------------------------------------------------------------- statements

Program Assembly::run()
{
    for (;;) {
        const Token token = next();
        if (token.kind == Token::Kind::End) {
            finish(token);
            return result();
        }
        statementLine = token.line;
        statement(token);
    }
}

void Assembly::statement(const Token& first)
{
    if (first.kind == Token::Kind::String)
        fail(first, "a string cannot stand alone here; give it to a string mode");
    if (first.kind == Token::Kind::Number)
        return dataByte(value(first, false));
    double number;
    if (parseNumber(first.text, number) != NumberParse::NotNumber)
        return dataByte(value(first, false));
    if (registerNumber(first.text) >= 0)
        return instruction(first);
    const Symbol* symbol = find(first.text);
    switch (symbol ? symbol->kind : Symbol::Kind::Forward) {
    case Symbol::Kind::Keyword: return keyword(symbol->keyword, first);
    case Symbol::Kind::Reserved:
    case Symbol::Kind::Alias: return instruction(first);
    case Symbol::Kind::Macro: return expandMacro(*symbol, first);
    case Symbol::Kind::StringMode: return expandStringMode(*symbol, first);
    case Symbol::Kind::Constant:
    case Symbol::Kind::Calc: return dataByte(value(first, false));
    case Symbol::Kind::Label:
    case Symbol::Kind::Forward: {
        // A name alone calls the subroutine it labels.
        const Bound bound{Field::NNN, value(first, true)};
        emitForm(forms.form(":call {NNN}"), &bound, 1);
        return;
    }
    }
}

void Assembly::dataByte(const Operand& byte)
{
    const std::uint32_t address = here;
    emit(0, ByteUse::Data);
    put(address, Slot::Byte, 0, byte.value, byte.token);
}

void Assembly::keyword(Keyword which, const Token& first)
{
    switch (which) {
    case Keyword::Label: {
        const Token name = next();
        return label(name, here);
    }
    case Keyword::Next: {
        // The label goes on the second byte of the next instruction: its operand.
        const Token name = next();
        return label(name, here + 1);
    }
    case Keyword::Alias: {
        const Token name = next();
        const Token target = next();
        double number;
        if (target.is("{")) {
            haveLookahead = true;
            lookahead = target;
            number = calc();
            if (!(number >= 0 && number < 16))
                fail(target, "an alias needs a register from 0 to 15, not " + numberText(number));
        } else {
            const int reg = registerOf(target);
            if (reg < 0)
                fail(target, "expected a register or '{' after the alias's name, not " + shown(target));
            number = reg;
        }
        define(name, Symbol::Kind::Alias).value = std::trunc(number);
        return;
    }
    case Keyword::Const: {
        const Token name = next();
        const Operand operand = value(next(), false);
        define(name, Symbol::Kind::Constant).value = operand.value;
        return;
    }
    case Keyword::Calc: {
        const Token name = next();
        checkName(name);
        const double result = calc();
        define(name, Symbol::Kind::Calc).value = result;
        return;
    }
    case Keyword::Byte: {
        const Token token = next();
        if (token.is("{")) {
            haveLookahead = true;
            lookahead = token;
            dataByte(Operand{true, calc(), token});
        } else {
            dataByte(value(token, false));
        }
        keptEnd = std::max(keptEnd, here);
        return;
    }
    case Keyword::Org: {
        const Operand address = braced(next(), 0xFFFF);
        if (!address.known)
            fail(address.token, "undefined name " + shown(address.token) + "; ':org' cannot look ahead");
        if (!(address.value >= 0 && address.value < memorySize))
            fail(address.token, hexText(static_cast<long long>(address.value)) + " is outside memory (0x0000 to 0xFFFF)");
        here = static_cast<std::uint32_t>(address.value);
        return;
    }
    case Keyword::Unpack: return unpack(first);
    case Keyword::Call: {
        const Bound bound{Field::NNN, braced(next(), 0xFFF)};
        emitForm(forms.form(":call {NNN}"), &bound, 1);
        return;
    }
    case Keyword::Pointer: {
        const Operand address = braced(next(), 0xFFFF);
        const std::uint32_t at = here;
        emit(0, ByteUse::Data);
        emit(0, ByteUse::Data);
        place(at, Slot::Pointer, 0, address);
        return;
    }
    case Keyword::Macro: return macro(first);
    case Keyword::StringMode: return stringMode(first);
    case Keyword::Assert: {
        std::string message = "assertion failed";
        if (peek().kind == Token::Kind::String)
            message = characters(next(), "':assert'");
        if (calc() == 0)
            fail(first, message);
        return;
    }
    case Keyword::Breakpoint: {
        const Token name = next();
        if (name.kind == Token::Kind::End)
            fail(name, "expected the breakpoint's name, not the end of the source");
        debug.breakpoints.emplace(static_cast<std::uint16_t>(here), std::string(name.text));
        return;
    }
    case Keyword::Monitor: return monitor(first);
    case Keyword::Proto: next(); return; // a declaration ahead, from older versions of the language
    case Keyword::Return: {
        emitForm(forms.form("return"), nullptr, 0);
        return;
    }
    case Keyword::If: return condition(first, true);
    case Keyword::While: {
        const auto loop = std::find_if(open.rbegin(), open.rend(), [](const Open& o) { return o.kind == Open::Kind::Loop; });
        if (loop == open.rend())
            fail(first, "'while' is only allowed inside 'loop ... again'");
        condition(first, false);
        whileJumps.push_back(jumpLater(first));
        return;
    }
    case Keyword::Else: {
        if (open.empty() || open.back().kind != Open::Kind::If)
            fail(first, "'else' needs 'if ... begin' before it");
        const std::uint32_t jump = jumpLater(first);
        patchJump(open.back().address, first);
        open.back().kind = Open::Kind::Else;
        open.back().address = jump;
        return;
    }
    case Keyword::End: {
        if (open.empty() || open.back().kind == Open::Kind::Loop)
            fail(first, open.empty() ? "'end' needs 'if ... begin' before it"
                                     : "'end' cannot close the 'loop' of line " + std::to_string(open.back().at.line));
        patchJump(open.back().address, first);
        open.pop_back();
        return;
    }
    case Keyword::Loop: open.push_back(Open{Open::Kind::Loop, first, here, whileJumps.size()}); return;
    case Keyword::Again: {
        if (open.empty() || open.back().kind != Open::Kind::Loop)
            fail(first, open.empty() ? "'again' needs 'loop' before it"
                                     : "'again' cannot close the 'begin' of line " + std::to_string(open.back().at.line));
        jumpTo(open.back().address, first);
        for (std::size_t k = open.back().whiles; k < whileJumps.size(); ++k)
            patchJump(whileJumps[k], first);
        whileJumps.resize(open.back().whiles);
        open.pop_back();
        return;
    }
    case Keyword::Then:
    case Keyword::Begin: fail(first, shown(first) + " needs 'if' and a condition before it");
    default: fail(first, shown(first) + " cannot begin a statement");
    }
}

void Assembly::label(const Token& name, std::uint32_t address)
{
    if (name.text == "main" && address == programStart + 2 && !emittedAny) {
        // Nothing comes before main: no jump to it is needed.
        mainAtStart = true;
        here = address = programStart;
        lineOf[programStart] = lineOf[programStart + 1] = 0;
        useOf[programStart] = useOf[programStart + 1] = ByteUse::Unwritten;
        highest = 0;
    }
    define(name, Symbol::Kind::Label).value = address;
}

// Matches a statement against the instruction forms, token by token.
void Assembly::instruction(const Token& first)
{
    std::array<Bound, 4> bound;
    std::size_t count = 0;
    const InstructionForms::Node* node = &forms.root();
    Token token = first;
    Token previous = first;
    for (;;) {
        int child = -1;
        for (const InstructionForms::Node::Edge& edge : node->edges) {
            const FormPart& part = edge.part;
            if (part.kind == FormPart::Kind::Word ? token.is(part.word) : false) {
                child = edge.child;
                break;
            }
            if (part.kind == FormPart::Kind::Register) {
                const int reg = registerOf(token);
                if (reg >= 0) {
                    bound[count++] = Bound{part.field, Operand{true, static_cast<double>(reg), token}};
                    child = edge.child;
                    break;
                }
            }
            if (part.kind == FormPart::Kind::Value && isValue(token)) {
                bound[count++] = Bound{part.field, value(token, true)};
                child = edge.child;
                break;
            }
        }
        if (child < 0) {
            // vx -= n is vx += -n: there is no instruction subtracting a constant.
            if (count == 1 && previous.is("-=") && isValue(token)) {
                Operand operand = value(token, false);
                operand.value = -operand.value;
                const Bound both[] = {bound[0], Bound{Field::NN, operand}};
                emitForm(forms.form("v{X} += {NN}"), both, 2);
                return;
            }
            if (node == &forms.root())
                fail(token, shown(token) + " cannot begin a statement");
            std::string expected;
            for (const InstructionForms::Node::Edge& edge : node->edges) {
                if (!expected.empty())
                    expected += " or ";
                expected += edge.part.kind == FormPart::Kind::Word       ? quoted(edge.part.word)
                            : edge.part.kind == FormPart::Kind::Register ? std::string("a register")
                                                                         : std::string("a number or name");
            }
            fail(token, "expected " + expected + " after " + shown(previous) + ", not " + shown(token));
        }
        node = &forms.node(child);
        if (node->form) {
            bool continues = false;
            if (!node->edges.empty()) {
                const Token& following = peek();
                for (const InstructionForms::Node::Edge& edge : node->edges)
                    continues = continues || (edge.part.kind == FormPart::Kind::Word && following.is(edge.part.word));
            }
            if (!continues) {
                emitForm(*node->form, bound.data(), count);
                return;
            }
        }
        previous = token;
        token = next();
    }
}

// `if` (runNextWhenTrue: the next instruction runs when the condition holds, `then`) or
// `begin` and `while` (a jump follows that the condition must skip).
void Assembly::condition(const Token& at, bool runNextWhenTrue)
{
    const Token left = next();
    const int x = registerOf(left);
    if (x < 0)
        fail(left, "expected a register after " + shown(at) + ", not " + shown(left));
    const Token op = next();
    static const std::string_view comparisons[] = {"==", "!=", "<", ">", "<=", ">=", "key", "-key"};
    if (op.kind != Token::Kind::Word || std::find(std::begin(comparisons), std::end(comparisons), op.text) == std::end(comparisons))
        fail(op, "expected a comparison (== != < > <= >= key -key) after " + shown(left) + ", not " + shown(op));
    Bound bound[2] = {Bound{Field::X, Operand{true, static_cast<double>(x), left}}, Bound{}};
    FormPart::Kind kind = FormPart::Kind::Word;
    if (!op.is("key") && !op.is("-key")) {
        const Token right = next();
        const int y = registerOf(right);
        if (y >= 0) {
            kind = FormPart::Kind::Register;
            bound[1] = Bound{Field::Y, Operand{true, static_cast<double>(y), right}};
        } else if (isValue(right)) {
            kind = FormPart::Kind::Value;
            bound[1] = Bound{Field::NN, value(right, true)};
        } else {
            fail(right, "expected a register or a number after " + shown(op) + ", not " + shown(right));
        }
    }
    if (at.is("if")) {
        const Token then = next();
        if (then.is("begin"))
            runNextWhenTrue = false;
        else if (!then.is("then"))
            fail(then, "expected 'then' or 'begin' after the condition, not " + shown(then));
    }
    std::string_view comparison = op.text;
    if (op.is("<") || op.is(">") || op.is("<=") || op.is(">=")) {
        // vf := right, then vf -= left (> and <=) or vf =- left (< and >=) leaves in vf whether
        // no borrow happened, which one skip tests.
        const Bound copy[] = {Bound{Field::X, Operand{true, 15, at}}, Bound{bound[1].field == Field::Y ? Field::Y : Field::NN, bound[1].operand}};
        emitForm(forms.form(kind == FormPart::Kind::Register ? "v{X} := v{Y}" : "v{X} := {NN}"), copy, 2);
        const Bound subtract[] = {Bound{Field::X, Operand{true, 15, at}}, Bound{Field::Y, bound[0].operand}};
        const bool minus = op.is(">") || op.is("<=");
        emitForm(forms.form(minus ? "v{X} -= v{Y}" : "v{X} =- v{Y}"), subtract, 2);
        comparison = op.is(">") || op.is("<") ? "==" : "!=";
        bound[0] = Bound{Field::X, Operand{true, 15, at}};
        bound[1] = Bound{Field::NN, Operand{true, 0, at}};
        kind = FormPart::Kind::Value;
    }
    if (!runNextWhenTrue)
        comparison = comparison == "==" ? "!=" : comparison == "!=" ? "==" : comparison == "key" ? "-key" : "key";
    const Form* skip = forms.skip(comparison, kind);
    if (!skip)
        fail(op, "no instruction tests " + shown(op) + " this way");
    emitForm(*skip, bound, kind == FormPart::Kind::Word ? 1 : 2);
    if (at.is("if") && !runNextWhenTrue)
        open.push_back(Open{Open::Kind::If, at, jumpLater(at), 0});
}

// The tokens between `{` and its `}`, each argument (or string mode value) found once.
std::vector<BodyToken> Assembly::body(const Token& at, const std::vector<std::string_view>& arguments, bool stringMode,
                                      std::string_view name, const char* what)
{
    std::vector<BodyToken> tokens;
    int level = 1;
    for (;;) {
        const Token token = next();
        if (token.kind == Token::Kind::End)
            fail(at, std::string("the ") + what + " " + quoted(name) + " is not closed");
        if (token.is("{"))
            ++level;
        else if (token.is("}") && --level == 0)
            return tokens;
        BodyToken written{token, BodyToken::plain};
        if (token.kind == Token::Kind::Word) {
            const auto argument = std::find(arguments.begin(), arguments.end(), token.text);
            if (argument != arguments.end())
                written.binding = static_cast<int>(argument - arguments.begin());
            else if (!stringMode && token.text == "CALLS")
                written.binding = BodyToken::calls;
            else if (stringMode && token.text == "CHAR")
                written.binding = BodyToken::character;
            else if (stringMode && token.text == "INDEX")
                written.binding = BodyToken::index;
            else if (stringMode && token.text == "VALUE")
                written.binding = BodyToken::value;
        }
        tokens.push_back(written);
    }
}

void Assembly::macro(const Token& at)
{
    const Token name = next();
    checkName(name);
    Macro made;
    for (;;) {
        const Token token = next();
        if (token.is("{"))
            break;
        if (token.kind == Token::Kind::End)
            fail(at, "the macro " + quoted(name.text) + " is not closed");
        checkName(token);
        made.arguments.push_back(token.text);
    }
    made.body = body(at, made.arguments, false, name.text, "macro");
    Symbol& symbol = define(name, Symbol::Kind::Macro);
    symbol.index = macros.size();
    macros.push_back(std::move(made));
}

void Assembly::stringMode(const Token& at)
{
    const Token name = next();
    checkName(name);
    const std::string alphabet = characters(next(), "the string mode's alphabet");
    expect("{", "'{' to begin the string mode's body");
    std::vector<BodyToken> tokens = body(at, {}, true, name.text, "string mode");
    Symbol* symbol = find(name.text);
    if (!symbol || symbol->kind != Symbol::Kind::StringMode) {
        symbol = &define(name, Symbol::Kind::StringMode);
        symbol->index = modes.size();
        modes.emplace_back();
    }
    StringMode& mode = modes[symbol->index];
    const auto clause = static_cast<std::int16_t>(mode.clauses.size());
    mode.clauses.push_back(StringMode::Clause{std::move(tokens)});
    for (std::size_t k = 0; k < alphabet.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(alphabet[k]);
        if (mode.clauseOf[c] < 0) {
            mode.clauseOf[c] = clause;
            mode.valueOf[c] = static_cast<std::uint8_t>(k);
        }
    }
}

void Assembly::expandMacro(const Symbol& symbol, const Token& at)
{
    Macro& called = macros[symbol.index];
    // The arguments are read where the macro is used, before its body is entered.
    std::vector<Token> arguments;
    if (frames.size() > depth)
        arguments.swap(frames[depth].arguments);
    arguments.clear();
    for (std::size_t k = 0; k < called.arguments.size(); ++k) {
        const Token argument = next();
        if (argument.kind == Token::Kind::End)
            fail(at, "the macro " + quoted(at.text) + " needs " + std::to_string(called.arguments.size()) +
                         " arguments; the source ends after " + std::to_string(k));
        arguments.push_back(argument);
    }
    push(called.body, at);
    Frame& frame = frames[depth - 1];
    frame.arguments.swap(arguments);
    frame.calls = called.calls++;
}

void Assembly::expandStringMode(const Symbol& symbol, const Token& at)
{
    const StringMode& mode = modes[symbol.index];
    const Token text = next();
    std::string string = characters(text, "the string mode " + quoted(at.text));
    for (const char c : string)
        if (mode.clauseOf[static_cast<unsigned char>(c)] < 0)
            fail(text, "the string mode " + quoted(at.text) + " has no character " +
                           (c >= ' ' && c < 127 ? quoted(std::string_view(&c, 1)) : "with code " + std::to_string(static_cast<unsigned char>(c))));
    if (string.empty())
        return;
    push(mode.clauses.front().body, at);
    Frame& frame = frames[depth - 1];
    frame.mode = &mode;
    frame.characters.swap(string);
    frame.character = 0;
    startCharacter(frame);
}

void Assembly::unpack(const Token& at)
{
    const Token high = next();
    Slot slot = Slot::UnpackLongHigh;
    std::uint8_t nibble = 0;
    if (!high.is("long")) {
        nibble = static_cast<std::uint8_t>(fitting(value(high, false).value, 0, 15, "4 bits", high));
        slot = Slot::UnpackHigh;
    }
    const Operand address = value(next(), true);
    auto registerNamed = [&](std::string_view name, int otherwise) {
        const Symbol* symbol = find(name);
        return symbol && symbol->kind == Symbol::Kind::Alias ? static_cast<double>(symbol->value) : otherwise;
    };
    const Form& assign = forms.form("v{X} := {NN}");
    const Bound highRegister{Field::X, Operand{true, registerNamed("unpack-hi", 0), at}};
    place(emitForm(assign, &highRegister, 1), slot, nibble, address);
    const Bound lowRegister{Field::X, Operand{true, registerNamed("unpack-lo", 1), at}};
    place(emitForm(assign, &lowRegister, 1), Slot::UnpackLow, 0, address);
}

void Assembly::monitor(const Token& at)
{
    Monitor made;
    made.line = at.line;
    const Token base = next();
    const int reg = registerOf(base);
    Operand address;
    if (reg >= 0) {
        made.isRegister = true;
        made.address = static_cast<std::uint16_t>(reg);
        made.name = std::string(base.text);
    } else {
        address = braced(base, 0xFFFF);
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
    if (reg < 0)
        place(static_cast<std::uint32_t>(debug.monitors.size() - 1), Slot::Monitor, 0, address);
}

void Assembly::finish(const Token& end)
{
    if (!open.empty()) {
        const Open& last = open.back();
        fail(last.at, last.kind == Open::Kind::Loop ? "the 'loop' is not closed by 'again'"
                                                     : std::string("the 'begin' is not closed by 'end'"));
    }
    for (const Fixup& fixup : fixups) {
        const Symbol& symbol = symbols.find(fixup.name)->second;
        if (symbol.kind == Symbol::Kind::Forward)
            fail(Token{fixup.name, symbol.line, symbol.column}, "undefined name " + quoted(fixup.name));
        put(fixup.address, fixup.slot, fixup.nibble, symbol.value, fixup.at);
    }
    if (!mainAtStart) {
        const Symbol* main = find("main");
        if (!main || main->kind != Symbol::Kind::Label)
            fail(end, "the program has no label 'main' to start at");
        put(programStart, Slot::Pointer, 0, forms.form("jump {NNN}").pattern, end);
        const Token at{"main", main->line, 1};
        put(programStart, Slot::NNN, 0, main->value, at);
        lineOf[programStart] = lineOf[programStart + 1] = main->line;
    }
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
        if (symbol.kind == Symbol::Kind::Label)
            debug.labels.emplace(name, static_cast<std::uint16_t>(symbol.value));
        else if (symbol.kind == Symbol::Kind::Constant || symbol.kind == Symbol::Kind::Calc)
            debug.constants.emplace(name, symbol.value);
        else if (symbol.kind == Symbol::Kind::Alias)
            debug.aliases.emplace(name, static_cast<std::uint8_t>(symbol.value));
    }
    program.debug = std::move(debug);
    return program;
}

} // namespace

Result assemble(std::string_view source, std::string_view fileName)
{
    try {
        Assembly assembly(source);
        return assembly.run();
    } catch (const Failure& failure) {
        return Fault{std::string(fileName), failure.line, failure.column, failure.message};
    } catch (const std::bad_alloc&) {
        return Fault{std::string(fileName), 1, 1, "the source needs more memory than there is"};
    }
}

} // namespace Assembler
