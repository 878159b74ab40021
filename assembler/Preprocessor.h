#pragma once

#include "assembler/Assembler.h"
#include "vm/Result.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The line-based stage before the assembler that lets a program be written as several files:
// `:include`, `:if`/`:unless`/`:else`/`:end`, `:segment` and `:dump-options`. It reads files
// only through the reader it is given, so the assembler library stays free of files.
namespace Assembler {

// Reads the file at `path` whole into `bytes`; on failure the message says why, without the path.
using FileReader = std::function<Chip8::Result(const std::string& path, std::string& bytes)>;

// Where a line of the combined text came from.
struct LineOrigin {
    std::uint16_t file = 0; // index in Preprocessed::files
    int line = 0;           // 1-based line in that file
};

// A project flattened into the one text the assembler reads.
struct Preprocessed {
    std::string text;                           // every kept line, code first, then data
    std::vector<LineOrigin> origins;            // per line of `text`, 1-based line n at [n - 1]
    std::vector<DebugInfo::SourceFile> files;   // [0] the root, then each file included, once
    std::string options;                        // what the `:dump-options` lines print, in order

    // Where line `line` of `text` came from; a line past the end (the end of the text, where
    // a fault about something left open points) counts on from the last line.
    LineOrigin originOf(int line) const;
};

// Flattens the project whose root file, at `rootPath`, holds `rootText`: an `:include "FILE"` of a source
// (.8o) puts its lines in its place, FILE taken relative to the including file; any other
// file comes in as its bytes, in lines of numbers. Options are set by `defines` (taken as 1)
// and by `:const NAME VALUE` with a number, in lines kept before their use. On a fault,
// `fault` tells it with the file and line it is in, and `out` is left as it was.
std::optional<Fault> preprocess(const std::string& rootPath, const std::string& rootText, const FileReader& read,
                                const std::vector<std::string>& defines, Preprocessed& out);

} // namespace Assembler
