/*
 * Shows a machine's memory as rows of hex and characters and lets single bytes be changed in
 * place. The constructor builds the page and wires its callbacks to follow, edit and
 * handleEditEvent, which change state such as following, editing and typed. Once a pass, refresh
 * compares that state with the machine: it takes memory snapshots at stops, shows or hides the
 * monitor list and scrolls to the followed address. The draw methods then read the same state, and
 * look writes it into a record, so whatever changes the picture has to be reflected in both.
 * Snapshots, not tracked writes, decide which bytes are highlighted.
 */
#include "mainwindow/MemoryPanel.h"

#include "debugger/BreakpointText.h"
#include "debugger/HexText.h"
#include "debugger/MonitorText.h"
#include "ui/ApplicationFont.h"
#include "ui/TextFit.h"

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>

#include <algorithm>
#include <cctype>

namespace {

constexpr unsigned characterSize = 10;
constexpr std::size_t addressWidth = 5;  // "0200 ", "FFF8 "
constexpr std::size_t byteWidth = 3;     // "A2 "
constexpr int monitorRowsShown = 4;      // more scroll

// Both lists and their drawing take the row height from here, so rows and their backgrounds line
// up. Without a font a fixed 12 pixels keeps the layout usable.
float rowHeight()
{
    return applicationFont ? applicationFont->getLineSpacing(characterSize) : 12.0f;
}

// The font is monospaced: every character is as wide as a digit.
float characterWidth()
{
    return applicationFont ? applicationFont->getGlyph('0', characterSize, false).advance : 6.0f;
}

// Writes at least `digits` digits: 0x200 with 4 becomes 0200. A longer value is kept whole, not
// cut.
void appendPadded(std::string& out, std::uint32_t value, std::size_t digits)
{
    const std::string hex = hexText(value);
    // The sizes are unsigned, so subtracting without the test would wrap to a huge count when the
    // hex is longer than `digits`.
    out.append(digits > hex.size() ? digits - hex.size() : 0, '0');
    out += hex;
}

// Takes every event offered to the page; the page passes it to the memory panel.
class EventHook final : public UI::Entity {
public:
    explicit EventHook(std::function<bool(const sf::Event&)> taker) : take(std::move(taker)) { visible = false; }
    void setBounds(const sf::Vector2f&, const sf::Vector2f& size_) override { size = size_; }
    void draw(sf::RenderTarget&) override {}
    bool handleEvent(const sf::Event& event) override { return take(event); }

private:
    std::function<bool(const sf::Event&)> take;
};

// Copies the value's raw bytes, so it suits plain numbers and enums, not types that hold pointers
// such as strings. The result is meant for comparing records, not for reading back.
template <typename Value>
void appendBytes(std::string& record, const Value& value)
{
    record.append(reinterpret_cast<const char*>(&value), sizeof value);
}

} // namespace

