#include "session/History.h"

#include "vm/MachineError.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <utility>

namespace {

using Chip8::VirtualMachine;

constexpr std::uint8_t frameEvent = 0;
constexpr std::uint8_t stepEvent = 1;

constexpr std::uint8_t failed = 1;   // ended in a MachineError
constexpr std::uint8_t cut = 2;      // a frame cut short when the future after it was dropped
constexpr std::uint8_t debugged = 4; // the debugger saw every instruction

constexpr std::uint32_t minFramesPerKey = 8;
constexpr std::uint32_t maxFramesPerKey = 300;
constexpr std::uint64_t instructionsPerKey = 100000;

// Zero runs shorter than this stay in the literal bytes: a run costs its two lengths.
constexpr std::size_t shortestZeroRun = 8;

// Every field of the machine's state, then the settings it runs with, in one order for taking
// and putting back alike.
template <class Machine, class Part>
void forEachPart(Machine& m, Part part)
{
    Chip8::forEachField(m, [&m, &part](auto& field, const Chip8::FieldPlace&) {
        // Beyond the profile's memory nothing ever changes.
        const bool memory = static_cast<const void*>(&field) == static_cast<const void*>(m.memory);
        part(&field, memory ? m.memorySize() : sizeof field);
    });
    part(&m.quirks, sizeof m.quirks);
    part(&m.instructionsPerFrame, sizeof m.instructionsPerFrame);
}

void applyImage(VirtualMachine& m, const std::vector<std::uint8_t>& image)
{
    const std::uint8_t* from = image.data();
    forEachPart(m, [&from](void* to, std::size_t size) {
        std::memcpy(to, from, size);
        from += size;
    });
    std::array<std::uint8_t, Chip8::RandomSource::imageSize> generator{};
    std::copy(from, from + generator.size(), generator.begin());
    m.random.setImage(generator);
}

void appendCount(std::vector<std::uint8_t>& out, std::size_t value)
{
    for (; value >= 0x80; value >>= 7)
        out.push_back(static_cast<std::uint8_t>(value | 0x80));
    out.push_back(static_cast<std::uint8_t>(value));
}

std::size_t readCount(const std::uint8_t*& in)
{
    std::size_t value = 0;
    for (unsigned shift = 0;; shift += 7) {
        const std::uint8_t byte = *in++;
        value |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if (byte < 0x80)
            return value;
    }
}

// Length of the zero run of `a` XOR `b` from `i`, at most up to `end`; eight bytes at a time.
std::size_t sameRun(const std::uint8_t* a, const std::uint8_t* b, std::size_t i, std::size_t end)
{
    const std::size_t start = i;
    while (i + 8 <= end && std::memcmp(a + i, b + i, 8) == 0)
        i += 8;
    while (i < end && a[i] == b[i])
        ++i;
    return i - start;
}

// `older` as its difference from `newer` (of the same size): runs of equal bytes, each
// followed by the XOR of the bytes that differ.
std::vector<std::uint8_t> difference(const std::vector<std::uint8_t>& older, const std::vector<std::uint8_t>& newer)
{
    std::vector<std::uint8_t> out;
    const std::size_t size = older.size();
    std::size_t i = 0;
    while (i < size) {
        const std::size_t same = sameRun(older.data(), newer.data(), i, size);
        std::size_t literalEnd = i + same;
        // The literal goes on over short equal runs.
        while (literalEnd < size) {
            std::size_t next = literalEnd;
            while (next < size && older[next] != newer[next])
                ++next;
            const std::size_t run = sameRun(older.data(), newer.data(), next, size);
            literalEnd = next;
            if (run >= shortestZeroRun || next + run >= size)
                break;
            literalEnd = next + run;
        }
        appendCount(out, same);
        appendCount(out, literalEnd - (i + same));
        for (std::size_t j = i + same; j < literalEnd; ++j)
            out.push_back(static_cast<std::uint8_t>(older[j] ^ newer[j]));
        i = literalEnd;
    }
    out.shrink_to_fit();
    return out;
}

// Turns `image`, the newer one, into the older one `delta` was made from.
void undoDifference(std::vector<std::uint8_t>& image, const std::vector<std::uint8_t>& delta)
{
    const std::uint8_t* in = delta.data();
    const std::uint8_t* const end = in + delta.size();
    std::size_t i = 0;
    while (in < end) {
        i += readCount(in);
        for (std::size_t left = readCount(in); left > 0; --left)
            image[i++] ^= *in++;
    }
}

// Puts a machine's frontend and debugger back, however the run ends.
class Attachments {
public:
    Attachments(VirtualMachine& m, VirtualMachine::IApplicationFrontend* runFrontend, Chip8::IDebugger* runDebugger)
        : machine(m), frontend(m.frontend), debugger(m.debugger)
    {
        m.frontend = runFrontend;
        m.debugger = runDebugger;
    }
    ~Attachments()
    {
        machine.frontend = frontend;
        machine.debugger = debugger;
    }
    Attachments(const Attachments&) = delete;
    Attachments& operator=(const Attachments&) = delete;

private:
    VirtualMachine& machine;
    VirtualMachine::IApplicationFrontend* frontend;
    Chip8::IDebugger* debugger;
};

} // namespace

