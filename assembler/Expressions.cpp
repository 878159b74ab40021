// `{ expression }`: :calc, :byte, :assert and the values of :org, :call and :pointer.
#include "assembler/Assembly.h"

#include <algorithm>
#include <cmath>

namespace Assembler::internal {

std::int32_t toInt32(double value)
{
    if (!std::isfinite(value))
        return 0;
    double wrapped = std::fmod(std::trunc(value), 4294967296.0);
    if (wrapped < 0)
        wrapped += 4294967296.0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(wrapped));
}

namespace {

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

// Decimal fractions ("0.5", "-.25"), which only expressions take. Read digit by digit, not
// with strtod, whose decimal point follows the locale.
bool parseFraction(std::string_view text, double& value)
{
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.remove_prefix(1);
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos || text.size() < 2)
        return false;
    double whole = 0;
    double fraction = 0;
    double scale = 1;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (k == point)
            continue;
        if (text[k] < '0' || text[k] > '9')
            return false;
        if (k < point) {
            whole = whole * 10 + (text[k] - '0');
        } else {
            fraction = fraction * 10 + (text[k] - '0');
            scale *= 10;
        }
    }
    value = (whole + fraction / scale) * (negative ? -1 : 1);
    return true;
}

} // namespace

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
        return static_cast<double>(codePoints(characters(next(), "'strlen'")).size());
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
    if (parseFraction(token.text, number))
        return number;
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
        break;
    default: break;
    }
    fail(token, "expected a value, not " + shown(token));
}

} // namespace Assembler::internal
