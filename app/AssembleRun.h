#pragma once

#include <iosfwd>

struct CommandLine;

// Runs `--assemble SOURCE [--output FILE]`: assembles the source and writes its program to
// the output file atomically (an old file stays whole until the new one replaces it); an
// output ending in .gif gets an Octo cartridge of the source instead, with the options of the
// machine the program runs on and its screen after a second as the label. Problems go to
// `err`. Returns 0 when written; 1 for a fault in the source (its "FILE:LINE:COLUMN:
// message"), a program of no bytes or of more than its machine holds, a source that cannot
// be read or an output that cannot be written, with no output file written or replaced; 2
// when the output is the source itself.
int runAssemble(const CommandLine& commandLine, std::ostream& err);

// Runs `--disassemble PROGRAM [--output FILE] [--profile ID]`: writes the program as Octo
// source that assembles back to the same bytes (see Assembler::disassemble), read as the
// machine of --profile reads it; `auto` takes the program database's profile, else the one
// guessed from the program. Written and reported as runAssemble does, with the same statuses.
int runDisassemble(const CommandLine& commandLine, std::ostream& err);