std::vector<std::uint8_t> machineImage(const Chip8::VirtualMachine& machine)
{
    std::vector<std::uint8_t> image;
    image.reserve(machine.memorySize() + sizeof machine.display + 512);
    forEachPart(machine, [&image](const void* from, std::size_t size) {
        const auto* bytes = static_cast<const std::uint8_t*>(from);
        image.insert(image.end(), bytes, bytes + size);
    });
    const auto generator = machine.random.image();
    image.insert(image.end(), generator.begin(), generator.end());
    return image;
}

// Passes everything on and notes each key's state the first time the program asks in an
// event, answering the same for the rest of it: the event replays with exactly those keys.
class History::RecordingFrontend : public VirtualMachine::IApplicationFrontend {
public:
    explicit RecordingFrontend(VirtualMachine::IApplicationFrontend* passedTo) : inner(passedTo) {}
    bool isKeyPressed(std::uint8_t grid) override
    {
        const auto bit = static_cast<std::uint16_t>(1u << (grid & 15));
        if (!(asked & bit)) {
            asked |= bit;
            if (inner && inner->isKeyPressed(grid))
                keys |= bit;
        }
        return keys & bit;
    }
    void log(const char* format, ...) override
    {
        if (!inner)
            return;
        char line[300];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(line, sizeof line, format, arguments);
        va_end(arguments);
        inner->log("%s", line);
    }
    void clearLog() override
    {
        if (inner)
            inner->clearLog();
    }

    VirtualMachine::IApplicationFrontend* const inner;
    std::uint16_t asked = 0;
    std::uint16_t keys = 0;
};

// Answers the keys of the event being replayed.
class History::ReplayFrontend : public RecordingFrontend {
public:
    ReplayFrontend(VirtualMachine::IApplicationFrontend* passedTo, std::uint16_t recorded) : RecordingFrontend(passedTo)
    {
        asked = 0xFFFF;
        keys = recorded;
    }
};

// Passes every instruction on to the debugger and notes where it stopped the machine.
class History::RecordingDebugger : public Chip8::IDebugger {
public:
    explicit RecordingDebugger(Chip8::IDebugger* passedTo) : inner(passedTo) {}
    void attach(VirtualMachine*) override {}
    bool onInstruction(std::uint16_t word) override
    {
        const bool goes = inner->onInstruction(word);
        if (!goes) {
            if (!runs.empty() && runs.back().end == seen)
                ++runs.back().end;
            else
                runs.push_back({0, seen, seen + 1});
        }
        ++seen;
        return goes;
    }

    Chip8::IDebugger* const inner;
    std::uint32_t seen = 0;
    std::vector<StopRun> runs;
};

// Stops the machine where the debugger stopped it when the event was recorded.
class History::ReplayDebugger : public Chip8::IDebugger {
public:
    ReplayDebugger(const StopRun* first, const StopRun* end) : next(first), last(end) {}
    void attach(VirtualMachine*) override {}
    bool onInstruction(std::uint16_t) override
    {
        while (next != last && next->end <= seen)
            ++next;
        const bool stops = next != last && next->begin <= seen;
        ++seen;
        return !stops;
    }

private:
    const StopRun* next;
    const StopRun* const last;
    std::uint32_t seen = 0;
};

