/*
 * Assembles a project of several files as one flat text, then translates every line number back to
 * the file it came from. Preprocessing runs first and its fault ends the work; after that, either
 * the assembler's fault or the program's debug tables are mapped through the flat text's origins.
 */
#include "assembler/Project.h"

#include <regex>

namespace Assembler {

namespace {

// The assembler's messages name other lines of the flat text ("already defined (line 40)");
// each is told as a line of its own file, with the file's name when it is another file.
std::string messageInFiles(const std::string& message, const Preprocessed& flat, const std::string& faultFile)
{
    // At most nine digits, so `std::stoi` cannot overflow an int.
    static const std::regex lineNumber("\\bline ([0-9]{1,9})\\b");
    std::string told;
    auto from = message.cbegin();
    for (std::sregex_iterator match(message.begin(), message.end(), lineNumber), end; match != end; ++match) {
        told.append(from, (*match)[0].first);
        const LineOrigin origin = flat.originOf(std::stoi((*match)[1].str()));
        const std::string& file = flat.files[origin.file].path;
        told += (file == faultFile ? "line " : file + ":") + std::to_string(origin.line);
        from = (*match)[0].second;
    }
    told.append(from, message.cend());
    return told;
}

} // namespace

ProjectAssembly assembleProject(const std::string& rootPath, const std::string& rootText, const FileReader& read,
                                const std::vector<std::string>& defines)
{
    Preprocessed flat;
    if (std::optional<Fault> fault = preprocess(rootPath, rootText, read, defines, flat))
        return {std::move(*fault), "", ""};
    Result assembled = assemble(flat.text, rootPath);
    if (!assembled) {
        Fault fault = assembled.fault();
        const LineOrigin origin = flat.originOf(fault.line);
        fault.file = flat.files[origin.file].path;
        fault.line = origin.line;
        // Needs `fault.file` already translated, since that decides which references go without a
        // path.
        fault.message = messageInFiles(fault.message, flat, fault.file);
        return {std::move(fault), std::move(flat.options), ""};
    }
    DebugInfo& debug = assembled.program().debug;
    // One file index per byte, starting at 0, the root, which bytes without a line keep.
    debug.lineFiles.assign(debug.lines.size(), 0);
    for (std::size_t k = 0; k < debug.lines.size(); ++k) {
        if (debug.lines[k] <= 0)
            continue; // a byte no statement wrote
        // Looked up before the next line overwrites the flat number it depends on.
        const LineOrigin origin = flat.originOf(debug.lines[k]);
        debug.lines[k] = origin.line;
        debug.lineFiles[k] = origin.file;
    }
    for (Monitor& monitor : debug.monitors)
        monitor.line = flat.originOf(monitor.line).line;
    debug.files = std::move(flat.files);
    return {std::move(assembled), std::move(flat.options), std::move(flat.text)};
}

} // namespace Assembler
