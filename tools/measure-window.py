#!/usr/bin/env python3
"""Measures what the window costs while a game runs: CPU share of one core and machine
frames per wall second, under an Xvfb display of its own (software rendering, no GPU).

The game, built here as bytes, waits for the delay timer each frame, then clears the
screen, draws three sprites (one of them moving, so every frame shows a new picture) and
counts the frames it saw in V7:V6. The window runs it with --console; the script asks for
the registers through standard input at the start and at the end of the measured time, and
samples utime + stime of the whole process from /proc/PID/stat in between.

    tools/measure-window.py [--tab controls|vm|debug] [--program game|whole] [--ipf N]
                            [--seconds S] [--runs N] [--binary build/bin/chip8vm]

--program whole runs, instead of the game, a program that rewrites the whole screen every
frame (it draws the screen full of 8 x 8 blocks, inverting every pixel) with the same frame
count; it needs about 170 instructions a frame, so it runs at --ipf 200 unless told otherwise.

Needs Xvfb and xdotool (tools/packages.sh). Prints one line per run and the range.
"""

import argparse
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

# Window positions of the tabs in the 1280 x 720 layout, the window moved to 0, 0.
TABS = {"controls": (1018, 115), "vm": (1061, 115), "debug": (1095, 115)}


def game_program():
    """The counting game: three 8 x 5 sprites a frame, paced by the delay timer."""
    words = [
        0x6001,  # 200 V0 = 1, the timer's value each frame
        0x6914,  # 202 V9 = 20, the sprites' row
        0x6A30,  # 204 VA = 48
        0x6B50,  # 206 VB = 80
        0xF507,  # 208 wait: V5 = delay timer
        0x3500,  # 20A skip if V5 == 0
        0x1208,  # 20C back to wait
        0xF015,  # 20E delay timer = 1: the next frame's tick clears it
        0x00E0,  # 210 clear
        0xA224,  # 212 I = sprite
        0xD895,  # 214 draw at V8, V9 (V8 moves)
        0xDA95,  # 216 draw at VA, V9
        0xDB95,  # 218 draw at VB, V9
        0x7801,  # 21A V8 += 1
        0x7601,  # 21C frames, low byte
        0x4600,  # 21E skip unless it wrapped
        0x7701,  # 220 frames, high byte
        0x1208,  # 222 back to wait
    ]
    sprite = [0xFF, 0x81, 0xBD, 0x81, 0xFF]  # 224
    data = bytearray()
    for word in words:
        data += bytes([word >> 8, word & 0xFF])
    return bytes(data + bytearray(sprite))


def whole_screen_program():
    """Inverts every pixel of the 64 x 32 screen once a frame: 32 blocks of 8 x 8, paced by the delay timer."""
    words = [
        0xF507,  # 200 wait: V5 = delay timer
        0x3500,  # 202 skip if V5 == 0
        0x1200,  # 204 back to wait
        0x6001,  # 206 V0 = 1
        0xF015,  # 208 delay timer = 1: the next frame's tick clears it
        0xA22C,  # 20A I = block
        0x6300,  # 20C V3 = 0, the row
        0x6200,  # 20E row: V2 = 0, the column
        0xD238,  # 210 column: draw 8 x 8 at V2, V3
        0x7208,  # 212 V2 += 8
        0x3240,  # 214 skip if V2 == 64
        0x1210,  # 216 next column
        0x7308,  # 218 V3 += 8
        0x3320,  # 21A skip if V3 == 32
        0x120E,  # 21C next row
        0x7601,  # 21E frames, low byte
        0x4600,  # 220 skip unless it wrapped
        0x7701,  # 222 frames, high byte
        0x1200,  # 224 back to wait
        0x0000,  # 226 padding
        0x0000,  # 228
        0x0000,  # 22A
    ]
    block = [0xFF] * 8  # 22C
    data = bytearray()
    for word in words:
        data += bytes([word >> 8, word & 0xFF])
    return bytes(data + bytearray(block))


PROGRAMS = {"game": (game_program, None), "whole": (whole_screen_program, 200)}


