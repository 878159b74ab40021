#pragma once

#include <string>

// What a file given to load holds, decided once from its name so that every loader hands
// the path to one reader.
enum class FileKind {
    Program,   // a program's bytes as they are (any name not below)
    Source,    // Octo assembly source (.8o): its program is what it assembles to
    Cartridge, // an Octo cartridge (.gif): a picture that carries a source and its options
    State      // a machine's state (.c8state), as a save-state slot holds it
};

// The kind of the file at `path`, by its extension in any case.
FileKind fileKindOf(const std::string& path);

// True for the kinds whose program is assembled from a source the user edits.
inline bool isAssembled(FileKind kind) { return kind == FileKind::Source || kind == FileKind::Cartridge; }
