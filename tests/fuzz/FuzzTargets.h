#pragma once

#include <cstddef>
#include <cstdint>

// The fuzz targets' entry functions. Each accepts any bytes, drives one part of the
// program with them and throws a FuzzFinding when an invariant breaks. libFuzzer calls
// them through FuzzEntry.cpp; the regression test replays the committed inputs.

// Bytes become a program image, an optional state block, a keypad and a script of
// frames and single steps, run with a front end and a recording debugger.
void fuzzMachine(const std::uint8_t* data, std::size_t size);

// Bytes are a state file handed to the loader of a machine that has been running.
void fuzzStateFile(const std::uint8_t* data, std::size_t size);

// Bytes are a label's box size, character size and text, wrapped into lines.
void fuzzLabelWrap(const std::uint8_t* data, std::size_t size);

// Bytes are the text of a breakpoint condition, parsed and, when it parses, evaluated.
void fuzzCondition(const std::uint8_t* data, std::size_t size);

// Bytes are the text of a settings file, parsed and, when it is not damaged, written and read back.
void fuzzSettings(const std::uint8_t* data, std::size_t size);

// Bytes are the text of an assembly source, assembled; a fault must name a place in it.
void fuzzAssembler(const std::uint8_t* data, std::size_t size);

// Bytes are a console command line, parsed as typed, as a script reads it and with a source's names.
void fuzzConsoleLine(const std::uint8_t* data, std::size_t size);
