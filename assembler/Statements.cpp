// Statements: directives, instructions and names standing alone.
#include "assembler/Assembly.h"

#include "vm/PrintableText.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Assembler::internal {

namespace {

// Pairs a keyword's spelling with its value; the Assembly constructor copies each pair into the
// symbol table, so a keyword is found by the same lookup as a program's own names.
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
    {"native", Keyword::Native}, {"{", Keyword::OpenBrace}, {"}", Keyword::CloseBrace},
};

// The constants every program has: PI, E, and the keypad key each keyboard key plays in the
// language's own emulator. A program may define these names for itself.
const std::pair<std::string_view, double> builtInConstants[] = {
    {"PI", 3.14159265358979323846}, {"E", 2.71828182845904523536},
    {"OCTO_KEY_1", 0x1}, {"OCTO_KEY_2", 0x2}, {"OCTO_KEY_3", 0x3}, {"OCTO_KEY_4", 0xC},
    {"OCTO_KEY_Q", 0x4}, {"OCTO_KEY_W", 0x5}, {"OCTO_KEY_E", 0x6}, {"OCTO_KEY_R", 0xD},
    {"OCTO_KEY_A", 0x7}, {"OCTO_KEY_S", 0x8}, {"OCTO_KEY_D", 0x9}, {"OCTO_KEY_F", 0xE},
    {"OCTO_KEY_Z", 0xA}, {"OCTO_KEY_X", 0x0}, {"OCTO_KEY_C", 0xB}, {"OCTO_KEY_V", 0xF},
};

} // namespace

// Fills the symbol table in three passes: instruction words, keywords, then built-in constants. A
// later pass overwrites the kind an earlier one gave the same spelling, so their order matters.
Assembly::Assembly(std::string_view source)
    : lexer(source), forms(InstructionForms::get()), memory(memorySize + 4), lineOf(memorySize), useOf(memorySize, ByteUse::Unwritten)
{
    symbols.reserve(1024);
    // `exit` came with SUPER-CHIP, after the language's reserved words were set: programs
    // use it as a name, and the instruction stays where a statement begins.
    for (const std::string_view word : forms.words())
        if (word != "exit")
            symbols[word].kind = Symbol::Kind::Reserved;
    for (const KeywordName& name : keywordNames) {
        Symbol& symbol = symbols[name.text];
        symbol.kind = Symbol::Kind::Keyword;
        symbol.keyword = name.keyword;
    }
    for (const auto& [name, constant] : builtInConstants) {
        Symbol& symbol = symbols[name];
        symbol.kind = Symbol::Kind::Constant;
        symbol.value = constant;
    }
    // The first two bytes are set aside for a jump to main. finish() writes that jump once main's
    // address is known, unless label() finds main at the very start and gives the bytes back.
    lineOf[programStart] = lineOf[programStart + 1] = mainJumpLine;
    useOf[programStart] = useOf[programStart + 1] = ByteUse::Instruction;
    highest = programStart + 2;
}

