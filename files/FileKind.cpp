/*
 * Tries a path against three extensions in turn; a name that matches none counts as a plain
 * program.
 */
#include "files/FileKind.h"

#include "files/ProgramFile.h"

FileKind fileKindOf(const std::string& path)
{
    if (hasFileExtension(path, ".8o"))
        return FileKind::Source;
    if (hasFileExtension(path, ".gif"))
        return FileKind::Cartridge;
    if (hasFileExtension(path, ".c8state"))
        return FileKind::State;
    return FileKind::Program;
}