// The callbacks capture `this` and monitorRows holds a reference to the panel, so the panel must
// stay at one address and outlive its widgets' use. showFollow comes last because it needs both
// buttons to exist.
MemoryPanel::MemoryPanel(Session& shown, std::function<bool()> pageShown)
    : session(shown), isShown(std::move(pageShown))
{
    root = panels.column();

    auto controls = panels.group(true);
    setMargins(*controls, 2, 2, 2, 0);
    auto addButton = [&](const char* caption, Follow what) {
        auto button = std::make_shared<UI::Button>(caption);
        setMargins(*button, 3, 3, 3, 3);
        // Hidden pages still get events, so a click is acted on only while the page is on show.
        // The list callbacks below make the same test.
        button->setCallback([this, what] {
            if (isShown())
                follow(what);
        });
        controls->add(button);
        return button;
    };
    pcButton = addButton("pc", Follow::Pc);
    indexButton = addButton("I", Follow::I);
    addressField = std::make_shared<UI::TextField>("", 6);
    addressField->maxLength = 64; // a label of the source, as well as hex
    // Returns true when the address is accepted and false after telling the user why not. Text
    // made up of hex digits alone counts as a number, so a label named "fade" is read as 0xFADE
    // here.
    addressField->commit = [this](const std::string& text) {
        // Hex, with or without 0x, as this field has always read it; else a label of the source.
        const bool bare = !text.empty() && std::isxdigit(static_cast<unsigned char>(text[0])) &&
                          text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
        const TypedAddress read = readAddress(bare ? "0x" + text : text, 0xFFFFFFFF, session.sourceNames());
        if (read.result == TypedAddress::Result::unknownName && session.sourceNames().any()) {
            session.tell("Memory: " + unknownLabelMessage(read.name, session.sourceNames()));
            return false;
        }
        // The whole text must have been used, or trailing characters would be silently ignored.
        // For "300" the reader gets "0x300" and must use 5 characters, the 3 typed plus the 2 of
        // the added prefix.
        if (read.result == TypedAddress::Result::none || read.result == TypedAddress::Result::unknownName ||
            read.length != text.size() + (bare ? 2 : 0)) {
            session.tell("Memory: " + text + " is not an address (hex digits, such as 0x300" +
                         (session.sourceNames().any() ? ", or a label)" : ")"));
            return false;
        }
        // The reader's limit is the full 32-bit range, so the real memory size is tested here.
        // With 4096 bytes, 0xFFF is the last address accepted.
        if (read.result == TypedAddress::Result::tooLarge || read.value >= memorySize()) {
            session.tell("Memory: " + (read.result == TypedAddress::Result::tooLarge
                                           ? text + " lies outside memory"
                                           : outsideMemory(read.value, read.value, memorySize())));
            return false;
        }
        follow(Follow::Address, static_cast<std::uint32_t>(read.value));
        return true;
    };
    setMargins(*addressField, 3, 3, 3, 3);
    controls->add(addressField);
    root->add(controls);

    monitorList = std::make_shared<UI::ListView>();
    monitorList->items = &monitorRows;
    monitorList->visible = false;
    // Equal minimum and maximum fix the height, so a long list scrolls instead of pushing the
    // memory rows off the page.
    monitorList->minimumSize.y = monitorList->maximumSize.y = rowHeight() * monitorRowsShown + 1;
    setMargins(*monitorList, 5, 5, 5, 0);
    monitorList->onClick = [this](std::int32_t row, float) {
        const std::vector<Assembler::Monitor>* all = this->monitors();
        if (!isShown() || !all || row < 0 || static_cast<std::size_t>(row) >= all->size())
            return;
        const Assembler::Monitor& monitor = (*all)[static_cast<std::size_t>(row)];
        // A register monitor has no memory address to go to, and an address outside memory has no
        // row.
        if (!monitor.isRegister && monitor.address < memorySize())
            follow(Follow::Address, monitor.address);
    };
    root->add(monitorList);

    list = std::make_shared<UI::ListView>();
    list->verticalStretch = 1;
    setMargins(*list, 5, 5, 5, 5);
    list->items = this;
    list->onClick = [this](std::int32_t row, float x) {
        if (!isShown())
            return;
        // A negative row needs no test of its own: -1 becomes 0xFFFFFFFF, and times 8 it wraps to
        // 0xFFFFFFF8, which byteAt rejects as past the memory. The click then just ends the edit.
        const std::optional<std::uint32_t> address = byteAt(static_cast<std::uint32_t>(row), x);
        if (address)
            edit(*address);
        else
            editing.reset();
    };
    root->add(list);
    // Added after the list because handleEditEvent relies on the list's onClick having run before
    // it sees the same mouse press.
    root->add(std::make_shared<EventHook>([this](const sf::Event& event) { return handleEditEvent(event); }));
    showFollow();
}

std::uint32_t MemoryPanel::memorySize() const
{
    return static_cast<std::uint32_t>(session.machine().memorySize());
}

std::int32_t MemoryPanel::getItemCount()
{
    // Rounds up so that a partly filled last row is counted: 4096 bytes give 512 rows, 4097 give
    // 513.
    return static_cast<std::int32_t>((memorySize() + bytesPerRow - 1) / bytesPerRow);
}

sf::Vector2f MemoryPanel::getItemSize(std::uint32_t)
{
    return {0.0f, rowHeight()};
}