Program Assembly::run()
{
    // Each pass reads one token and hands it to statement(), which takes the rest of its statement
    // from the token stream itself. The end token runs finish() before result(), since forward
    // uses and the jump to main are still unfilled until then.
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

// Decides by the first token, in a fixed order: literal, keyword, instruction, then whatever the
// name stands for. Keywords are tested before instruction forms, and both before a program's
// macros, string modes and labels.
void Assembly::statement(const Token& first)
{
    if (first.kind == Token::Kind::String)
        fail(first, "a string cannot stand alone here; give it to a string mode");
    if (first.kind == Token::Kind::Number)
        return dataByte(value(first, false));
    double number;
    // A word that reads as a number, even a malformed one, goes to value() as data, so it is never
    // looked up as a name.
    if (parseNumber(first.text, number) != NumberParse::NotNumber)
        return dataByte(value(first, false));
    const Symbol* symbol = find(first.text);
    if (symbol && symbol->kind == Symbol::Kind::Keyword)
        return keyword(symbol->keyword, first);
    // An instruction's first word stays the instruction, even where a program took it as a name.
    if (registerNumber(first.text) >= 0 || forms.begins(first.text))
        return instruction(first);
    // A name not in the table is treated as a forward reference, so a subroutine can be called
    // before its label is reached.
    switch (symbol ? symbol->kind : Symbol::Kind::Forward) {
    case Symbol::Kind::Keyword:
    case Symbol::Kind::Reserved:
    case Symbol::Kind::Alias: return instruction(first);
    case Symbol::Kind::Macro: return expandMacro(*symbol, first);
    case Symbol::Kind::StringMode: return expandStringMode(*symbol, first);
    case Symbol::Kind::Constant:
    case Symbol::Kind::Calc:
    case Symbol::Kind::Label:
    case Symbol::Kind::Forward: {
        // A name alone calls the subroutine at its value, a constant's as a label's.
        const Bound bound{Field::NNN, value(first, true)};
        emitForm(forms.form(":call {NNN}"), &bound, 1);
        return;
    }
    }
}

void Assembly::dataByte(const Operand& byte)
{
    // The address is kept before emit() moves `here` past the new byte. The zero only claims the
    // place; put() then writes the value there.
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
        // With `here` at 0x300, `:next n` followed by `v0 := 5` (60 05) makes n 0x301, the address
        // of the 05, so a program can rewrite the operand.
        return label(name, here + 1);
    }
    case Keyword::Alias: {
        const Token name = next();
        const Token target = next();
        double number;
        if (target.is("{")) {
            // The brace is handed back as lookahead because calc() reads the expression from its
            // opening brace.
            haveLookahead = true;
            lookahead = target;
            number = calc();
            // Written as a negated range so that a NaN, for which both comparisons are false, is
            // refused too. A fraction passes and is cut off below: 15.9 names register 15.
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
        // The name is checked before the expression is read, so a bad name is reported first; it
        // takes its new value only after calc() has finished.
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
            // An expression's byte is its low 8 bits, as `:byte { X >> 8 } :byte { X }` writes a word.
            const double byte = calc();
            // Masking lets wide and negative values through: 0x1234 is stored as 0x34 and -1 as
            // 0xFF. A value without braces skips this mask and goes to dataByte() as it is.
            dataByte(Operand{true, static_cast<double>(integral(byte, token) & 0xFF), token});
        } else {
            dataByte(value(token, false));
        }
        // Takes the maximum because `:org` may have moved `here` back, and keptEnd must not
        // shrink. A bare number, which calls dataByte() directly from statement(), does not raise
        // it here.
        keptEnd = std::max(keptEnd, here);
        return;
    }
    case Keyword::Org: {
        // The address has to be known now, since everything that follows is placed from it. Only
        // `here` moves; the bytes skipped over are not written.
        const Operand address = settled(next(), "':org'");
        const long long target = integral(address.value, address.token);
        if (target < 0 || target >= memorySize)
            fail(address.token, hexText(target) + " is outside memory (0x0000 to 0xFFFF)");
        here = static_cast<std::uint32_t>(target);
        return;
    }
    case Keyword::Unpack: return unpack(first);
    case Keyword::Call: {
        const Bound bound{Field::NNN, braced(next(), 0xFFF)};
        emitForm(forms.form(":call {NNN}"), &bound, 1);
        return;
    }
    case Keyword::Native: {
        // `native NNN`, 0NNN, calls machine code on the original interpreters. The instruction
        // table gives it no written form, as no machine of ours runs it.
        const Operand address = value(next(), true);
        // Two zero bytes are emitted first and the address is placed over their low 12 bits, so
        // the top nibble stays 0: `native 0x2A4` becomes 02 A4.
        const std::uint32_t at = here;
        emit(0, ByteUse::Instruction);
        emit(0, ByteUse::Instruction);
        place(at, Slot::NNN, 0, address);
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
        // The message is optional, so the next token is only peeked at; if it is not a string it
        // is left for calc().
        if (peek().kind == Token::Kind::String)
            message = characters(next(), "':assert'");
        const double holds = calc();
        // Nothing is known to hold when the value is not a number.
        if (holds == 0 || !std::isfinite(holds))
            fail(first, Chip8::printableText(message, textLimit));
        return;
    }
    case Keyword::Breakpoint: {
        const Token name = next();
        double number;
        // A word that parses as a number is refused as well as a number token, so a forgotten name
        // does not swallow the data byte after it. Nothing is emitted: the breakpoint marks the
        // address the next byte will take.
        if (name.kind == Token::Kind::End || name.kind == Token::Kind::Number ||
            (name.kind == Token::Kind::Word && parseNumber(name.text, number) != NumberParse::NotNumber))
            fail(name, "expected the breakpoint's name, not " + shown(name));
        debug.breakpoints.emplace(static_cast<std::uint16_t>(here), std::string(name.text));
        return;
    }
    case Keyword::Monitor: return monitor(first);
    case Keyword::Proto: next(); return; // a declaration ahead, from older versions of the language
    case Keyword::Return: {
        emitForm(forms.form("return"), nullptr, 0);
        return;
    }
    // The words of conditions and loops go to control(), and so do `HERE` and the braces when one
    // of them begins a statement.
    default: return control(which, first);
    }
}

