#pragma once

#include "assembler/Assembler.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The listing of a program that came with its source, as the source wrote it: a label row
// (": main-loop") directly above the byte each label names, the bytes the source wrote as data
// in rows of data, the rest in rows of one instruction word; jump and call targets named by
// their label, and beside each row of assembled code the source line that wrote it.
class SourceListing {
public:
    // One row: the label row `label`, a data row of `dataBytes` bytes, or an instruction at `address`.
    struct Row {
        std::uint32_t address = 0;
        const std::string* label = nullptr; // the label's name for a label row; null for any other
        std::uint8_t dataBytes = 0;         // bytes of a data row (1 to 4); 0 for any other
    };

    static constexpr std::uint8_t maxDataBytes = 4; // bytes a data row shows at most

    // The rows over `memorySize` bytes. Where the source wrote data: rows of up to four bytes,
    // each ending before the next label or the next byte that is no data. Where it wrote code:
    // a row a word from where the code starts. Everywhere else: a row a word at `parity`
    // (0 or 1, as pc), a row of its own at a byte of the other parity where such a stretch
    // starts. Each label's row is above the row starting at its address.
    SourceListing(const Assembler::DebugInfo& debug, std::size_t memorySize, unsigned parity);

    // True when the rows are those `info` gives: its labels and what it made of each byte are
    // the same. A reload fills the same DebugInfo again, so its address tells nothing.
    bool madeFrom(const Assembler::DebugInfo& info) const { return labels == info.labels && uses == info.uses; }

    // Every row, in order.
    const std::vector<Row>& rows() const { return all; }
    // The row (never a label row) holding the byte at `address`: the last to start at or before it.
    std::int32_t rowOf(std::uint32_t address) const;

    // The text of a row. An instruction row's is the listing's own text of it (`listed`, which
    // ends with the target of a jump or call in hex) with the target named by its label, and
    // where the source wrote the word, the source line's text and "FILE:LINE" after it (only
    // "line N" when the debug information lacks the file). A data row shows its address, its
    // bytes, read from `data` (the memory from the row's address), "data" and where the source
    // wrote them; a label row is ": NAME".
    std::string text(const Row& row, const std::string& listed, std::uint16_t word,
                     const std::uint8_t* data = nullptr) const;

private:
    // What the source made of the byte at `address`; Unwritten outside the program.
    Assembler::ByteUse useAt(std::uint32_t address) const;
    // Appends, after three spaces, the source's line for the byte at `address` (`withText`)
    // and where it is; nothing when no statement wrote the byte.
    void appendSource(std::string& out, std::uint32_t address, bool withText) const;

    const Assembler::DebugInfo& debug; // the lines and files the texts read, as they are now
    std::map<std::string, std::uint16_t> labels; // the labels the rows were made from; label rows point into it
    std::vector<Assembler::ByteUse> uses;        // what the source made of each byte, as the rows were made
    std::vector<Row> all;
    std::vector<std::uint32_t> rowStarts; // the address of each row that is no label row, ascending
    std::vector<std::int32_t> rowIndexes; // its index in `all`, parallel to rowStarts
    std::map<std::uint32_t, const std::string*> labelAt; // a label's name by its address, for jump and call targets
};