// Builds the row in the fixed columns that byteAt and drawItem calculate with: addressWidth
// characters, then byteWidth for each byte. A change of layout here must be made there too.
std::string MemoryPanel::rowText(std::uint32_t row) const
{
    const std::uint32_t first = row * bytesPerRow;
    const std::uint32_t end = std::min(first + bytesPerRow, memorySize());
    std::string text;
    appendPadded(text, first, 4);
    text += ' ';
    for (std::uint32_t address = first; address < first + bytesPerRow; ++address) {
        // Places past the end of memory are filled with blanks, so the characters of a short last
        // row still start in the same column.
        if (address >= end)
            text += "  ";
        else if (editing == address)
            text += (typed + "__").substr(0, std::max<std::size_t>(2, typed.size()));
        else
            appendPadded(text, session.machine().memory[address], 2);
        text += ' ';
    }
    for (std::uint32_t address = first; address < end; ++address) {
        const unsigned char c = session.machine().memory[address];
        text += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '.';
    }
    return text;
}

// Reverses the layout of rowText. With characters 6 pixels wide, x = 60 is column 10, less 5 for
// the address is 5, and 5 / 3 gives index 1; in row 64 that is address 513, or 0x201. The blank
// after a byte belongs to that byte.
std::optional<std::uint32_t> MemoryPanel::byteAt(std::uint32_t row, float x) const
{
    const float column = x / characterWidth() - static_cast<float>(addressWidth);
    // Must come before the cast, since converting -1 or less to an unsigned integer is undefined.
    if (column < 0)
        return std::nullopt;
    const auto index = static_cast<std::uint32_t>(column / byteWidth);
    const std::uint32_t address = row * bytesPerRow + index;
    if (index >= bytesPerRow || address >= memorySize())
        return std::nullopt;
    return address;
}

// Null stands both for no debug info and for an empty list, so callers have one case to test. The
// pointer leads into the session's debug info; callers ask again each time and don't keep it.
const std::vector<Assembler::Monitor>* MemoryPanel::monitors() const
{
    const Assembler::DebugInfo* debug = session.debugInfo();
    return debug && !debug->monitors.empty() ? &debug->monitors : nullptr;
}

// `index` must be below monitorRows.getItemCount(). That count is 0 when monitors() is null, which
// is what keeps the null pointer from being used here.
std::string MemoryPanel::monitorRowText(std::uint32_t index) const
{
    const Assembler::Monitor& monitor = monitors()->at(index);
    return monitor.name + "  " + ::monitorText(monitor, session.machine());
}

std::int32_t MemoryPanel::MonitorRows::getItemCount()
{
    const std::vector<Assembler::Monitor>* all = panel.monitors();
    return all ? static_cast<std::int32_t>(all->size()) : 0;
}

sf::Vector2f MemoryPanel::MonitorRows::getItemSize(std::uint32_t)
{
    return {0.0f, rowHeight()};
}

void MemoryPanel::MonitorRows::drawItem(std::uint32_t index, const sf::Vector2f& position, const sf::Vector2f& space,
                                        sf::RenderTarget& target)
{
    sf::RectangleShape background({space.x, rowHeight()});
    background.setPosition(position);
    background.setFillColor(static_cast<std::int32_t>(index) == panel.monitorList->selected ? sf::Color(60, 90, 160)
                            : index % 2 == 0 ? sf::Color(80, 80, 80, 200)
                                             : sf::Color(100, 100, 100, 200));
    UI::fillThroughFontTexture(background, characterSize);
    target.draw(background);
    if (!applicationFont)
        return;
    // The monospaced font's characters that fit, the scroll bar's strip left free.
    const auto fit = static_cast<std::size_t>(std::max(0.0f, (space.x - UI::ListView::scrollBarWidth) / characterWidth()));
    sf::Text text(UI::shortenEnd(panel.monitorRowText(index), fit), *applicationFont, characterSize);
    text.setPosition(position.x + 1, position.y);
    target.draw(text);
}

// Compares contents, so a byte overwritten with its old value is not highlighted. The size tests
// matter when the memory's size has changed and a snapshot still has the old one.
bool MemoryPanel::written(std::uint32_t address) const
{
    const std::vector<std::uint8_t>& reference = stopMark ? beforeStop : atLastStop;
    return address < reference.size() && address < memorySize() && session.machine().memory[address] != reference[address];
}

