/*
 * Cuts the written forms found in the machine's table into words, register operands and value
 * operands, and merges them into a tree that a statement can be matched against token by token.
 * The constructor does this once, on the first get(), and the object is const afterwards. Forms
 * that begin with "if" stay out of the tree and go to a list that skip() searches. Nodes and skips
 * point into forms, so that vector must not change once they are set.
 */
#include "assembler/InstructionForms.h"

#include "vm/InstructionTable.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace Assembler {

namespace {

bool fieldNamed(std::string_view name, Field& field)
{
    static const std::pair<std::string_view, Field> names[] = {
        {"X", Field::X}, {"Y", Field::Y}, {"N", Field::N}, {"NN", Field::NN}, {"NNN", Field::NNN}, {"NNNN", Field::NNNN}};
    for (const auto& [text, which] : names)
        if (name == text) {
            field = which;
            return true;
        }
    return false;
}

// "v{X}" is a register operand, "{NN}" a value operand, anything else a fixed word.
FormPart partFrom(std::string_view text)
{
    FormPart part;
    // The sizes demand at least one character between the braces: "v{X}" has 4, and substr(2, 1)
    // leaves "X". A name that fieldNamed() does not know leaves the text a fixed word.
    const bool isRegister = text.size() > 3 && text[0] == 'v' && text[1] == '{' && text.back() == '}';
    const bool isValue = text.size() > 2 && text[0] == '{' && text.back() == '}';
    if ((isRegister && fieldNamed(text.substr(2, text.size() - 3), part.field)))
        part.kind = FormPart::Kind::Register;
    else if (isValue && fieldNamed(text.substr(1, text.size() - 2), part.field))
        part.kind = FormPart::Kind::Value;
    else
        part.word = text;
    return part;
}

// The order of the edges in a node rests on the order in which Kind declares Word, Register and
// Value.
int rank(FormPart::Kind kind) { return static_cast<int>(kind); }

bool samePart(const FormPart& a, const FormPart& b)
{
    return a.kind == b.kind && (a.kind == FormPart::Kind::Word ? a.word == b.word : a.field == b.field);
}

} // namespace

const InstructionForms& InstructionForms::get()
{
    static const InstructionForms forms;
    return forms;
}

InstructionForms::InstructionForms()
{
    forms.reserve(Chip8::instructionCount);
    for (const Chip8::InstructionInfo& info : Chip8::allInstructions()) {
        // Words the language has no form for are not written; a form listed again (for
        // another instruction set) is the same instruction.
        const bool known = std::any_of(forms.begin(), forms.end(), [&](const Form& f) { return f.octo == info.octo; });
        if (info.octo.empty() || known)
            continue;
        Form form;
        form.octo = info.octo;
        form.pattern = info.pattern;
        form.mask = info.mask;
        form.size = info.size;
        std::string_view rest = info.octo;
        while (!rest.empty()) {
            const std::size_t space = rest.find(' ');
            form.parts.push_back(partFrom(rest.substr(0, space)));
            const FormPart& part = form.parts.back();
            if (part.kind == FormPart::Kind::Word && std::find(fixedWords.begin(), fixedWords.end(), part.word) == fixedWords.end())
                fixedWords.push_back(part.word);
            rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        }
        forms.push_back(std::move(form));
    }
    // Node 0 is the root that root() returns and add() starts from. Pointers to forms are taken
    // only from here on, when the vector has stopped growing.
    nodes.emplace_back();
    for (const Form& form : forms) {
        if (form.parts.front().word == "if")
            skips.push_back(&form);
        else
            add(form);
    }
}

void InstructionForms::add(const Form& form)
{
    // Walks from the root along edges that already agree and adds nodes only where the form
    // departs: "v{X} := {NN}" and "v{X} := v{Y}" would share two steps and part at the third.
    int at = 0;
    for (const FormPart& part : form.parts) {
        int child = -1;
        for (const Node::Edge& edge : nodes[static_cast<std::size_t>(at)].edges)
            if (samePart(edge.part, part))
                child = edge.child;
        if (child < 0) {
            child = static_cast<int>(nodes.size());
            nodes.emplace_back();
            // The edges are looked up again because emplace_back() may have moved the nodes.
            auto& edges = nodes[static_cast<std::size_t>(at)].edges;
            auto place = edges.begin();
            // Going past equal ranks too keeps edges of one kind in the table's order.
            while (place != edges.end() && rank(place->part.kind) <= rank(part.kind))
                ++place;
            edges.insert(place, Node::Edge{part, child});
        }
        at = child;
    }
    nodes[static_cast<std::size_t>(at)].form = &form;
}

const Form& InstructionForms::form(std::string_view octo) const
{
    for (const Form& candidate : forms)
        if (candidate.octo == octo)
            return candidate;
    throw std::logic_error("the instruction table has no form '" + std::string(octo) + "'");
}

const Form* InstructionForms::skip(std::string_view comparison, FormPart::Kind operand) const
{
    for (const Form* candidate : skips) {
        const auto& parts = candidate->parts;
        // if v{X} <comparison> [operand] then
        if (parts.size() < 4 || parts[2].word != comparison)
            continue;
        // "if v{X} == {NN} then" has five parts with the operand at index 3; "if v{X} key then"
        // has four and answers only to Word.
        const bool hasOperand = parts.size() == 5;
        if (hasOperand ? parts[3].kind == operand : operand == FormPart::Kind::Word)
            return candidate;
    }
    return nullptr;
}

bool InstructionForms::begins(std::string_view word) const
{
    for (const Node::Edge& edge : root().edges)
        if (edge.part.kind == FormPart::Kind::Word && edge.part.word == word)
            return true;
    return false;
}

} // namespace Assembler
