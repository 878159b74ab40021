// Names and the numbers and registers written in their place.
#include "assembler/Assembly.h"

#include "vm/PrintableText.h"

#include <cstdio>
#include <cmath>

namespace Assembler::internal {

[[noreturn]] void fail(const Token& at, std::string message) { throw Failure{at.line, at.column, std::move(message)}; }

std::string quoted(std::string_view text) { return "'" + Chip8::printableText(text, nameLimit) + "'"; }

// A Number token falls to the last line and is shown by the word it replaced, such as 'CALLS'.
std::string shown(const Token& token)
{
    if (token.kind == Token::Kind::End)
        return "the end of the source";
    if (token.kind == Token::Kind::String)
        return "\"" + Chip8::printableText(token.text, nameLimit) + "\"";
    return quoted(token.text);
}

std::string numberText(double value)
{
    if (std::isnan(value))
        return "nan"; // printf may write "-nan", which says nothing more
    char text[40];
    // Whole values below 1e15 print in full; the rest take %g, so 1234567.5 becomes 1.23457e+06,
    // and infinity, which equals its own trunc(), becomes inf.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The sign is written apart from the digits: -255 gives -0xFF, not a two's complement pattern.
std::string hexText(long long value)
{
    char text[24];
    std::snprintf(text, sizeof text, value < 0 ? "-0x%llX" : "0x%llX", static_cast<unsigned long long>(value < 0 ? -value : value));
    return text;
}

// Sorts a word into a number, a number too large, or no number at all; value is written only for
// the first. A leading minus belongs to the number, so "-0x10" gives -16.
NumberParse parseNumber(std::string_view text, double& value)
{
    bool negative = false;
    if (!text.empty() && text[0] == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    int base = 10;
    // The size must be above 2 so that something follows the prefix; a bare "0x" stays decimal,
    // fails at the 'x' and can be a name.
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
        // Refuses "12ab", or "dead" without 0x, as a number, so such words remain free as names.
        if (digit >= base)
            return NumberParse::NotNumber;
        number = number * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        // Up to 2^40 is accepted, which a double holds exactly. The flag stays set because later
        // digits could wrap the 64-bit number back below the limit, and reading goes on because a
        // later letter would still make the text a name.
        tooLarge = tooLarge || number > (std::uint64_t{1} << 40);
    }
    if (tooLarge)
        return NumberParse::TooLarge;
    value = negative ? -static_cast<double>(number) : static_cast<double>(number);
    return NumberParse::Number;
}

int registerNumber(std::string_view text)
{
    // Only two characters will do: vA is register 10, but v10 is an ordinary name.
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
    // A number that is too large is refused here as well. Labels, macros and other earlier
    // definitions pass; define() judges them.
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
    const bool builtInConstant = symbol.line == 0 && symbol.kind == Symbol::Kind::Constant;
    const bool redefinable = symbol.kind == Symbol::Kind::Forward ? kind == Symbol::Kind::Label
                             : builtInConstant || (symbol.kind == kind && (kind == Symbol::Kind::Calc || kind == Symbol::Kind::Alias));
    if (!added && !redefinable) {
        if (symbol.line == 0)
            fail(name, shown(name) + " is a built-in name");
        if (symbol.kind == Symbol::Kind::Forward)
            fail(name, shown(name) + " is used as a label (line " + std::to_string(symbol.line) + ") and cannot be defined otherwise");
        fail(name, shown(name) + " is already defined (line " + std::to_string(symbol.line) + ")");
    }
    // The value or index is left to the caller; the order rises with each definition, a
    // redefinition included.
    symbol.kind = kind;
    symbol.line = name.line;
    symbol.column = name.column;
    symbol.order = ++definitions;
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
    // An unknown name may become a label later. Unlike value(), this enters nothing in symbols, so
    // asking has no effect. Numbers as written arrive here too, as they are not kept as symbols.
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
    // The first use of an undefined name records its position, which define() reports if the name
    // is later defined as something other than a label.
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
            // Only an entry made by this call is removed; one from an earlier forward use stays.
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
// A 16-bit value that must be known where `directive` stands: no name defined later.
Operand Assembly::settled(const Token& token, const char* directive)
{
    // Lets an undefined name through value() so that the message here can say which directive
    // needs it.
    const Operand operand = braced(token, 0xFFFF);
    if (!operand.known)
        fail(operand.token, "undefined name " + shown(operand.token) + "; " + directive + " cannot look ahead");
    return operand;
}

Operand Assembly::braced(const Token& token, std::uint32_t mask)
{
    // Without braces the value is returned as it is; the mask applies only to an expression.
    if (!token.is("{"))
        return value(token, true);
    // Puts the brace back for calc() to read through next(). This overwrites the lookahead, so
    // nothing may have been peeked since the token was read.
    haveLookahead = true;
    lookahead = token;
    Operand operand;
    operand.token = token;
    const double result = calc();
    if (!std::isfinite(result))
        fail(token, "the expression's value " + numberText(result) + " is not a number");
    // Cut to the low bits after the conversion to a 32-bit integer: with mask 0xFFFF, 65541
    // becomes 5 and -1 becomes 65535.
    operand.value = static_cast<double>(static_cast<std::uint32_t>(toInt32(result)) & mask);
    return operand;
}

} // namespace Assembler::internal