// Defines a name at an address, with one special case: a `main` met before anything is emitted
// moves back two bytes onto the space reserved for the jump, and the constructor's marks on that
// space are undone.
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
    // Operands are collected in the order they are matched; a form can bind at most four.
    std::array<Bound, 4> bound;
    std::size_t count = 0;
    // The forms make a tree whose edges are words, registers or values. Each token follows one
    // edge down, and a node carrying a form ends an instruction.
    const InstructionForms::Node* node = &forms.root();
    Token token = first;
    Token previous = first;
    for (;;) {
        int child = -1;
        // The first edge that accepts the token is taken and there is no going back, so the order
        // of edges decides where more than one would match.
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
                // The value must be known here because it is negated before being placed; a later
                // fixup would fill in the plain value. `v0 -= 1` becomes `v0 += 0xFF`, which wraps
                // round to the same result.
                Operand operand = value(token, false);
                operand.value = static_cast<double>(-fitting(operand.value, -128, 255, "a byte", token) & 0xFF);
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
        // A complete form may also be the start of a longer one. Only a following word that
        // continues the form extends it; a register, number or name there is taken as the start of
        // the next statement.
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

// Emits two register loads that together hold an address. `:unpack 0xA name`, with name at 0x234,
// loads 0xA2 into the high register and 0x34 into the low one; with `long` no nibble is given and
// the high byte comes from the address alone.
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
    // Aliases named unpack-hi and unpack-lo choose the registers; without them v0 and v1 are used.
    // A symbol of another kind with that name is ignored.
    auto registerNamed = [&](std::string_view name, int otherwise) {
        const Symbol* symbol = find(name);
        return symbol && symbol->kind == Symbol::Kind::Alias ? static_cast<double>(symbol->value) : otherwise;
    };
    const Form& assign = forms.form("v{X} := {NN}");
    // Only X is bound. The NN byte is left for place(), which works at the address emitForm()
    // answers and can take a name still to be defined.
    const Bound highRegister{Field::X, Operand{true, registerNamed("unpack-hi", 0), at}};
    place(emitForm(assign, &highRegister, 1), slot, nibble, address);
    const Bound lowRegister{Field::X, Operand{true, registerNamed("unpack-lo", 1), at}};
    place(emitForm(assign, &lowRegister, 1), Slot::UnpackLow, 0, address);
}

// Runs once, at the end of the source: refuses blocks left open, fills in the forward uses now
// that the names have their values, then writes the jump to main.
void Assembly::finish(const Token& end)
{
    if (!open.empty()) {
        // The innermost open block is reported, at the token that opened it.
        const Open& last = open.back();
        fail(last.at, last.kind == Open::Kind::Loop   ? "the 'loop' is not closed by 'again'"
                      : last.kind == Open::Kind::Else ? "the 'else' is not closed by 'end'"
                                                      : "the 'begin' is not closed by 'end'");
    }
    for (const Fixup& fixup : fixups) {
        // The lookup is used unchecked, so whatever records a fixup must already have entered its
        // name in the symbol table.
        const Symbol& symbol = symbols.find(fixup.name)->second;
        const Token definition{fixup.name, symbol.line, symbol.column};
        if (symbol.kind == Symbol::Kind::Forward)
            fail(definition, "undefined name " + quoted(fixup.name));
        // A label that does not fit where it was used ahead is a fault of where it lands.
        try {
            put(fixup.address, fixup.slot, fixup.nibble, symbol.value, definition);
        } catch (Failure& failure) {
            // Caught by reference, so the bare throw passes on the same failure with the line of
            // the use added to its message.
            failure.message = "for the use of " + quoted(fixup.name) + " on line " + std::to_string(fixup.at.line) + ": " + failure.message;
            throw;
        }
    }
    if (!mainAtStart) {
        const Symbol* main = find("main");
        if (!main || main->kind != Symbol::Kind::Label)
            fail(end, "the program has no label 'main' to start at");
        // The whole jump word goes in first and the address over its low 12 bits: 0x1000, then
        // 0x1234 for a main at 0x234. In the other order the pattern would wipe out the address.
        put(programStart, Slot::Pointer, 0, forms.form("jump {NNN}").pattern, end);
        const Token at{"main", main->line, 1};
        put(programStart, Slot::NNN, 0, main->value, at);
        // The jump is charged to main's line in place of the mainJumpLine marker set by the
        // constructor.
        lineOf[programStart] = lineOf[programStart + 1] = main->line;
    }
}

} // namespace Assembler::internal
