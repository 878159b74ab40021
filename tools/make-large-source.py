#!/usr/bin/env python3
# Writes a large Octo source to standard output, for measuring `chip8vm --assemble` as a whole
# process: 60 routines built from macros, :calc and control structures, then N tables of data
# computed at assembly time (:const, :calc, :byte { }). N = 950 gives about 290 KB of source
# and 11 KB of program.
#
#   python3 tools/make-large-source.py 950 > /tmp/large.8o
#   perf stat -r 50 build/bin/chip8vm --assemble /tmp/large.8o --output /tmp/large.ch8
import sys

n = int(sys.argv[1])
out = [": main", "  jump start", ":macro draw X Y {", "  v0 := X", "  v1 := Y", "  i := glyph", "  sprite v0 v1 5", "}",
       ":macro bump R AMOUNT {", "  :calc step { AMOUNT * 2 + 1 }", "  R += step", "}", ": glyph 0xF0 0x90 0x90 0x90 0xF0"]
code = 60
for k in range(code):
    out += [f"# routine {k}: draws, counts and loops a little",
            f": routine-{k}",
            f"  :calc offset-{k} {{ ( {k} * 7 ) % 200 + 1 }}",
            f"  v2 := offset-{k}",
            f"  draw {k % 60} {k % 30}",
            f"  bump v3 {k % 50}",
            f"  if v2 == 3 then v3 += 1",
            f"  loop",
            f"    v4 += 1",
            f"    if v4 != 10 then",
            f"  again",
            f"  return"]
out += [": start"] + [f"  routine-{k}" for k in range(code)] + ["  loop again"]
for k in range(n):
    out += [f"# table {k}: a level's worth of data, computed at assembly time",
            f":const base-{k} {k % 97}",
            f":calc scale-{k} {{ base-{k} * 3 + {k % 11} }}",
            f": table-{k}",
            f"  :byte {{ base-{k} }} :byte {{ scale-{k} % 256 }} :byte {{ ( base-{k} + scale-{k} ) & 0xFF }}",
            f"  0x{k % 256:02X} 0b1010{k % 16:04b} {k % 200} 7 9",
            f"  :byte {{ {k} % 13 }} :byte {{ {k} >> 4 & 0xFF }}"]
sys.stdout.write("\n".join(out) + "\n")