// Shows a probe each instruction the replay lets run, numbered as instructionsAt counts them,
// and keeps the latest moment the probe finds.
class History::ProbingDebugger : public Chip8::IDebugger {
public:
    ProbingDebugger(const VirtualMachine& watched, PastProbe& shown) : machine(watched), probe(shown) {}
    void attach(VirtualMachine*) override {}
    bool onInstruction(std::uint16_t word) override
    {
        if (recorded && !recorded->onInstruction(word))
            return false;
        note(probe.before(machine, word), next);
        last = next++;
        lastPc = machine.pc;
        return true;
    }
    // Keeps what the probe answered, `here` being the point before instruction `at`.
    void note(PastProbe::Found answer, std::uint64_t at)
    {
        if (answer == PastProbe::Found::here) {
            found = at;
            foundPc = machine.pc;
        } else if (answer == PastProbe::Found::previous && last) {
            found = *last;
            foundPc = lastPc;
        }
    }
    // A new stretch: nothing seen in it yet.
    void restart()
    {
        found.reset();
        last.reset();
    }

    const VirtualMachine& machine;
    PastProbe& probe;
    Chip8::IDebugger* recorded = nullptr;  // the recorded stops of the event under way, if any
    std::uint64_t next = 0;                // the number of the next instruction
    std::optional<std::uint64_t> last;     // the number of the last instruction seen in the stretch
    std::optional<std::uint64_t> found;    // the latest moment found in the stretch
    std::uint32_t lastPc = 0;              // the address of the last instruction seen
    std::uint32_t foundPc = 0;             // the program counter of the moment found
};

History::History(std::size_t byteBudget)
    : budget(byteBudget)
{
}

void History::start(const VirtualMachine& machine)
{
    events.clear();
    keyFrames.clear();
    stops.clear();
    newest.clear();
    decoded.clear();
    decoded.shrink_to_fit();
    decodedAt = noKey;
    firstEvent = 0;
    cursor = {0, 0};
    pausedHere = false;
    addKeyFrame(machine);
}

void History::changed(const VirtualMachine& machine)
{
    pausedHere = false;
    dropFuture();
    addKeyFrame(machine);
    keepWithinBudget();
}

std::uint32_t History::runFrame(VirtualMachine& machine)
{
    std::uint32_t done = 0;
    record(machine, frameEvent, 0, [&machine, &done] { return done = machine.runFrame(); });
    return done;
}

void History::step(VirtualMachine& machine, std::uint64_t elapsedMicroseconds)
{
    record(machine, stepEvent, elapsedMicroseconds, [&machine, elapsedMicroseconds] {
        machine.singleStep(elapsedMicroseconds);
        return 1u;
    });
}

template <class Run>
void History::record(VirtualMachine& machine, std::uint8_t kind, std::uint64_t elapsed, Run run)
{
    if (keyFrames.empty())
        start(machine);
    if (kind == frameEvent && machine.status == Chip8::Stopped)
        return; // a frame of a stopped machine changes nothing
    if (pausedHere)
        changed(machine);
    dropFuture();
    const std::uint64_t before = instructionsAt(end());
    RecordingFrontend frontend(machine.frontend);
    RecordingDebugger debugger(machine.debugger);
    std::uint32_t count = 0;
    std::exception_ptr error;
    {
        const Attachments attached(machine, &frontend, machine.debugger ? &debugger : nullptr);
        try {
            count = run();
        } catch (const Chip8::MachineError&) {
            error = std::current_exception();
        }
    }
    const std::uint8_t flags = static_cast<std::uint8_t>((error ? failed : 0) | (debugger.inner ? debugged : 0));
    const std::uint64_t number = firstEvent + events.size();
    // Once the debugger stops the machine nothing more runs in the event, though native's
    // scheduler goes on asking: the instructions that ran are those before the first refusal.
    if (!debugger.runs.empty())
        count = std::min(count, debugger.runs.front().begin);
    events.push_back({before, elapsed, error ? std::numeric_limits<std::uint32_t>::max() : count, frontend.keys, kind,
                      flags});
    for (StopRun stop : debugger.runs) {
        stop.event = number;
        stops.push_back(stop);
    }
    if (error)
        events.back().count = kind == stepEvent ? 1 : countToError(machine);
    cursor = end();
    ++eventsSinceKey;
    instructionsSinceKey += events.back().count;
    if (eventsSinceKey >= maxFramesPerKey ||
        (eventsSinceKey >= minFramesPerKey && instructionsSinceKey >= instructionsPerKey))
        addKeyFrame(machine);
    keepWithinBudget();
    if (error)
        std::rethrow_exception(error);
}

