#include "assembler/Assembler.h"

namespace Assembler {

std::string Fault::text() const
{
    return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message;
}

Result assemble(std::string_view, std::string_view fileName)
{
    return Fault{std::string(fileName), 1, 1, "the assembler is not finished yet"};
}

} // namespace Assembler
