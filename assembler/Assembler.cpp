#include "assembler/Assembler.h"

#include "assembler/Assembly.h"
#include "vm/PrintableText.h"

#include <new>

namespace Assembler {

std::string Fault::text() const
{
    // A file name comes from outside: shown escaped and cut like a name in a message.
    return Chip8::printableText(file, internal::textLimit) + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message;
}

Result assemble(std::string_view source, std::string_view fileName)
{
    using internal::Assembly;
    using internal::Failure;
    try {
        Assembly assembly(source);
        Program program = assembly.run();
        // One file: every byte's line is in it. A project's assembly tells its own files instead.
        program.debug.files.push_back({std::string(fileName), listedLines(source)});
        program.debug.lineFiles.assign(program.debug.lines.size(), 0);
        return program;
    } catch (const Failure& failure) {
        return Fault{std::string(fileName), failure.line, failure.column, failure.message};
    } catch (const std::bad_alloc&) {
        return Fault{std::string(fileName), 1, 1, "the source needs more memory than there is"};
    }
}

} // namespace Assembler
