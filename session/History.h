#pragma once

#include "debugger/PastProbe.h"
#include "vm/VirtualMachine.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

// The machine's state as a byte string: every member that running changes (memory up to the
// profile's size, display, registers, timers, switches, speed, status, generator), nothing
// that only points elsewhere. Two machines with equal images run alike.
std::vector<std::uint8_t> machineImage(const Chip8::VirtualMachine& machine);

// Records the machine as it runs, so that it can be taken back instruction by instruction
// or frame by frame, and forward again along the same path.
//
// What it keeps: the inputs of every frame and single step (the keys the program asked about,
// the debugger's stops) and, every few frames, a key frame: the machine's whole image. Any
// point is reached by putting back the nearest earlier key frame and running the recorded
// inputs again, which gives the same states because the generator is part of the image. Only
// the newest key frame is kept whole; each older one is kept as its difference from the next
// (XOR, then runs of zero bytes left out), so that a program that changes little costs little,
// the oldest can be dropped first, and walking back decodes one difference a key frame. Key
// frames come every 8 frames at least and every 300 at most, in between once 100,000
// instructions have run: whatever the program does, 60 s of machine time take at most 450 key
// frames of at most the image's size (about 115 KB), within the 64 MiB budget, and reaching
// any point replays at most 100,000 instructions or 8 frames.
class History {
public:
    // What the history may use at most, in bytes.
    static constexpr std::size_t defaultBudget = std::size_t{64} << 20;

    // An empty history; start() begins it.
    explicit History(std::size_t byteBudget = defaultBudget);

    // Forgets everything and begins again from the machine as it is.
    void start(const Chip8::VirtualMachine& machine);
    // The machine was changed outside of running (a register, the speed, the status): what was
    // recorded after the current point is dropped and the history goes on from the machine as it is.
    void changed(const Chip8::VirtualMachine& machine);

    // Runs one frame (runFrame) and records it; a MachineError is recorded, then passed on.
    std::uint32_t runFrame(Chip8::VirtualMachine& machine);
    // Runs one single step (singleStep) and records it; a MachineError is recorded, then passed on.
    void step(Chip8::VirtualMachine& machine, std::uint64_t elapsedMicroseconds);

    // Moving through the past leaves the machine paused there; running on drops what came after.
    // Takes the machine back by up to `count` instructions; answers how many it went back.
    std::uint64_t stepBack(Chip8::VirtualMachine& machine, std::uint64_t count);
    // Takes the machine forward along the recorded path by up to `count` instructions.
    std::uint64_t stepForward(Chip8::VirtualMachine& machine, std::uint64_t count);
    // Takes the machine back to the start of the frame `count` frames before; answers how many
    // frame starts it went back.
    std::uint64_t rewindFrames(Chip8::VirtualMachine& machine, std::uint64_t count);

    // A moment found in the past, counted back from the point the machine was at.
    struct Found {
        std::uint64_t instructions; // instructions run since
        std::uint64_t frames;       // frames begun since
        std::uint32_t pc;           // the address of the instruction about to run there
    };
    // Replays the past held before the current point, key frame by key frame, newest first (a
    // recent moment is found fast), showing `probe` every instruction; answers the latest moment
    // it finds strictly before the current point, none when there is none in the history held.
    // With `move` the machine is left there, paused; otherwise, or when nothing is found, it is
    // left as it was.
    std::optional<Found> findBack(Chip8::VirtualMachine& machine, PastProbe& probe, bool move);

    // Instructions recorded before the current point, from the oldest point kept.
    std::uint64_t instructionsBehind() const;
    // Recorded instructions after the current point (after going back).
    std::uint64_t instructionsAhead() const;
    // Frames recorded from the oldest point kept to the newest.
    std::uint64_t framesHeld() const;
    // Bytes in use now: key frames, inputs and working images.
    std::size_t bytesUsed() const;

private:
    // One frame or single step as it ran.
    struct Event {
        std::uint64_t before;  // instructions recorded before it, from the very first
        std::uint64_t elapsed; // a step's elapsed time
        std::uint32_t count;   // instructions begun, the one that failed included; none from the debugger's first stop on
        std::uint16_t keys;    // by grid position: held, for the keys the program asked about
        std::uint8_t kind;     // frameEvent or stepEvent
        std::uint8_t flags;    // failed, cut, debugged
    };

