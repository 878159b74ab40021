#pragma once

#include "assembler/Assembler.h"
#include "assembler/Preprocessor.h"

#include <string>
#include <vector>

// A program written as one file or several: the preprocessor flattens it, the assembler
// assembles the flat text, and every position is told back in the file it came from.
namespace Assembler {

// The outcome of assembleProject.
struct ProjectAssembly {
    Result result;       // the program, its debug information naming each line's file; or the fault, in its file
    std::string options; // what the project's `:dump-options` lines print (see Preprocessed::options)
    std::string text;    // the project as the one source the assembler read: included files in place, conditions decided
};

// Assembles the project whose root file, at `rootPath`, holds `rootText`, reading the files
// it includes through `read`, with the options `defines` set (see preprocess). A source with no
// directive of the preprocessor's assembles exactly as assemble() assembles it; the debug
// information also lists the files and the file of each byte's line.
ProjectAssembly assembleProject(const std::string& rootPath, const std::string& rootText, const FileReader& read,
                                const std::vector<std::string>& defines);

} // namespace Assembler
