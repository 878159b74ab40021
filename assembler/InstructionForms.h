#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace Assembler {

// Where an operand goes in an instruction: the nibbles of the first word, or (NNNN) the
// whole second word of a four-byte instruction.
enum class Field : std::uint8_t { X, Y, N, NN, NNN, NNNN };

// One piece of an instruction's written form: a fixed word ("sprite", ":="), a register
// operand ("v{X}") or a value operand ("{NN}").
struct FormPart {
    enum class Kind : std::uint8_t { Word, Register, Value };
    Kind kind = Kind::Word;
    std::string_view word; // Kind::Word
    Field field = Field::X; // Kind::Register and Kind::Value
};

// An instruction as the assembler writes it: its parts, its bits with every operand zero,
// and its size in bytes (2, or 4 for `i := long NNNN`).
struct Form {
    std::string_view octo; // the written form with placeholders: "v{X} := {NN}"
    std::vector<FormPart> parts;
    std::uint16_t pattern = 0;
    std::uint16_t mask = 0xFFFF; // the bits that name the instruction: an operand must leave them as they are
    std::uint8_t size = 2;
};

// The written forms of every instruction, read once from the machine's instruction table,
// arranged for matching a statement token by token.
class InstructionForms {
public:
    // A step of the matching: the forms whose parts so far agree with the tokens read.
    struct Node {
        struct Edge {
            FormPart part;
            int child;
        };
        std::vector<Edge> edges;  // what may come next: words first, then registers, then values
        const Form* form = nullptr; // the form complete at this step, if any
    };

    // The one set of forms, built on first use.
    static const InstructionForms& get();

    // The root of the matching: no token read yet.
    const Node& root() const { return nodes[0]; }
    const Node& node(int index) const { return nodes[static_cast<std::size_t>(index)]; }

    // The form written exactly `octo` ("jump {NNN}"); every form the assembler writes on its
    // own (calls, jumps, skips) is found this way.
    const Form& form(std::string_view octo) const;

    // The conditional skip whose next instruction runs when `v{X} <comparison> <operand>`
    // holds: comparison "==", "!=", "key" or "-key"; operand Register, Value, or Word for
    // none (key, -key). Null when there is none.
    const Form* skip(std::string_view comparison, FormPart::Kind operand) const;

    // The fixed words of every form, each once ("clear", ":=", "long", "-key", ...): words
    // a program cannot use as names.
    const std::vector<std::string_view>& words() const { return fixedWords; }

    // True when some form begins with the fixed word `word` ("clear", "jump", "exit").
    bool begins(std::string_view word) const;

private:
    InstructionForms();
    void add(const Form& form);

    std::vector<Form> forms;
    std::vector<Node> nodes;
    std::vector<const Form*> skips;
    std::vector<std::string_view> fixedWords;
};

} // namespace Assembler
