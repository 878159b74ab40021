/*
 * Cuts source text into words and strings that are views into it, each with the line and column of
 * its first character. next() moves one offset forward through whitespace, comments and tokens;
 * startLine() is called at each newline passed, and columnAt() counts characters on from the last
 * position it knows, so positions must be asked for in rising order. Escapes stay as written until
 * decodeString() is called on a string's text.
 */
#include "assembler/Lexer.h"

namespace Assembler {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

} // namespace

Lexer::Lexer(std::string_view source) : text(source)
{
    // Editors on some systems start UTF-8 files with a byte-order mark; it is not a token.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        offset = counted = 3;
}

void Lexer::startLine(std::size_t start)
{
    ++line;
    counted = start;
    column = 1;
}

int Lexer::columnAt(std::size_t at)
{
    // Counted on from the last token of the line, so that a long line costs no more than its length.
    for (; counted < at; ++counted)
        if ((static_cast<unsigned char>(text[counted]) & 0xC0) != 0x80)
            ++column;
    return column;
}

Token Lexer::next()
{
    const std::size_t size = text.size();
    for (;;) {
        while (offset < size && isSpace(text[offset])) {
            if (text[offset] == '\n')
                startLine(offset + 1);
            ++offset;
        }
        if (offset < size && text[offset] == '#') {
            // Stops at the newline, not after it, so that the whitespace loop above counts the
            // line.
            while (offset < size && text[offset] != '\n')
                ++offset;
            continue;
        }
        break;
    }
    Token token;
    // Taken before the token is read, since a string may run over several lines and move the line
    // count on.
    token.line = line;
    token.column = columnAt(offset);
    if (offset >= size)
        return token;
    const std::size_t start = offset;
    if (text[offset] == '"') {
        ++offset;
        while (offset < size && text[offset] != '"') {
            // Steps over the character after a backslash, so that an escaped quote does not end
            // the string; an escaped newline still reaches the check below.
            if (text[offset] == '\\' && offset + 1 < size)
                ++offset;
            if (text[offset] == '\n')
                startLine(offset + 1);
            ++offset;
        }
        if (offset >= size) {
            unclosed = true;
            return token;
        }
        token.kind = Token::Kind::String;
        token.text = text.substr(start + 1, offset - start - 1);
        ++offset;
        return token;
    }
    // A comment may follow a word without a space between them.
    while (offset < size && !isSpace(text[offset]) && text[offset] != '#')
        ++offset;
    token.kind = Token::Kind::Word;
    token.text = text.substr(start, offset - start);
    return token;
}

bool decodeString(std::string_view text, std::string& decoded, std::size_t& badOffset)
{
    decoded.clear();
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] != '\\') {
            decoded += text[k];
            continue;
        }
        // A backslash at the very end gives a null character, which matches no case (case '0' is
        // the digit) and is refused.
        const char escape = k + 1 < text.size() ? text[k + 1] : '\0';
        switch (escape) {
        case 't': decoded += '\t'; break;
        case 'n': decoded += '\n'; break;
        case 'r': decoded += '\r'; break;
        case 'v': decoded += '\v'; break;
        case '0': decoded += '\0'; break;
        case '\\': decoded += '\\'; break;
        case '"': decoded += '"'; break;
        default: badOffset = k; return false;
        }
        ++k;
    }
    return true;
}

} // namespace Assembler
