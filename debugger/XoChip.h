#pragma once

#include "vm/Profile.h"

// True for the XO-CHIP profile, whose words, display planes and sound the listing,
// the registers view, the palette and the audio follow.
inline bool isXoChip(const Chip8::Profile& profile) { return profile.id == "xochip"; }