std::uint32_t History::countToError(VirtualMachine& machine)
{
    // A frame cut after `limit` instructions fails exactly when `limit` reaches the failing one.
    const Point start{events.size() - 1, 0};
    const auto fails = [&](std::uint32_t limit) {
        seek(machine, start);
        try {
            replay(machine, start.event, limit);
        } catch (const Chip8::MachineError&) {
            return true;
        }
        return false;
    };
    std::uint32_t low = 0, high = 1; // fails(low) is false, fails(high) is unknown until tested
    while (!fails(high)) {
        low = high;
        high = high > std::numeric_limits<std::uint32_t>::max() / 2 ? std::numeric_limits<std::uint32_t>::max()
                                                                      : high * 2;
    }
    while (high - low > 1) {
        const std::uint32_t middle = low + (high - low) / 2;
        (fails(middle) ? high : low) = middle;
    }
    // Back to the machine as the error left it.
    events.back().count = high;
    seek(machine, end());
    return high;
}

void History::replay(VirtualMachine& machine, std::size_t index, std::uint32_t limit, ProbingDebugger* probing)
{
    const Event& event = events[index];
    const std::uint64_t number = firstEvent + index;
    const auto first = std::lower_bound(stops.begin(), stops.end(), number,
                                        [](const StopRun& run, std::uint64_t n) { return run.event < n; });
    const auto last = std::find_if(first, stops.end(), [number](const StopRun& run) { return run.event != number; });
    ReplayFrontend frontend(machine.frontend, event.keys);
    ReplayDebugger debugger(stops.data() + (first - stops.begin()), stops.data() + (last - stops.begin()));
    Chip8::IDebugger* const recorded = event.flags & debugged ? &debugger : nullptr;
    if (probing) {
        probing->recorded = recorded;
        probing->next = event.before;
    }
    const Attachments attached(machine, &frontend, probing ? probing : recorded);
    const bool whole = limit >= event.count;
    try {
        if (event.kind == stepEvent)
            machine.singleStep(event.elapsed);
        else if (whole && !(event.flags & cut))
            machine.runFrame();
        else
            machine.runFrameStart(std::min(limit, event.count));
    } catch (const Chip8::MachineError&) {
        if (!whole || !(event.flags & failed))
            throw;
    }
}

std::uint64_t History::instructionsAt(Point point) const
{
    if (point.event < events.size())
        return events[point.event].before + point.offset;
    return events.empty() ? 0 : events.back().before + events.back().count;
}

History::Point History::pointAt(std::uint64_t instructions) const
{
    const auto found = std::partition_point(events.begin(), events.end(), [instructions](const Event& event) {
        return event.before + event.count <= instructions;
    });
    if (found == events.end())
        return end();
    return {static_cast<std::size_t>(found - events.begin()), static_cast<std::uint32_t>(instructions - found->before)};
}

std::uint64_t History::instructionsBehind() const
{
    return instructionsAt(cursor) - instructionsAt({0, 0});
}

std::uint64_t History::instructionsAhead() const
{
    return instructionsAt(end()) - instructionsAt(cursor);
}

std::uint64_t History::framesHeld() const
{
    return static_cast<std::uint64_t>(
        std::count_if(events.begin(), events.end(), [](const Event& event) { return event.kind == frameEvent; }));
}

std::size_t History::bytesUsed() const
{
    return keyBytes + newest.capacity() + decoded.capacity() + events.size() * sizeof(Event) +
           stops.capacity() * sizeof(StopRun);
}

std::uint64_t History::stepBack(VirtualMachine& machine, std::uint64_t count)
{
    const std::uint64_t now = instructionsAt(cursor), oldest = instructionsAt({0, 0});
    const std::uint64_t target = now - std::min(count, now - oldest);
    if (target == now)
        return 0;
    moveTo(machine, pointAt(target));
    return now - target;
}

