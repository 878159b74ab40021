// Tokens as statements read them: from the source, or from the macros and string modes
// being expanded; and the definitions of macros and string modes.
#include "assembler/Assembly.h"

#include "vm/PrintableText.h"

#include <algorithm>

namespace Assembler::internal {


// Hands out the next token from the first source that has one: the token peek() holds, then the
// innermost expansion, then the lexer. Finished frames are dropped on the way, so a statement
// begun in a macro's body may end with tokens that follow the macro's use.
Token Assembly::next()
{
    if (haveLookahead) {
        haveLookahead = false;
        return lookahead;
    }
    while (depth > 0) {
        Frame& frame = frames[depth - 1];
        if (frame.position < frame.body->size()) {
            // Counts tokens taken from bodies, and startCharacter() adds one for each character,
            // so an expansion that never nests deeper is still stopped.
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
                // The copy keeps the text and position of the word as written, so an error about
                // the number still points at CALLS or CHAR in the body.
                Token number = written.token;
                number.kind = Token::Kind::Number;
                const char32_t c = frame.characters[frame.character];
                number.number = written.binding == BodyToken::calls       ? frame.calls
                                : written.binding == BodyToken::character ? c
                                : written.binding == BodyToken::index     ? static_cast<double>(frame.character)
                                                                          : frame.mode->places.at(c).value;
                return number;
            }
            // Any other binding is the position of an argument; the token given out carries the
            // place where the argument was written, not its place in the body.
            default: return frame.arguments[static_cast<std::size_t>(written.binding)];
            }
        }
        if (frame.mode) {
            // The body has run out for one character; reading starts over with the clause of the
            // next, and the frame ends after the last.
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

// Reading ahead may already drop a finished frame. A token held here comes out before any body
// pushed later, so it must be taken with next() before an expansion starts.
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
    // Checked after the dropping above, so only frames with something left to read count toward
    // the depth.
    if (depth >= maxMacroDepth)
        fail(at, "macros expand inside one another more than " + std::to_string(maxMacroDepth) +
                     " deep; does " + quoted(at.text) + " expand itself?");
    // Frames above depth are kept after they end, and are used again with their storage.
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
    // One is charged per character because a clause with an empty body yields no token to count.
    if (++expanded > maxExpandedTokens)
        fail(frame.at, "string modes expand to more than " + std::to_string(maxExpandedTokens) + " characters");
    frame.body = &frame.mode->clauses[frame.mode->places.at(frame.characters[frame.character]).clause].body;
    // The clauses of a mode share one counter, so CALLS numbers the characters expanded, not the
    // uses of the mode.
    frame.calls = frame.mode->calls++;
    frame.position = 0;
    return true;
}

std::u32string codePoints(std::string_view text)
{
    std::u32string points;
    for (std::size_t offset = 0; offset < text.size();)
        points += Chip8::nextCodePoint(text, offset);
    return points;
}

// Completes a message that ends in "character": code 65 gives 'A' in quotes, and one outside
// printable ASCII gives its decimal code, such as "with code 233".
std::string characterText(char32_t c)
{
    if (c >= ' ' && c < 127) {
        const char text = static_cast<char>(c);
        return quoted(std::string_view(&text, 1));
    }
    return "with code " + std::to_string(static_cast<unsigned long>(c));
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
    // The column skips the opening quote and counts characters, not bytes: for "ab\q" starting at
    // column 5, bad is 2 and the backslash stands at 5 + 1 + 2 = 8.
    if (!decodeString(token.text, text, bad))
        fail(Token{token.text, token.line, token.column + 1 + static_cast<int>(codePoints(token.text.substr(0, bad)).size())},
             "unknown escape in the string");
    return text;
}

// The tokens between `{` and its `}`, each argument (or string mode value) found once.
std::vector<BodyToken> Assembly::body(const Token& at, const std::vector<std::string_view>& arguments, bool stringMode,
                                      std::string_view name, const char* what)
{
    std::vector<BodyToken> tokens;
    // The opening brace has been read already, so counting starts at 1; inner braces are stored as
    // tokens, and only the one that brings the level to 0 ends the body.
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
            // Arguments are looked up first, so one named CALLS hides the built-in word. Reading
            // goes through next(), so a definition inside an expanding macro gets the outer
            // arguments already filled in.
            const auto argument = std::find(arguments.begin(), arguments.end(), token.text);
            if (argument != arguments.end())
                written.binding = static_cast<int>(argument - arguments.begin());
            else if (token.text == "CALLS")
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
        // Any word may stand for an argument, even one with a meaning of its own (`E`, `-`).
        if (token.kind != Token::Kind::Word)
            fail(token, "expected the name of an argument, not " + shown(token));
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
    const Token alphabetToken = next();
    const std::u32string alphabet = codePoints(characters(alphabetToken, "the string mode's alphabet"));
    expect("{", "'{' to begin the string mode's body");
    std::vector<BodyToken> tokens = body(at, {}, true, name.text, "string mode");
    // A mode that exists gains one more clause; for any other name define() decides whether it may
    // be used.
    Symbol* symbol = find(name.text);
    if (!symbol || symbol->kind != Symbol::Kind::StringMode) {
        symbol = &define(name, Symbol::Kind::StringMode);
        symbol->index = modes.size();
        modes.emplace_back();
    }
    StringMode& mode = modes[symbol->index];
    // Each clause numbers its alphabet from 0: with "AB" first and "CD" second, 'D' leads to
    // clause 1 and has VALUE 1.
    const std::size_t clause = mode.clauses.size();
    for (std::size_t k = 0; k < alphabet.size(); ++k) {
        // One character, one meaning: a second clause for it would be silently ignored.
        const int column = alphabetToken.column + (alphabetToken.kind == Token::Kind::String ? 1 : 0) + static_cast<int>(k);
        if (!mode.places.emplace(alphabet[k], StringMode::Place{clause, static_cast<double>(k)}).second)
            fail(Token{alphabetToken.text, alphabetToken.line, column},
                 "the string mode " + quoted(name.text) + " already has the character " + characterText(alphabet[k]));
    }
    mode.clauses.push_back(StringMode::Clause{std::move(tokens)});
}

void Assembly::expandMacro(const Symbol& symbol, const Token& at)
{
    Macro& called = macros[symbol.index];
    // The arguments are read where the macro is used, before its body is entered.
    std::vector<Token> arguments;
    // Collected outside the frame because next() may drop frames and so change which one push()
    // takes; the swap only borrows an idle frame's storage.
    if (frames.size() > depth)
        arguments.swap(frames[depth].arguments);
    arguments.clear();
    // An argument is exactly one token, taken after any outer expansion has replaced it.
    for (std::size_t k = 0; k < called.arguments.size(); ++k) {
        const Token argument = next();
        if (argument.kind == Token::Kind::End)
            fail(argument, "the macro " + quoted(at.text) + " needs " + std::to_string(called.arguments.size()) +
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
    StringMode& mode = modes[symbol.index];
    const Token text = next();
    std::u32string string = codePoints(characters(text, "the string mode " + quoted(at.text)));
    for (const char32_t c : string)
        if (mode.places.count(c) == 0)
            fail(text, "the string mode " + quoted(at.text) + " has no character " + characterText(c));
    // Without this return the frame would have no first character, and the mode's first clause
    // would be played once.
    if (string.empty())
        return;
    // push() needs some body and clears the mode; startCharacter() below puts in the clause that
    // belongs to the first character.
    push(mode.clauses.front().body, at);
    Frame& frame = frames[depth - 1];
    frame.mode = &mode;
    frame.characters.swap(string);
    frame.character = 0;
    startCharacter(frame);
}

} // namespace Assembler::internal
