#pragma once

// A large generated Octo source, shared by the benchmarks of assembling and of reloading.

#include <string>

namespace LargeSource {

// Code as the manual's examples write it (a sorting network through a macro, a loop with
// `while`, pseudo-comparisons, `:calc`, a key scan unrolled with CALLS, forward references),
// each instance under its own names: every K becomes the instance's number.
const char* const code = R"(
# ---- instance K ----
:macro cas-K A B { if A > B begin vf := A A := B B := vf end }
:calc size-K { 4 * K + 2 }
:const limit-K 12
: sort-K
	i := long table-K
	load v3
	cas-K v0 v1 cas-K v2 v3 cas-K v0 v2 cas-K v1 v3 cas-K v1 v2
	save v3
	v4 := 0
	loop
		v4 += 1
		if v4 == limit-K then return
		while v4 != size-K
		:unpack long wave-K
		sprite v0 v1 5
	again
: scan-K
	:macro key-K { :calc code-K { CALLS % 16 } v1 := code-K if v1 key then v2 += 1 }
	key-K key-K key-K key-K
	;
)";

// Data as large XO-CHIP programs carry it: literal rows, and a table computed by `:calc`.
const char* const dataHead = R"(
: wave-K
	:macro sine-K { :byte { 26 + 25 * sin ( HERE - wave-K ) * ( 2 * PI ) / 16 } }
	sine-K sine-K sine-K sine-K sine-K sine-K sine-K sine-K
	sine-K sine-K sine-K sine-K sine-K sine-K sine-K sine-K
: table-K
)";
const char* const dataRow = "\t0x3C 0x7E 0xFF 0xDB 0xFF 0x24 0x5A 0x81 0x00 0x18 0x3C 0x66 0xC3 0x81 0x42 0x24 # row\n";

inline std::string instanced(const char* text, int instance)
{
    std::string out;
    for (const char* c = text; *c; ++c) {
        // K alone or at the end of a name is the instance; other Ks (OCTO_KEY_K) are not used.
        if (*c == 'K' && (c[1] == '\0' || c[1] == ' ' || c[1] == '\n' || c[1] == '\t'))
            out += std::to_string(instance);
        else
            out += *c;
    }
    return out;
}

// About 300 KB of source: 24 instances of the code below 0x1000 and 2 KiB of data each above.
inline std::string largeSource()
{
    constexpr int instances = 24;
    constexpr int rows = 128;
    std::string source = ": main\n";
    for (int k = 0; k < instances; ++k)
        source += "\tsort-" + std::to_string(k) + " scan-" + std::to_string(k) + "\n";
    source += "\tloop again\n";
    for (int k = 0; k < instances; ++k)
        source += instanced(code, k);
    source += ":org 0x1000\n";
    for (int k = 0; k < instances; ++k) {
        source += instanced(dataHead, k);
        for (int row = 0; row < rows; ++row)
            source += dataRow;
    }
    return source;
}

} // namespace LargeSource