    // The machine at the start of event number `at`, and the way to the one before it.
    struct KeyFrame {
        std::uint64_t at;                 // event number (counted from the very first)
        std::vector<std::uint8_t> delta;  // the difference from the next key frame; empty for the newest
    };

    // Instructions [begin, end) of an event that the debugger stopped.
    struct StopRun {
        std::uint64_t event;
        std::uint32_t begin;
        std::uint32_t end;
    };

    class RecordingFrontend;
    class ReplayFrontend;
    class RecordingDebugger;
    class ReplayDebugger;
    class ProbingDebugger;

    // Runs one event live; `run` does the machine's part.
    template <class Run>
    void record(Chip8::VirtualMachine& machine, std::uint8_t kind, std::uint64_t elapsed, Run run);
    // Cuts the recorded future at the current point.
    void dropFuture();
    // Adds a key frame for the machine as it is, at the current point.
    void addKeyFrame(const Chip8::VirtualMachine& machine);
    // Sums keyBytes again after key frames changed.
    void countKeyBytes();
    // Drops the oldest key frames and their events while over the budget.
    void keepWithinBudget();
    // Where the history stands: before instruction `offset` of event `event` (an index into events).
    struct Point {
        std::size_t event;
        std::uint32_t offset;
    };
    // Instructions from the very first recorded to `point`.
    std::uint64_t instructionsAt(Point point) const;
    // The latest point with `instructions` before it (counted as instructionsAt does).
    Point pointAt(std::uint64_t instructions) const;
    // Puts the machine at `point`.
    void seek(Chip8::VirtualMachine& machine, Point point);
    // Puts the machine at `point`, paused.
    void moveTo(Chip8::VirtualMachine& machine, Point point);
    // The point after the last event.
    Point end() const { return {events.size(), 0}; }
    // The image of key frame `index`.
    const std::vector<std::uint8_t>& keyImage(std::size_t index);
    // Runs event `index` again, all of it or its first `limit` instructions; `probing`, when
    // given, sees each instruction that runs.
    void replay(Chip8::VirtualMachine& machine, std::size_t index, std::uint32_t limit,
                ProbingDebugger* probing = nullptr);
    // The index of the newest key frame at or before event `index`.
    std::size_t keyIndexAt(std::size_t index) const;
    // Frames begun after `from` up to `to`.
    std::uint64_t framesBetween(Point from, Point to) const;
    // Instructions the live event at the end really ran before its error.
    std::uint32_t countToError(Chip8::VirtualMachine& machine);

    static constexpr std::uint64_t noKey = ~std::uint64_t{0};

    std::size_t budget;
    std::size_t keyBytes = 0;           // key frames with their differences
    std::deque<Event> events;           // oldest first
    std::deque<KeyFrame> keyFrames;     // oldest first; never empty once started
    std::vector<StopRun> stops;         // the debugger's stops, by event
    std::vector<std::uint8_t> newest;   // the image of the newest key frame
    std::vector<std::uint8_t> decoded;  // a key frame's image, decoded for seeking
    std::uint64_t decodedAt = noKey;    // the event number of the key frame `decoded` holds
    std::uint64_t firstEvent = 0;       // number of events dropped from the front
    Point cursor{0, 0};                 // where the machine is
    bool pausedHere = false;            // moving stopped the machine, which the history does not hold yet
    std::uint32_t eventsSinceKey = 0;   // live events since the newest key frame
    std::uint64_t instructionsSinceKey = 0;
};