void MemoryPanel::drawItem(std::uint32_t index, const sf::Vector2f& position, const sf::Vector2f& space,
                           sf::RenderTarget& target)
{
    const float height = rowHeight();
    sf::RectangleShape background({space.x, height});
    background.setPosition(position);
    background.setFillColor(index % 2 == 0 ? sf::Color(80, 80, 80, 200) : sf::Color(100, 100, 100, 200));
    UI::fillThroughFontTexture(background, characterSize);
    target.draw(background);

    const float width = characterWidth();
    const std::uint32_t first = index * bytesPerRow;
    for (std::uint32_t k = 0; k < bytesPerRow && first + k < memorySize(); ++k) {
        const std::uint32_t address = first + k;
        const bool edited = editing == address;
        const bool marked = address == session.machine().pc || address == session.machine().I;
        // A byte can qualify in several ways, and the colour below picks one: being edited wins
        // over written, and written over pc or I.
        if (!edited && !written(address) && !marked)
            continue;
        sf::RectangleShape cell({width * 2 + 2, height});
        // The cell reaches one pixel past the two digits on each side, as the text starts one
        // pixel in. With width 6 and k = 2 the cell covers 66 to 80 and the digits 67 to 79.
        cell.setPosition(position.x + 1 + width * static_cast<float>(addressWidth + byteWidth * k) - 1, position.y);
        cell.setFillColor(edited ? sf::Color(40, 120, 40) : written(address) ? sf::Color(170, 120, 20)
                                                                              : sf::Color(60, 90, 160));
        UI::fillThroughFontTexture(cell, characterSize);
        target.draw(cell);
    }
    if (!applicationFont)
        return;
    sf::Text text(rowText(index), *applicationFont, characterSize);
    text.setPosition(position.x + 1, position.y);
    target.draw(text);
}

// Called once a pass, hidden or not. Snapshots come first, then layout, then undoing what hidden
// events did, then following; placedFirst is saved last so that it holds the outcome of all of
// these.
void MemoryPanel::refresh()
{
    const Chip8::VirtualMachine& machine = session.machine();
    const auto snapshot = [&] { return std::vector<std::uint8_t>(machine.memory, machine.memory + memorySize()); };
    // Copied only at a stop, not every pass.
    if (machine.status == Chip8::Running) {
        // With no mark, the next pause counts as a new stop whatever its position in the history,
        // and written() compares with the last stop meanwhile.
        stopMark.reset();
    } else if (const std::uint64_t mark = session.history().instructionsBehind(); stopMark != mark) {
        // A new stop: a pause, a step or a step back. What the run before it wrote shows until the next one.
        beforeStop = atLastStop.empty() ? snapshot() : std::move(atLastStop);
        atLastStop = snapshot();
        stopMark = mark;
    }
    if (atLastStop.size() != memorySize()) // a new profile's memory: nothing written yet
        atLastStop = beforeStop = snapshot();

    // The monitors' list is on the page only while the source has some.
    if (monitorList->visible != (monitors() != nullptr)) {
        monitorList->visible = !monitorList->visible;
        monitorList->selected = -1;
        monitorList->firstItem = 0;
        if (!monitorList->visible)
            monitorList->setBounds(monitorList->position, {}); // its old place takes no clicks
        placeAgain(*root);
    }

    if (!isShown()) {
        // Hidden pages still get events: what they did to this page is undone.
        list->firstItem = placedFirst;
        editing.reset();
        if (addressField->focused) {
            sf::Event lost;
            lost.type = sf::Event::LostFocus;
            // Sent as an event so that the field ends its typing through its own handling of lost
            // focus.
            addressField->handleEvent(lost);
        }
    }
    const std::uint32_t target = following == Follow::Pc ? machine.pc : following == Follow::I ? machine.I : shownTarget;
    if (following != Follow::Address && target != shownTarget) {
        list->ensureVisible(static_cast<std::int32_t>(target / bytesPerRow));
        shownTarget = target;
    }
    placedFirst = list->firstItem;
}