std::uint64_t History::stepForward(VirtualMachine& machine, std::uint64_t count)
{
    const std::uint64_t now = instructionsAt(cursor), newestPoint = instructionsAt(end());
    const std::uint64_t target = now + std::min(count, newestPoint - now);
    if (target == now)
        return 0;
    moveTo(machine, pointAt(target));
    return target - now;
}

std::uint64_t History::rewindFrames(VirtualMachine& machine, std::uint64_t count)
{
    // Frame starts before the current point; the oldest point counts as one.
    Point point = cursor;
    std::uint64_t moved = 0;
    while (moved < count && (point.event > 0 || point.offset > 0)) {
        if (point.offset == 0)
            --point.event;
        point.offset = 0;
        while (point.event > 0 && events[point.event].kind != frameEvent)
            --point.event;
        ++moved;
    }
    if (moved > 0)
        moveTo(machine, point);
    return moved;
}

std::size_t History::keyIndexAt(std::size_t index) const
{
    const std::uint64_t number = firstEvent + index;
    return static_cast<std::size_t>(std::partition_point(keyFrames.begin(), keyFrames.end(),
                                                         [number](const KeyFrame& frame) { return frame.at <= number; }) -
                                    keyFrames.begin()) -
           1;
}

std::uint64_t History::framesBetween(Point from, Point to) const
{
    const std::size_t first = from.offset > 0 ? from.event + 1 : from.event;
    const std::size_t last = std::min(to.offset > 0 ? to.event + 1 : to.event, events.size());
    std::uint64_t frames = 0;
    for (std::size_t index = first; index < last; ++index)
        frames += events[index].kind == frameEvent;
    return frames;
}

std::optional<History::Found> History::findBack(VirtualMachine& machine, PastProbe& probe, bool move)
{
    if (keyFrames.empty())
        return std::nullopt;
    const std::vector<std::uint8_t> asItWas = machineImage(machine);
    const std::uint64_t now = instructionsAt(cursor);
    ProbingDebugger probing(machine, probe);
    Point limit = cursor;
    for (std::size_t key = keyIndexAt(cursor.event) + 1; key-- > 0 && !probing.found;) {
        const std::size_t first = static_cast<std::size_t>(keyFrames[key].at - firstEvent);
        applyImage(machine, keyImage(key));
        probing.restart();
        probe.begin(machine);
        for (std::size_t index = first; index < limit.event; ++index)
            replay(machine, index, std::numeric_limits<std::uint32_t>::max(), &probing);
        if (limit.offset > 0)
            replay(machine, limit.event, limit.offset, &probing);
        const std::uint64_t end = instructionsAt(limit);
        probing.note(probe.atEnd(machine, end >= now), end);
        // A moment of the current point itself is not in the past.
        if (probing.found && *probing.found >= now)
            probing.found.reset();
        limit = {first, 0};
    }
    if (!probing.found || !move)
        applyImage(machine, asItWas);
    if (!probing.found)
        return std::nullopt;
    const Point point = pointAt(*probing.found);
    const Found found{now - *probing.found, framesBetween(point, cursor), probing.foundPc};
    if (move)
        moveTo(machine, point);
    return found;
}

void History::seek(VirtualMachine& machine, Point point)
{
    const std::size_t keyIndex = keyIndexAt(point.event);
    const KeyFrame& key = keyFrames[keyIndex];
    applyImage(machine, keyImage(keyIndex));
    for (std::size_t index = static_cast<std::size_t>(key.at - firstEvent); index < point.event; ++index)
        replay(machine, index, std::numeric_limits<std::uint32_t>::max());
    if (point.offset > 0)
        replay(machine, point.event, point.offset);
    cursor = point;
}

void History::moveTo(VirtualMachine& machine, Point point)
{
    seek(machine, point);
    // A point in the past is looked at, not run: Play goes on from it and drops what came after.
    if (machine.status != Chip8::Stopped) {
        machine.status = Chip8::Stopped;
        pausedHere = true;
    }
}

