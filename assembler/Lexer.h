#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Assembler {

// One token of source: a word, a string literal or a number made by the assembler itself
// (CALLS, and a string mode's CHAR, INDEX and VALUE). The text points into the source or into
// storage that lives as long as the assembly, so tokens are copied freely and never own memory.
struct Token {
    enum class Kind : std::uint8_t { End, Word, String, Number };

    std::string_view text; // a word as written; a string's contents between the quotes, escapes undecoded
    int line = 0;          // 1-based position of the token's first character
    int column = 0;        // counted in characters (UTF-8), not bytes
    Kind kind = Kind::End;
    double number = 0;     // the value of a Number token

    bool is(std::string_view word) const { return kind == Kind::Word && text == word; }
};

// Splits source into tokens on whitespace, skipping `#` comments (which may follow a word
// directly); one pass, no copies.
class Lexer {
public:
    // `source` must outlive the lexer and its tokens.
    explicit Lexer(std::string_view source);

    // The next token, or an End token at the end of the source. A string not closed before
    // the end of the source comes back as an End token with `unclosed` set and its position.
    Token next();

    // Set when the last next() met a string without its closing quote.
    bool unclosedString() const { return unclosed; }

private:
    void startLine(std::size_t start);
    int columnAt(std::size_t at);

    std::string_view text;
    std::size_t offset = 0;
    std::size_t counted = 0; // the column is known up to this offset of the line
    int column = 1;
    int line = 1;
    bool unclosed = false;
};

// The characters of a string token with its escapes (\t \n \r \v \0 \\ \") decoded. On an
// unknown escape answers false and sets `badOffset` to the backslash's offset in the text.
bool decodeString(std::string_view text, std::string& decoded, std::size_t& badOffset);

} // namespace Assembler
