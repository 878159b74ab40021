// Control structures: if, loop and their parts, as skips and jumps.
#include "assembler/Assembly.h"

#include <algorithm>

namespace Assembler::internal {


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

// `loop ... again` and `if ... begin ... end` nest each on their own, as the language has it:
// `again` closes the innermost loop even inside an open `begin`.
std::vector<Open>::iterator Assembly::innermost(bool loop)
{
    const auto found = std::find_if(open.rbegin(), open.rend(), [&](const Open& o) { return (o.kind == Open::Kind::Loop) == loop; });
    return found == open.rend() ? open.end() : std::next(found).base();
}

// The words of the control structures (`if`, `else`, `end`, `loop`, `while`, `again`), and
// the keywords that cannot begin a statement.
void Assembly::control(Keyword which, const Token& first)
{
    switch (which) {
    case Keyword::If: return condition(first, true);
    case Keyword::While: {
        if (innermost(true) == open.end())
            fail(first, "'while' is only allowed inside 'loop ... again'");
        condition(first, false);
        whileJumps.push_back(jumpLater(first));
        return;
    }
    case Keyword::Else: {
        const auto branch = innermost(false);
        if (branch == open.end() || branch->kind != Open::Kind::If)
            fail(first, "'else' needs 'if ... begin' before it");
        const std::uint32_t jump = jumpLater(first);
        patchJump(branch->address, first);
        *branch = Open{Open::Kind::Else, first, jump, 0};
        return;
    }
    case Keyword::End: {
        const auto branch = innermost(false);
        if (branch == open.end())
            fail(first, "'end' needs 'if ... begin' before it");
        patchJump(branch->address, first);
        open.erase(branch);
        return;
    }
    case Keyword::Loop: open.push_back(Open{Open::Kind::Loop, first, here, whileJumps.size()}); return;
    case Keyword::Again: {
        const auto loop = innermost(true);
        if (loop == open.end())
            fail(first, "'again' needs 'loop' before it");
        jumpTo(loop->address, first);
        for (std::size_t k = loop->whiles; k < whileJumps.size(); ++k)
            patchJump(whileJumps[k], first);
        whileJumps.resize(loop->whiles);
        open.erase(loop);
        return;
    }
    case Keyword::Then:
    case Keyword::Begin: fail(first, shown(first) + " needs 'if' and a condition before it");
    default: fail(first, shown(first) + " cannot begin a statement");
    }
}

} // namespace Assembler::internal
