#include "assembler/Preprocessor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace Assembler {

namespace {

// Past these a project is taken to include itself without end, or to be no real program.
constexpr std::size_t maxIncludeDepth = 64;
constexpr std::size_t maxTextSize = 16 * 1024 * 1024;
constexpr std::size_t maxFiles = 0xFFFF;
constexpr std::size_t maxIncludes = 0x10000;
// Bytes of a data file put on each line of numbers.
constexpr std::size_t bytesPerDataLine = 16;

// A fault found while reading a project, thrown to its top.
struct Stop {
    Fault fault;
};

// One word of a line and where it starts; a quoted word's text is without its quotes.
struct Word {
    std::string text;
    int column = 0;
    bool quoted = false;
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The words of one line as the assembler reads them: split on spaces, a `#` at a word's
// start ending the line, a string kept whole.
std::vector<Word> wordsOf(const std::string& line)
{
    std::vector<Word> words;
    std::size_t at = 0;
    while (at < line.size()) {
        if (isSpace(line[at])) {
            ++at;
            continue;
        }
        if (line[at] == '#')
            break;
        Word word;
        word.column = static_cast<int>(at) + 1;
        if (line[at] == '"') {
            const std::size_t close = line.find('"', at + 1);
            const std::size_t end = close == std::string::npos ? line.size() : close;
            word.text = line.substr(at + 1, end - at - 1);
            word.quoted = true;
            at = end + 1;
        } else {
            const std::size_t start = at;
            while (at < line.size() && !isSpace(line[at]))
                ++at;
            word.text = line.substr(start, at - start);
        }
        words.push_back(std::move(word));
    }
    return words;
}

// The value of a number as the assembler writes it (decimal, 0x hex, 0b binary, a leading
// minus), or none.
std::optional<double> numberOf(const std::string& text)
{
    const bool negative = !text.empty() && text[0] == '-';
    const std::string digits = negative ? text.substr(1) : text;
    int base = 10;
    std::size_t skip = 0;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        base = 16, skip = 2;
    else if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'b' || digits[1] == 'B'))
        base = 2, skip = 2;
    if (digits.size() == skip)
        return std::nullopt;
    char* end = nullptr;
    const char* start = digits.c_str() + skip;
    const double value = base == 10 ? std::strtod(start, &end) : static_cast<double>(std::strtoull(start, &end, base));
    if (end != digits.c_str() + digits.size() || !std::isfinite(value) || std::isspace(static_cast<unsigned char>(*start)))
        return std::nullopt;
    return negative ? -value : value;
}

bool isSourceName(const std::string& path)
{
    const std::string extension = std::filesystem::path(path).extension().string();
    return extension.size() == 3 && extension[0] == '.' && extension[1] == '8' &&
           (extension[2] == 'o' || extension[2] == 'O');
}

std::string hexByte(unsigned char byte)
{
    static const char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[byte >> 4] + digits[byte & 15];
}