const std::vector<std::uint8_t>& History::keyImage(std::size_t index)
{
    if (index + 1 == keyFrames.size())
        return newest;
    // Walk back from the decoded one when it is newer, else from the newest.
    std::size_t from = keyFrames.size() - 1;
    if (decodedAt != noKey && decodedAt >= keyFrames[index].at) {
        from = static_cast<std::size_t>(
            std::partition_point(keyFrames.begin(), keyFrames.end(),
                                 [this](const KeyFrame& frame) { return frame.at < decodedAt; }) -
            keyFrames.begin());
    } else {
        decoded = newest;
    }
    for (; from > index; --from)
        undoDifference(decoded, keyFrames[from - 1].delta);
    decodedAt = keyFrames[index].at;
    return decoded;
}

void History::dropFuture()
{
    if (cursor.event >= events.size())
        return;
    std::size_t kept = cursor.event;
    if (cursor.offset > 0) {
        Event& event = events[cursor.event];
        event.count = cursor.offset;
        event.flags = static_cast<std::uint8_t>((event.flags & ~failed) | cut);
        ++kept;
    }
    const std::uint64_t keptEnd = firstEvent + kept;
    const std::uint64_t lastStart = firstEvent + cursor.event; // the newest key frame that stays
    const auto lastKey = std::partition_point(keyFrames.begin(), keyFrames.end(),
                                              [lastStart](const KeyFrame& frame) { return frame.at <= lastStart; }) -
                         1;
    const std::size_t lastIndex = static_cast<std::size_t>(lastKey - keyFrames.begin());
    std::vector<std::uint8_t> image = keyImage(lastIndex);
    keyFrames.erase(keyFrames.begin() + static_cast<std::ptrdiff_t>(lastIndex) + 1, keyFrames.end());
    keyFrames.back().delta.clear();
    newest = std::move(image);
    decodedAt = noKey;
    events.erase(events.begin() + static_cast<std::ptrdiff_t>(kept), events.end());
    while (!stops.empty() && (stops.back().event >= keptEnd ||
                              (stops.back().event + 1 == keptEnd && cursor.offset > 0 && stops.back().begin >= cursor.offset)))
        stops.pop_back();
    eventsSinceKey = static_cast<std::uint32_t>(keptEnd - keyFrames.back().at);
    instructionsSinceKey = instructionsAt(end()) - instructionsAt({static_cast<std::size_t>(keyFrames.back().at - firstEvent), 0});
    cursor = end();
    countKeyBytes();
}

void History::addKeyFrame(const VirtualMachine& machine)
{
    std::vector<std::uint8_t> image = machineImage(machine);
    const std::uint64_t number = firstEvent + events.size();
    if (!keyFrames.empty() && keyFrames.back().at == number) {
        // Replaces the key frame of this point: the one before becomes the newest for a moment.
        if (keyFrames.size() == 1) {
            newest = std::move(image);
            decodedAt = noKey;
            countKeyBytes();
            return;
        }
        newest = std::vector<std::uint8_t>(keyImage(keyFrames.size() - 2));
        keyFrames.pop_back();
        keyFrames.back().delta.clear();
        decodedAt = noKey;
    }
    if (!keyFrames.empty()) {
        if (newest.size() == image.size()) {
            keyFrames.back().delta = difference(newest, image);
        } else {
            // Another memory size: what came before cannot be reached from here.
            keyFrames.clear();
            events.clear();
            stops.clear();
            firstEvent = number;
            cursor = end();
        }
    }
    keyFrames.push_back({number, {}});
    newest = std::move(image);
    countKeyBytes();
    eventsSinceKey = 0;
    instructionsSinceKey = 0;
}

void History::countKeyBytes()
{
    keyBytes = 0;
    for (const KeyFrame& key : keyFrames)
        keyBytes += sizeof key + key.delta.capacity();
}

void History::keepWithinBudget()
{
    while (keyFrames.size() > 1 && bytesUsed() > budget && firstEvent + cursor.event >= keyFrames[1].at) {
        keyBytes -= sizeof(KeyFrame) + keyFrames.front().delta.capacity();
        keyFrames.pop_front();
        const std::size_t dropped = static_cast<std::size_t>(keyFrames.front().at - firstEvent);
        events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(dropped));
        firstEvent += dropped;
        cursor.event -= dropped;
        stops.erase(stops.begin(), std::find_if(stops.begin(), stops.end(), [this](const StopRun& run) {
                        return run.event >= firstEvent;
                    }));
        if (decodedAt != noKey && decodedAt < firstEvent)
            decodedAt = noKey;
    }
}
