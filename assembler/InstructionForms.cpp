#include "assembler/InstructionForms.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace Assembler {

namespace {

struct Written {
    std::string_view octo;
    std::uint16_t pattern;
    std::uint8_t size;
};

// Until the machine's instruction table carries the written forms, they are listed here.
const Written writtenForms[] = {
    {"clear", 0x00E0, 2}, {"return", 0x00EE, 2}, {"scroll-down {N}", 0x00C0, 2}, {"scroll-up {N}", 0x00D0, 2},
    {"scroll-right", 0x00FB, 2}, {"scroll-left", 0x00FC, 2}, {"exit", 0x00FD, 2}, {"lores", 0x00FE, 2},
    {"hires", 0x00FF, 2}, {"jump {NNN}", 0x1000, 2}, {":call {NNN}", 0x2000, 2},
    {"if v{X} != {NN} then", 0x3000, 2}, {"if v{X} == {NN} then", 0x4000, 2},
    {"if v{X} != v{Y} then", 0x5000, 2}, {"save v{X} - v{Y}", 0x5002, 2}, {"load v{X} - v{Y}", 0x5003, 2},
    {"v{X} := {NN}", 0x6000, 2}, {"v{X} += {NN}", 0x7000, 2}, {"v{X} := v{Y}", 0x8000, 2},
    {"v{X} |= v{Y}", 0x8001, 2}, {"v{X} &= v{Y}", 0x8002, 2}, {"v{X} ^= v{Y}", 0x8003, 2},
    {"v{X} += v{Y}", 0x8004, 2}, {"v{X} -= v{Y}", 0x8005, 2}, {"v{X} >>= v{Y}", 0x8006, 2},
    {"v{X} =- v{Y}", 0x8007, 2}, {"v{X} <<= v{Y}", 0x800E, 2}, {"if v{X} == v{Y} then", 0x9000, 2},
    {"i := {NNN}", 0xA000, 2}, {"jump0 {NNN}", 0xB000, 2}, {"v{X} := random {NN}", 0xC000, 2},
    {"sprite v{X} v{Y} {N}", 0xD000, 2}, {"if v{X} -key then", 0xE09E, 2}, {"if v{X} key then", 0xE0A1, 2},
    {"i := long {NNNN}", 0xF000, 4}, {"plane {X}", 0xF001, 2}, {"audio", 0xF002, 2},
    {"v{X} := delay", 0xF007, 2}, {"v{X} := key", 0xF00A, 2}, {"delay := v{X}", 0xF015, 2},
    {"buzzer := v{X}", 0xF018, 2}, {"i += v{X}", 0xF01E, 2}, {"i := hex v{X}", 0xF029, 2},
    {"i := bighex v{X}", 0xF030, 2}, {"bcd v{X}", 0xF033, 2}, {"pitch := v{X}", 0xF03A, 2},
    {"save v{X}", 0xF055, 2}, {"load v{X}", 0xF065, 2}, {"saveflags v{X}", 0xF075, 2},
    {"loadflags v{X}", 0xF085, 2},
};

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
    forms.reserve(std::size(writtenForms));
    for (const Written& written : writtenForms) {
        Form form;
        form.octo = written.octo;
        form.pattern = written.pattern;
        form.size = written.size;
        std::string_view rest = written.octo;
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
    int at = 0;
    for (const FormPart& part : form.parts) {
        int child = -1;
        for (const Node::Edge& edge : nodes[static_cast<std::size_t>(at)].edges)
            if (samePart(edge.part, part))
                child = edge.child;
        if (child < 0) {
            child = static_cast<int>(nodes.size());
            nodes.emplace_back();
            auto& edges = nodes[static_cast<std::size_t>(at)].edges;
            auto place = edges.begin();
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
        const bool hasOperand = parts.size() == 5;
        if (hasOperand ? parts[3].kind == operand : operand == FormPart::Kind::Word)
            return candidate;
    }
    return nullptr;
}

} // namespace Assembler
