#pragma once

#include "assembler/Assembler.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The listing of a program that came with its source: a label row (": main-loop") above each
// labelled address, jump and call targets named by their label, and the source line of each
// row of assembled code.
class SourceListing {
public:
    // One row: an instruction at `address`, or the label row `label` above it.
    struct Row {
        std::uint32_t address = 0;
        const std::string* label = nullptr; // the label's name for a label row; null for an instruction
    };

    // The rows over `memorySize` bytes, one per word from `parity` (0 or 1, as pc), with a row
    // for each label of `debug` above the first word at or after its address.
    SourceListing(const Assembler::DebugInfo& debug, std::size_t memorySize, unsigned parity);

    // Every row, in order.
    const std::vector<Row>& rows() const { return all; }
    // The row of the instruction at `address` (the word of the rows' parity at or before it).
    std::int32_t rowOf(std::uint32_t address) const;
    // The text of an instruction row, given the listing's own text of it (`row`, which ends with
    // the target of a jump or call in hex): the target named by its label and the source line
    // after "  # line " when the source wrote the word. A label row's text is ": NAME".
    std::string text(const Row& row, const std::string& listed, std::uint16_t word) const;

private:
    const Assembler::DebugInfo& debug;
    std::vector<Row> all;
    std::vector<std::int32_t> instructionRow; // by word index: its row
    std::map<std::uint32_t, const std::string*> labelAt; // a label's name by its address, for jump and call targets
    unsigned parity;
};
