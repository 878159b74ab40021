#include "assembler/Disassembly.h"

#include "assembler/Assembler.h"
#include "assembler/OctoText.h"
#include "vm/CodeWalk.h"

#include <cstdio>
#include <map>
#include <string_view>

namespace Assembler {

namespace {

constexpr std::uint32_t programStart = 0x200;
constexpr std::size_t bytesALine = 8;

std::string labelName(std::uint32_t address)
{
    if (address == programStart)
        return "main";
    char text[16];
    std::snprintf(text, sizeof text, "label-%03x", address);
    return text;
}

// Octo's form `form` with its fields filled from `word` (and `second`, the word after it); an
// address is written by its name in `labels` when it has one there.
std::string formText(std::string_view form, std::uint16_t word, std::uint16_t second,
                     const std::map<std::uint32_t, std::string>* labels)
{
    std::string text;
    appendOctoForm(text, form, word, second, labels);
    return text;
}

// True when the form, assembled alone, gives back `bytes`: the table's forms that the
// language writes otherwise (or not at all) are found out here rather than listed.
bool givesBack(const std::string& form, const std::vector<std::uint8_t>& bytes)
{
    static std::map<std::string, bool> known;
    const auto found = known.find(form);
    if (found != known.end())
        return found->second;
    const Result result = assemble(": main " + form + " :byte 0", "");
    std::vector<std::uint8_t> expected = bytes;
    expected.push_back(0);
    return known[form] = result.ok() && result.program().bytes == expected;
}

class Writer {
public:
    explicit Writer(const std::vector<std::uint8_t>& bytes) : program(bytes) {}

    std::string text;

    void label(const std::string& name)
    {
        endData();
        text += ": " + name + "\n";
    }

    void instruction(const std::string& form)
    {
        endData();
        text += "\t" + form + "\n";
    }

    void data(std::size_t offset)
    {
        if (inLine == bytesALine)
            endData();
        text += inLine == 0 ? "\t" : " ";
        // Trailing zero bytes are left off by the assembler, but for those `:byte` writes.
        const bool last = offset + 1 == program.size() && program[offset] == 0;
        if (last)
            text += ":byte ";
        appendOctoHex(text, program[offset], 2);
        ++inLine;
    }

    void endData()
    {
        if (inLine > 0)
            text += "\n";
        inLine = 0;
    }

private:
    const std::vector<std::uint8_t>& program;
    std::size_t inLine = 0;
};

} // namespace

namespace {

// The source of `program`, its reached instructions written as code when `code` says so,
// else every byte as data.
std::string source(const std::vector<std::uint8_t>& program, const Chip8::Profile& profile, bool code)
{
    const Chip8::CodeMap map = Chip8::walkCode(program, Chip8::instructionSets(profile));
    std::map<std::uint32_t, std::string> labels{{programStart, "main"}};
    for (std::size_t offset = 0; offset < program.size(); ++offset)
        if (map.targets[offset])
            labels.emplace(programStart + offset, labelName(programStart + offset));

    // The form of each reached instruction that gives back its bytes; "" for data.
    const auto formAt = [&](std::size_t offset) -> std::string {
        const Chip8::InstructionInfo* info = map.instructions[offset];
        if (!code || !info || info->octo.empty())
            return "";
        for (std::size_t inside = 1; inside < info->size; ++inside)
            if (labels.count(programStart + offset + inside))
                return ""; // a label between its bytes
        if (offset + info->size == program.size() && program.back() == 0)
            return ""; // its last zero byte would be left off
        const std::vector<std::uint8_t> bytes(program.begin() + offset, program.begin() + offset + info->size);
        const auto word = static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
        const auto second = static_cast<std::uint16_t>(info->size == 4 ? bytes[2] << 8 | bytes[3] : 0);
        if (!givesBack(formText(info->octo, word, second, nullptr), bytes))
            return "";
        return formText(info->octo, word, second, &labels);
    };

    Writer writer(program);
    writer.text = "# Octo source written by chip8vm --disassemble for the profile " + std::string(profile.id) + "\n";
    if (program.empty())
        writer.label("main");
    for (std::size_t offset = 0; offset < program.size();) {
        const auto label = labels.find(programStart + offset);
        if (label != labels.end())
            writer.label(label->second);
        const std::string form = formAt(offset);
        if (form.empty()) {
            writer.data(offset++);
            continue;
        }
        writer.instruction(form);
        offset += map.instructions[offset]->size;
    }
    writer.endData();
    return writer.text;
}

} // namespace

std::string disassemble(const std::vector<std::uint8_t>& program, const Chip8::Profile& profile)
{
    // Each form is checked alone; the whole is checked too, so that what is written always
    // gives back the program, if need be as data only.
    std::string text = source(program, profile, true);
    const Result again = assemble(text, "");
    if (!again.ok() || again.program().bytes != program)
        text = source(program, profile, false);
    return text;
}

} // namespace Assembler
