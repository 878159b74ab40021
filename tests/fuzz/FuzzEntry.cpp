// The libFuzzer entry point; CHIP8VM_FUZZ_ENTRY names the target's entry function.
#include "tests/fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CHIP8VM_FUZZ_ENTRY(data, size);
    return 0;
}