// Has to cover whatever the draw methods use, or a change would leave the record the same. The
// digits typed so far get in through rowText.
void MemoryPanel::look(std::string& record)
{
    appendBytes(record, list->firstItem);
    appendBytes(record, following);
    // An edit is recorded as its address, and ~0u stands for none.
    appendBytes(record, editing.value_or(~0u));
    appendBytes(record, monitorList->firstItem);
    appendBytes(record, monitorList->selected);
    for (std::int32_t row = 0; row < monitorRows.getItemCount(); ++row)
        record += monitorRowText(static_cast<std::uint32_t>(row));
    const std::int32_t last = std::min(list->firstItem + list->pageSize(), getItemCount());
    for (std::int32_t row = list->firstItem; row < last; ++row) {
        record += rowText(static_cast<std::uint32_t>(row));
        for (std::uint32_t address = static_cast<std::uint32_t>(row) * bytesPerRow;
             address < (static_cast<std::uint32_t>(row) + 1) * bytesPerRow; ++address)
            record += written(address) ? 'w' : address == session.machine().pc || address == session.machine().I ? 'm' : '-';
    }
}

// An address is scrolled to at once and must already be within memory, as the callers check. For
// pc and I, shownTarget is left at ~0u, so the next refresh sees a changed target and scrolls even
// if the register hasn't moved.
void MemoryPanel::follow(Follow what, std::uint32_t address)
{
    following = what;
    shownTarget = ~0u;
    if (what == Follow::Address) {
        list->scrollTo(static_cast<std::int32_t>(address / bytesPerRow));
        shownTarget = address;
    }
    showFollow();
}

void MemoryPanel::showFollow()
{
    // While an address is followed, neither button is marked.
    pcButton->state = following == Follow::Pc ? 1 : 0;
    indexButton->state = following == Follow::I ? 1 : 0;
}

// Replaces an edit already under way and drops its digits without writing them. The address is not
// checked here; the list's onClick passes one that byteAt has accepted.
void MemoryPanel::edit(std::uint32_t address)
{
    editing = address;
    typed.clear();
}

// Does nothing until edit() has set an address. From then on keys and text are reported as taken,
// even those without effect, while mouse and focus events return false so that others can handle
// them too.
bool MemoryPanel::handleEditEvent(const sf::Event& event)
{
    if (!editing)
        return false;
    switch (event.type) {
    case sf::Event::TextEntered: {
        const sf::Uint32 code = event.text.unicode;
        // isxdigit is defined only for small character codes, hence the test for 0x80 first. Enter
        // and Backspace also arrive as text, but they are not hex digits and are dropped here;
        // their key events do the work.
        if (code < 0x80 && std::isxdigit(static_cast<int>(code)) && typed.size() < 3)
            typed += static_cast<char>(std::toupper(static_cast<int>(code)));
        return true;
    }
    case sf::Event::KeyPressed:
        if (event.key.code == sf::Keyboard::Escape) {
            editing.reset();
        } else if (event.key.code == sf::Keyboard::BackSpace) {
            if (!typed.empty())
                typed.pop_back();
        } else if (event.key.code == sf::Keyboard::Enter && !typed.empty()) {
            // Up to three hex digits are typed: one more than a byte, to be refused.
            const TypedNumber value = readNumber("0x" + typed, 0xFF);
            // "1FF" is 511, over the limit of 255, so it is refused. The edit stays open with its
            // digits, ready for Backspace.
            if (value.result != TypedNumber::Result::read) {
                session.tell("0x" + typed + " does not fit in a byte");
                return true;
            }
            // The edit ends only when the session reports the write as done; otherwise the digits
            // stay for another try.
            if (session.writeMemory(*editing, static_cast<std::uint8_t>(value.value)))
                editing.reset();
        }
        return true;
    case sf::Event::KeyReleased:
        return true;
    case sf::Event::LostFocus:
        editing.reset();
        return false;
    case sf::Event::MouseButtonPressed:
    {
        // The list has had the press already (it comes first on the page): a click on a byte
        // started the next edit there; one outside the list ends this one.
        const sf::Vector2f at(static_cast<float>(event.mouseButton.x), static_cast<float>(event.mouseButton.y));
        // Inside the list nothing is done, because onClick has already either started a new edit
        // or ended the old one, and a reset here would cancel the new one.
        if (!sf::FloatRect(list->position, list->size).contains(at))
            editing.reset();
        return false;
    }
    default:
        return false;
    }
}