def start_display():
    """Starts Xvfb on a free display number; (process, ":N")."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1000x24", "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        ready, _, _ = select.select([read_end], [], [], 10)
        chunk = os.read(read_end, 16) if ready else b""
        if not chunk:
            xvfb.kill()
            sys.exit("measure-window: Xvfb did not start")
        number += chunk
    os.close(read_end)
    return xvfb, ":" + number.decode().strip()


def cpu_seconds(pid):
    """utime + stime of the process, all its threads, in seconds."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Window:
    """chip8vm with --console on the display, the game loaded."""

    def __init__(self, binary, program, ipf, environment):
        command = [binary, "--console"] + (["--ipf", str(ipf)] if ipf else []) + ([program] if program else [])
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, env=environment, bufsize=0)
        self.environment = environment
        self.output = b""

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool", *arguments], env=self.environment, capture_output=True,
                              text=True, timeout=20).stdout.strip()

    def place(self):
        """Waits for the window and moves it to the display's top left."""
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            found = self.xdotool("search", "--onlyvisible", "--classname", "chip8vm").split()
            if found:
                # The program centres its window just after showing it, which may come after
                # a move: move until it stays, or the tab's click lands elsewhere.
                self.xdotool("windowmove", "--sync", found[0], "0", "0")
                time.sleep(0.5)
                if "Position: 0,0" in self.xdotool("getwindowgeometry", found[0]):
                    return
                continue
            time.sleep(0.2)
        sys.exit("measure-window: no window appeared")

    def click(self, position):
        self.xdotool("mousemove", str(position[0]), str(position[1]), "click", "1")
        # Away from every widget, so that no hover changes a picture while measured.
        self.xdotool("mousemove", "1500", "900")

    def frames(self):
        """The game's frame counter, read through the console."""
        self.process.stdin.write(b"regs\n")
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            match = re.search(rb"V6=0x([0-9A-F]+) V7=0x([0-9A-F]+)", self.output)
            if match:
                self.output = self.output[match.end():]
                return int(match.group(2), 16) * 256 + int(match.group(1), 16)
            ready, _, _ = select.select([self.process.stdout], [], [], 1)
            if ready:
                self.output += os.read(self.process.stdout.fileno(), 4096)
        sys.exit("measure-window: the console did not answer")

    def close(self):
        try:
            self.process.stdin.write(b"quit\n")
            self.process.wait(timeout=10)
        except (BrokenPipeError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()


def measure(binary, tab, program_name, ipf, seconds):
    """One run: (CPU share of a core in percent, machine frames per wall second)."""
    make_program, default_ipf = PROGRAMS[program_name]
    ipf = ipf or default_ipf
    xvfb, display = start_display()
    scratch = tempfile.mkdtemp(prefix="measure-window-")
    try:
        program = os.path.join(scratch, "game.ch8")
        with open(program, "wb") as out:
            out.write(make_program())
        environment = dict(os.environ, DISPLAY=display, XDG_CONFIG_HOME=scratch)
        window = Window(binary, program, ipf, environment)
        try:
            window.place()
            window.click(TABS[tab])
            time.sleep(2)  # settle: the first pictures, the tab's first layout
            frames_before, cpu_before, wall_before = window.frames(), cpu_seconds(window.process.pid), time.monotonic()
            time.sleep(seconds)
            frames_after, cpu_after, wall_after = window.frames(), cpu_seconds(window.process.pid), time.monotonic()
        finally:
            window.close()
        wall = wall_after - wall_before
        frames = (frames_after - frames_before) % 65536
        return 100 * (cpu_after - cpu_before) / wall, frames / wall
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--tab", choices=sorted(TABS), default="controls")
    parser.add_argument("--program", choices=sorted(PROGRAMS), default="game")
    parser.add_argument("--ipf", type=int, help="instructions a frame (default: the profile's speed)")
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--binary", default=os.path.join(os.path.dirname(__file__), "..", "build", "bin", "chip8vm"))
    arguments = parser.parse_args()
    results = []
    for run in range(arguments.runs):
        share, rate = measure(arguments.binary, arguments.tab, arguments.program, arguments.ipf,
                              arguments.seconds)
        results.append((share, rate))
        print(f"run {run + 1}: {share:.1f}% of a core, {rate:.2f} machine frames a second "
              f"({arguments.program}, {arguments.tab} tab, {arguments.seconds:g} s)", flush=True)
    if len(results) > 1:
        shares = [share for share, _ in results]
        rates = [rate for _, rate in results]
        print(f"range: {min(shares):.1f} to {max(shares):.1f}% of a core, "
              f"{min(rates):.2f} to {max(rates):.2f} frames a second")


if __name__ == "__main__":
    main()