// Splits a file's text into its lines, without their line breaks: a last line without a
// break counts, an empty piece after the last break does not.
std::vector<std::string> linesOf(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// One `:if` or `:unless` open in the file being read.
struct Condition {
    std::string name; // :if or :unless
    int line = 0;
    int column = 0;
    bool kept = false;        // its lines are kept now
    bool outerKept = false;   // the lines around it are kept
    bool elseSeen = false;
};

// Reads a project file by file, depth first, into the code and data lines of the result.
class Flattener {
public:
    Flattener(const FileReader& reader, const std::vector<std::string>& defines) : read(reader)
    {
        for (const std::string& name : defines) {
            options[name] = 1;
            fixed.insert(name);
        }
    }

    Preprocessed run(const std::string& rootPath, const std::string& rootText)
    {
        endsWithBreak = !rootText.empty() && rootText.back() == '\n';
        readFile(rootPath, rootText);
        Preprocessed result;
        for (const auto* part : {&code, &data})
            for (const auto& [line, origin] : *part) {
                if (!result.origins.empty())
                    result.text += '\n';
                result.text += line;
                result.origins.push_back(origin);
            }
        if (endsWithBreak && !result.origins.empty())
            result.text += '\n';
        result.files = std::move(files);
        result.options = std::move(dumped);
        return result;
    }

private:
    using Line = std::pair<std::string, LineOrigin>;

    [[noreturn]] void fail(std::uint16_t file, int line, int column, std::string message)
    {
        throw Stop{Fault{files[file].path, line, column, std::move(message)}};
    }

    void readFile(const std::string& path, std::string text)
    {
        // Editors on some systems start UTF-8 files with a byte-order mark; the assembler
        // counts columns after it, and so do these lines.
        if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
            text.erase(0, 3);
        // The lines are copied whole, a CR before the break included; a listing shows them without.
        const std::vector<std::string> lines = linesOf(text);
        const std::uint16_t index = fileIndex(path, listedLines(text));
        chain.push_back(path);
        std::vector<Condition> open;
        bool inData = false; // each file starts in code
        for (std::size_t at = 0; at < lines.size(); ++at) {
            const LineOrigin origin{index, static_cast<int>(at) + 1};
            const bool kept = open.empty() || open.back().kept;
            const std::vector<Word> words = wordsOf(lines[at]);
            if (directive(words, origin, open, inData, kept))
                continue;
            if (!kept)
                continue;
            noteConstants(words);
            put(lines[at], origin, inData);
        }
        if (!open.empty())
            fail(index, open.back().line, open.back().column,
                 "this " + open.back().name + " has no :end");
        chain.pop_back();
    }

    // The index of `path` in `files`, added with `lines` the first time it is read.
    std::uint16_t fileIndex(const std::string& path, std::vector<std::string> lines)
    {
        const auto [known, added] = indexOf.emplace(path, static_cast<std::uint16_t>(files.size()));
        if (added)
            files.push_back({path, std::move(lines)});
        return known->second;
    }

    // Handles a directive line; false for any other line.
    bool directive(const std::vector<Word>& words, LineOrigin origin, std::vector<Condition>& open, bool& inData,
                   bool kept)
    {
        if (words.empty() || words[0].quoted)
            return false;
        const std::string& name = words[0].text;
        const int column = words[0].column;
        const auto wantWords = [&](std::size_t count, const std::string& usage) {
            if (words.size() != count)
                fail(origin.file, origin.line, column, name + " takes " + usage);
        };
        if (name == ":if" || name == ":unless") {
            wantWords(2, "one option name");
            const auto found = options.find(words[1].text);
            const bool set = found != options.end() && found->second != 0;
            open.push_back({name, origin.line, column, kept && set == (name == ":if"), kept, false});
        } else if (name == ":else") {
            wantWords(1, "nothing after it");
            if (open.empty())
                fail(origin.file, origin.line, column, ":else without :if");
            if (open.back().elseSeen)
                fail(origin.file, origin.line, column, "a second :else for the " + open.back().name + " of line " +
                                                           std::to_string(open.back().line));
            open.back().elseSeen = true;
            open.back().kept = open.back().outerKept && !open.back().kept;
        } else if (name == ":end") {
            wantWords(1, "nothing after it");
            if (open.empty())
                fail(origin.file, origin.line, column, ":end without :if");
            open.pop_back();
        } else if (name == ":include") {
            wantWords(2, "one file name, in quotes");
            if (kept)
                include(words[1], origin, inData);
        } else if (name == ":segment") {
            wantWords(2, "code or data");
            if (words[1].text != "code" && words[1].text != "data")
                fail(origin.file, origin.line, words[1].column, ":segment takes code or data, not " + words[1].text);
            if (kept)
                inData = words[1].text == "data";
        } else if (name == ":dump-options") {
            wantWords(1, "nothing after it");
            if (kept)
                dumpOptions(origin);
        } else {
            return false;
        }
        return true;
    }

    void include(const Word& file, LineOrigin origin, bool inData)
    {
        const std::filesystem::path includer(files[origin.file].path);
        const std::string path = (includer.parent_path() / file.text).lexically_normal().string();
        // The chain is told from the file that comes back.
        if (const auto loop = std::find(chain.begin(), chain.end(), path); loop != chain.end()) {
            std::string text;
            for (auto link = loop; link != chain.end(); ++link)
                text += std::filesystem::path(*link).filename().string() + " includes ";
            fail(origin.file, origin.line, file.column,
                 "a file cannot include itself: " + text + std::filesystem::path(path).filename().string());
        }
        if (chain.size() >= maxIncludeDepth)
            fail(origin.file, origin.line, file.column,
                 "includes nest deeper than " + std::to_string(maxIncludeDepth) + " files");
        // Files that include each other many times over would multiply without end.
        if (++includes > maxIncludes)
            fail(origin.file, origin.line, file.column, "more than " + std::to_string(maxIncludes) + " :include lines are read");
        // Each file is read once, so that every :include of it gives the same text.
        auto known = texts.find(path);
        if (known == texts.end()) {
            if (texts.size() >= maxFiles)
                fail(origin.file, origin.line, file.column, "the project has more than " + std::to_string(maxFiles) + " files");
            std::string bytes;
            if (Chip8::Result got = read(path, bytes); !got)
                fail(origin.file, origin.line, file.column, "cannot include \"" + file.text + "\": " + got.message());
            known = texts.emplace(path, std::move(bytes)).first;
        }
        const std::string& text = known->second;
        if (isSourceName(path)) {
            readFile(path, text);
            return;
        }
        // Data: its bytes as numbers on lines that all stand for the `:include`; the file is
        // listed without lines, to be watched.
        fileIndex(path, {});
        for (std::size_t at = 0; at < text.size(); at += bytesPerDataLine) {
            std::string line;
            for (std::size_t k = at; k < std::min(text.size(), at + bytesPerDataLine); ++k)
                line += (k == at ? "" : " ") + hexByte(static_cast<unsigned char>(text[k]));
            put(line, origin, inData);
        }
    }

    void put(const std::string& line, LineOrigin origin, bool inData)
    {
        size += line.size() + 1;
        if (size > maxTextSize)
            fail(origin.file, origin.line, 1,
                 "the project's text grows past " + std::to_string(maxTextSize / (1024 * 1024)) + " MB here");
        (inData ? data : code).push_back({line, origin});
    }

    // `:const NAME VALUE` with a number sets the option NAME, unless given from outside.
    void noteConstants(const std::vector<Word>& words)
    {
        for (std::size_t k = 0; k + 2 < words.size(); ++k)
            if (!words[k].quoted && words[k].text == ":const" && !fixed.count(words[k + 1].text))
                if (const std::optional<double> value = numberOf(words[k + 2].text))
                    options[words[k + 1].text] = *value;
    }

    void dumpOptions(LineOrigin origin)
    {
        std::string set;
        for (const auto& [name, value] : options)
            if (value != 0) {
                std::string number = std::to_string(value);
                number.erase(number.find_last_not_of('0') + 1);
                if (number.back() == '.')
                    number.pop_back();
                set += " " + name + "=" + number;
            }
        dumped += files[origin.file].path + ":" + std::to_string(origin.line) + ":" +
                  (set.empty() ? " no options set" : " options set:" + set) + "\n";
    }

    const FileReader& read;
    std::map<std::string, double> options; // every option seen, set or not
    std::set<std::string> fixed;            // the options given from outside, which `:const` leaves
    std::vector<DebugInfo::SourceFile> files;
    std::map<std::string, std::uint16_t> indexOf;  // each file's index in `files`
    std::map<std::string, std::string> texts;       // each included file's text, as read first
    std::size_t includes = 0;                       // :include lines read so far
    std::vector<std::string> chain;         // the files being read, the root first
    std::vector<Line> code, data;
    std::size_t size = 0;
    std::string dumped;
    bool endsWithBreak = false;
};

} // namespace

LineOrigin Preprocessed::originOf(int line) const
{
    if (origins.empty() || line < 1)
        return {0, line};
    if (static_cast<std::size_t>(line) <= origins.size())
        return origins[static_cast<std::size_t>(line) - 1];
    const LineOrigin last = origins.back();
    return {last.file, last.line + line - static_cast<int>(origins.size())};
}

std::optional<Fault> preprocess(const std::string& rootPath, const std::string& rootText, const FileReader& read,
                                const std::vector<std::string>& defines, Preprocessed& out)
{
    try {
        out = Flattener(read, defines).run(rootPath, rootText);
        return std::nullopt;
    } catch (const Stop& stop) {
        return stop.fault;
    }
}

} // namespace Assembler
