/*
 * Builds and drives the debugger's panel: pages for the listing, the breakpoints and memory, with
 * stepping buttons below. ListingRows and BreakpointRows feed the list views straight from the
 * session, so the rows show the machine and the breakpoints as they are when drawn. Buttons and
 * keys lead to the same step methods, which call startAction and then hand the work to the
 * session. refresh has to be called again and again: it carries a rewind on, drops stale source
 * rows and scrolls the listing after pc. look appends to a record what the selected page currently
 * shows.
 */
#include "mainwindow/DebuggerPanel.h"

#include "debugger/BreakpointText.h"
#include "debugger/HexText.h"
#include "debugger/MachineDisassembly.h"
#include "ui/ApplicationFont.h"
#include "ui/TextFit.h"
#include "ui/Label.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <algorithm>

namespace {

constexpr unsigned rowCharacterSize = 10;

float rowHeight()
{
    // Item sizes and drawing both use this height, so the rows meet without gaps; 12 pixels stand
    // in while there is no font.
    return applicationFont ? applicationFont->getLineSpacing(rowCharacterSize) : 12.0f;
}

// A row's background and text after its left box; the box is the caller's.
void drawRow(const std::string& text, sf::Color fill, float box, const sf::Vector2f& position,
             const sf::Vector2f& space, sf::RenderTarget& target)
{
    sf::RectangleShape background({space.x - box, rowHeight()});
    background.setPosition(position.x + box, position.y);
    background.setFillColor(fill);
    UI::fillThroughFontTexture(background, rowCharacterSize);
    target.draw(background);
    if (!applicationFont)
        return;
    // Cut to the row, the scroll bar's place left free: a long description would run out of the panel.
    const float left = box + 1.0f;
    // The width of '0' counts for every character, which is exact in a fixed-width font: with 180
    // pixels free and an advance of 6, 30 characters fit. The max with 0 matters in a very narrow
    // panel, because converting a negative float to an unsigned type is undefined.
    const float advance = applicationFont->getGlyph('0', rowCharacterSize, false).advance;
    const auto fits = static_cast<std::size_t>(std::max(0.0f, (space.x - left - UI::ListView::scrollBarWidth) / advance));
    sf::Text caption(UI::shortenEnd(text, fits), *applicationFont, rowCharacterSize);
    caption.setPosition(position.x + left, position.y);
    target.draw(caption);
}

sf::Color stripe(std::uint32_t index)
{
    return index % 2 == 0 ? sf::Color(80, 80, 80, 200) : sf::Color(100, 100, 100, 200);
}

const sf::Color selectedColor(60, 90, 160, 255);

template <typename Value>
void appendBytes(std::string& record, const Value& value)
{
    // Copies the object's raw memory, so this suits plain values such as integers and bools; a
    // std::string would record its internals instead of its text.
    record.append(reinterpret_cast<const char*>(&value), sizeof value);
}

sf::Event lostFocus()
{
    // refresh hands this event to a text field whose page has gone out of view, so that the field
    // gives up the focus through its own event handling.
    sf::Event event;
    event.type = sf::Event::LostFocus;
    return event;
}

} // namespace

ListingRows::ListingRows(Session& shown) : session(shown) {}

const SourceListing* ListingRows::sourceListing() const
{
    // The rows are cached and made again when the debug info, the memory size or the parity of pc
    // changes. Parity counts because instructions take two bytes: with pc at 0x201, rows starting
    // at even addresses would cut each instruction in half. Without debug info the result is null
    // and the callers fall back to plain two-byte rows.
    const Assembler::DebugInfo* debug = session.debugInfo();
    const std::size_t memory = session.machine().memorySize();
    const unsigned parity = session.machine().pc % 2;
    if (!debug)
        source.reset();
    else if (!source || debug != sourceDebug || memory != sourceMemory || parity != sourceParity)
        source.emplace(*debug, memory, parity);
    sourceDebug = debug;
    sourceMemory = memory;
    sourceParity = parity;
    return source ? &*source : nullptr;
}

void ListingRows::forgetStaleRows()
{
    // sourceListing compares just the pointer to the debug info, which cannot tell when other info
    // has come to lie at the same address. madeFrom asks the cached rows themselves; once they are
    // reset, the next sourceListing call builds new ones.
    if (source && (!session.debugInfo() || !source->madeFrom(*session.debugInfo())))
        source.reset();
}

std::int32_t ListingRows::getItemCount()
{
    if (const SourceListing* listing = sourceListing())
        return static_cast<std::int32_t>(listing->rows().size());
    const auto size = static_cast<std::int32_t>(session.machine().memorySize());
    // With 4096 bytes and an even pc there are 2048 rows. With an odd pc there are (4096 - 1) / 2
    // = 2047, starting at address 1, and the last byte gets no row because it cannot hold a whole
    // word.
    return (size - static_cast<std::int32_t>(session.machine().pc % 2)) / 2;
}

sf::Vector2f ListingRows::getItemSize(std::uint32_t)
{
    return {0.0f, rowHeight()};
}

std::uint32_t ListingRows::addressOf(std::int32_t row) const
{
    const SourceListing* listing = sourceListing();
    // A row outside the source listing falls through to the two-byte formula instead of indexing
    // past the rows.
    if (listing && row >= 0 && static_cast<std::size_t>(row) < listing->rows().size())
        return listing->rows()[static_cast<std::size_t>(row)].address;
    return static_cast<std::uint32_t>(row) * 2 + session.machine().pc % 2;
}

std::int32_t ListingRows::rowOf(std::uint32_t address) const
{
    if (const SourceListing* listing = sourceListing())
        return listing->rowOf(address);
    // Undoes addressOf for an address of pc's parity: 0x201 gives row 256, and 256 * 2 + 1 is
    // 0x201 again.
    return static_cast<std::int32_t>(address / 2);
}

int ListingRows::markerAt(std::uint32_t address) const
{
    // 0 means no code breakpoint, 1 a disabled one and 2 an enabled one. Several can share an
    // address, for instance with different conditions, and the max lets one enabled entry outweigh
    // the disabled ones.
    int marker = 0;
    for (const Breakpoint& entry : session.debugger.breakpoints.list())
        if (entry.kind == Breakpoint::Kind::Code && entry.address == address)
            marker = std::max(marker, entry.enabled ? 2 : 1);
    return marker;
}

void ListingRows::drawItem(std::uint32_t index, const sf::Vector2f& position, const sf::Vector2f& space,
                           sf::RenderTarget& target)
{
    const std::uint32_t address = addressOf(static_cast<std::int32_t>(index));
    const float height = rowHeight();
    sf::RectangleShape box({markerWidth, height});
    box.setPosition(position);
    box.setFillColor(sf::Color(110, 110, 110, 255));
    UI::fillThroughFontTexture(box, rowCharacterSize);
    target.draw(box);
    if (const int marker = markerAt(address)) {
        const float radius = std::max(2.0f, height / 2 - 2);
        sf::CircleShape dot(radius);
        dot.setPosition(position.x + markerWidth / 2 - radius, position.y + height / 2 - radius);
        dot.setFillColor(marker == 2 ? sf::Color(230, 40, 40) : sf::Color(120, 50, 50));
        UI::fillThroughFontTexture(dot, rowCharacterSize);
        target.draw(dot);
    }
    sf::Color fill = stripe(index);
    const SourceListing* listing = sourceListing();
    // A label row is never pc's nor the selected one: the row below it is.
    const bool labelRow = listing && index < listing->rows().size() && listing->rows()[index].label;
    // pc's row is tested before the selected one, so it keeps its red when it is both. Raising
    // just the red channel leaves the stripe's other channels as they were.
    if (!labelRow && static_cast<std::int32_t>(index) == rowOf(session.machine().pc))
        fill.r = 255;
    else if (!labelRow && static_cast<std::int32_t>(index) == selected)
        fill = selectedColor;
    drawRow(text(index), fill, markerWidth, position, space, target);
}

std::string ListingRows::text(std::uint32_t index) const
{
    const std::uint32_t address = addressOf(static_cast<std::int32_t>(index));
    const SourceListing* listing = sourceListing();
    if (!listing || index >= listing->rows().size())
        return session.debugger.rowText(address);
    const SourceListing::Row& row = listing->rows()[index];
    // Labels and data are worded by the listing from memory itself, while an instruction row also
    // needs the debugger's text for its address. The address comes from the row, so it points at
    // that row's first byte.
    if (row.label || row.dataBytes)
        return listing->text(row, {}, 0, &session.machine().memory[address]);
    return listing->text(row, session.debugger.rowText(address), memoryWord(session.machine(), address));
}

BreakpointRows::BreakpointRows(Session& shown) : session(shown) {}

std::int32_t BreakpointRows::getItemCount()
{
    return static_cast<std::int32_t>(session.debugger.breakpoints.list().size());
}

sf::Vector2f BreakpointRows::getItemSize(std::uint32_t)
{
    return {0.0f, rowHeight()};
}

std::string BreakpointRows::text(std::uint32_t index) const
{
    const std::vector<Breakpoint>& entries = session.debugger.breakpoints.list();
    if (index >= entries.size())
        return {};
    const Breakpoint& entry = entries[index];
    std::string instruction; // in the listing's syntax
    // Other kinds keep an empty instruction, as their address is not taken for code. The 2LL makes
    // the sum in 64 bits, so it cannot wrap at the top of a 32-bit address.
    if (entry.kind == Breakpoint::Kind::Code)
        appendDisassembly(instruction, session.machine(), memoryWord(session.machine(), entry.address),
                          memoryWord(session.machine(), entry.address + 2LL), session.debugger.octoSyntax);
    return breakpointRowText(entry, instruction);
}

void BreakpointRows::drawItem(std::uint32_t index, const sf::Vector2f& position, const sf::Vector2f& space,
                              sf::RenderTarget& target)
{
    const std::vector<Breakpoint>& entries = session.debugger.breakpoints.list();
    if (index >= entries.size())
        return;
    const float height = rowHeight();
    sf::RectangleShape box({boxWidth - 6, height - 4});
    box.setPosition(position.x + 3, position.y + 2);
    box.setFillColor(entries[index].enabled ? sf::Color(230, 40, 40) : sf::Color(60, 60, 60));
    box.setOutlineThickness(1);
    box.setOutlineColor(sf::Color(200, 200, 200));
    target.draw(box);
    drawRow(text(index), static_cast<std::int32_t>(index) == selected ? selectedColor : stripe(index), boxWidth,
            position, space, target);
}

// Builds the widgets and wires their callbacks. The tabs must be added in the order of the page
// constants, since pageShown compares the selected index with them. The callbacks hold `this` and
// the list views point at the row members, so the panel must stay at one address and outlive the
// use of its widgets.
DebuggerPanel::DebuggerPanel(Session& shown, std::function<bool()> tabShown)
    : listingRows(shown),
      breakpointRows(shown), session(shown), isShown(std::move(tabShown))
{
    root = panels.column();

    pages = std::make_shared<UI::TabbedInterface>();
    setMargins(*pages, 2, 2, 2, 2);
    pages->verticalStretch = 1;
    pages->horizontalStretch = 1;
    pages->backgroundColor = sf::Color(130, 130, 130, 255);
    pages->activeTabColor = sf::Color(100, 100, 100, 255);
    root->add(pages);

    // The listing: a click in a row's marker box sets or clears its breakpoint, elsewhere selects it.
    auto listingTab = panels.column();
    pages->addTab(listingTab, "Disassembly");
    // Above it: "Go to" an address or a label, and the switch to Octo's syntax.
    auto listingControls = panels.group(true);
    auto goToLabel = std::make_shared<UI::Label>("Go to");
    goToLabel->characterSize = 11;
    setMargins(*goToLabel, 5, 3, 3, 3);
    listingControls->add(goToLabel);
    goToField = std::make_shared<UI::TextField>("", 6);
    goToField->maxLength = 64;
    setMargins(*goToField, 3, 3, 3, 3);
    goToField->commit = [this](const std::string& text) {
        // The names are fetched at each commit, so labels of the program loaded now are the ones
        // that count.
        const SourceNames names = session.sourceNames();
        const TypedAddress typed = readAddress(text, 0xFFFFFFFF, names);
        std::string refusal;
        // The order of the tests picks the message: an unknown label first, then text that is no
        // address or goes on after one, then an address beyond memory. With 4096 bytes of memory,
        // 4095 is accepted and 4096 is refused.
        if (typed.result == TypedAddress::Result::unknownName && names.any())
            refusal = unknownLabelMessage(typed.name, names);
        else if (typed.result == TypedAddress::Result::none || typed.result == TypedAddress::Result::unknownName ||
                 typed.length != text.size())
            refusal = text + " is not an address (decimal, 0x hex" + (names.any() ? ", or a label)" : ")");
        else if (typed.result == TypedAddress::Result::tooLarge || typed.value >= session.machine().memorySize())
            refusal = typed.result == TypedAddress::Result::tooLarge
                          ? text + " lies outside memory"
                          : outsideMemory(typed.value, typed.value, session.machine().memorySize());
        if (!refusal.empty()) {
            session.tell("Go to: " + refusal);
            return false;
        }
        // Clears the refusal of an earlier try, which would otherwise stay beside a jump that
        // worked.
        session.tell("");
        goTo(static_cast<std::uint32_t>(typed.value));
        return true;
    };
    listingControls->add(goToField);
    octoButton = std::make_shared<UI::Button>("Octo");
    octoButton->caption.setCharacterSize(11);
    setMargins(*octoButton, 3, 5, 3, 3);
    octoButton->setCallback([this] {
        // Hidden pages still receive events, so a click meant for another page could reach this
        // button; the list callbacks below test their page for the same reason.
        if (!pageShown(disassemblyPage))
            return;
        // Flips what is in effect, not a stored choice, so the first click changes the display
        // even when the user has chosen nothing yet. From then on the choice holds, with or
        // without debug info.
        octoSyntaxChoice = !octoSyntax();
        session.debugger.octoSyntax = *octoSyntaxChoice;
        if (onOctoSyntax)
            onOctoSyntax(*octoSyntaxChoice);
    });
    listingControls->add(octoButton);
    listingTab->add(listingControls);
    listing = std::make_shared<UI::ListView>();
    listing->verticalStretch = 1;
    setMargins(*listing, 5, 5, 5, 5);
    listing->items = &listingRows;
    listing->onClick = [this](std::int32_t row, float x) {
        if (!pageShown(disassemblyPage))
            return;
        // The row is selected in either case; a click in the marker box toggles the breakpoint as
        // well. refresh copies this selection to the list view.
        listingRows.selected = row;
        if (x < ListingRows::markerWidth)
            session.debugger.breakpoints.toggleAt(listingRows.addressOf(row));
    };
    listingTab->add(listing);

    // The breakpoints: a click in the box turns one on or off; Remove takes the selected one away.
    auto breakpointsTab = panels.column();
    pages->addTab(breakpointsTab, "Breakpoints");
    breakpointList = std::make_shared<UI::ListView>();
    breakpointList->verticalStretch = 1;
    setMargins(*breakpointList, 5, 5, 5, 5);
    breakpointList->items = &breakpointRows;
    breakpointList->onClick = [this](std::int32_t row, float x) {
        if (!pageShown(breakpointsPage))
            return;
        breakpointRows.selected = row;
        const Breakpoint& entry = session.debugger.breakpoints.list()[static_cast<std::size_t>(row)];
        if (x < BreakpointRows::boxWidth)
            session.debugger.breakpoints.setEnabled(entry.id, !entry.enabled);
    };
    breakpointsTab->add(breakpointList);
    auto hint = std::make_shared<UI::Label>("Add: 0x2A4 if V3 == 5, watch 0x300-0x30F write, watch V3");
    hint->characterSize = 10;
    hint->minimumSize = {0, 30};
    setMargins(*hint, 5, 5, 0, 0);
    breakpointsTab->add(hint);
    breakpointField = std::make_shared<UI::TextField>("", 12);
    breakpointField->maxLength = 200;
    breakpointField->horizontalStretch = 1;
    setMargins(*breakpointField, 5, 5, 0, 2);
    breakpointField->commit = [this](const std::string& text) {
        const Breakpoints::Added added =
            addBreakpointText(session.debugger.breakpoints, text, session.machine().memorySize(), session.sourceNames());
        // An id of 0 means that nothing was added, and the error says why.
        if (!added.id) {
            session.tell("Not added: " + added.error);
            return false;
        }
        session.tell("");
        // The field is not emptied here: refresh does it once the field has lost the focus.
        clearField = true;
        return true;
    };
    breakpointsTab->add(breakpointField);
    removeButton = std::make_shared<UI::Button>("Remove the selected one");
    removeButton->normalColor = sf::Color(90, 90, 90, 255);
    setMargins(*removeButton, 5, 5, 2, 4);
    removeButton->setCallback([this] {
        const std::vector<Breakpoint>& entries = session.debugger.breakpoints.list();
        const std::int32_t row = breakpointRows.selected;
        if (!pageShown(breakpointsPage) || row < 0 || static_cast<std::size_t>(row) >= entries.size())
            return;
        // Removal goes by id, since a row is just a position in the list. The entries below move
        // up, so the selection is dropped in both the rows and the view; otherwise a second click
        // would remove the next breakpoint.
        session.debugger.breakpoints.remove(entries[static_cast<std::size_t>(row)].id);
        breakpointRows.selected = breakpointList->selected = -1;
    });
    auto removeRow = panels.group(true);
    removeRow->add(removeButton);
    breakpointsTab->add(removeRow);

    memory = std::make_unique<MemoryPanel>(session, [this] { return pageShown(memoryPage); });
    pages->addTab(memory->root, "Memory");
    pages->selectTab(disassemblyPage);

    // The stepping buttons under the pages, each captioned with its key.
    auto buttonRow = [this] {
        auto row = panels.group(true);
        setMargins(*row, 2, 2, 0, 0);
        root->add(row);
        return row;
    };
    auto addButton = [this](UI::Panel& row, const char* caption, void (DebuggerPanel::*action)()) {
        auto button = std::make_shared<UI::Button>(caption);
        button->normalColor = sf::Color(90, 90, 90, 255);
        setMargins(*button, 2, 2, 2, 2);
        // These buttons belong to no page, so they test whether the panel is shown and not which
        // page is selected.
        button->setCallback([this, action] {
            if (isShown())
                (this->*action)();
        });
        row.add(button);
    };
    auto steps = buttonRow();
    addButton(*steps, "Into F11", &DebuggerPanel::stepInto);
    addButton(*steps, "Over F10", &DebuggerPanel::stepOver);
    addButton(*steps, "Out Shift+F11", &DebuggerPanel::stepOut);
    auto moves = buttonRow();
    addButton(*moves, "Run to Ctrl+F10", &DebuggerPanel::runToSelected);
    addButton(*moves, "Back Shift+F10", &DebuggerPanel::stepBack);
}

bool DebuggerPanel::octoSyntax() const
{
    // Worked out at each call, so while the user has made no choice, a program with debug info
    // turns Octo's syntax on at the next refresh and one without turns it off.
    return octoSyntaxChoice.value_or(session.debugInfo() != nullptr);
}

bool DebuggerPanel::pageShown(int page) const
{
    return isShown() && pages->selectedIndex == page;
}

void DebuggerPanel::follow()
{
    following = true;
    // A value that pc does not take, so refresh sees pc as moved and brings it into view even when
    // it stands where it did before.
    shownPc = ~0u;
}

void DebuggerPanel::startAction()
{
    session.tell(""); // the action is news: a message left by an earlier one would read as its result
    follow();
}

void DebuggerPanel::stepInto()
{
    startAction();
    session.stepInto();
}

void DebuggerPanel::stepOver()
{
    startAction();
    session.stepOver();
}

void DebuggerPanel::stepOut()
{
    startAction();
    session.stepOut();
}

void DebuggerPanel::runToSelected()
{
    // Tested before startAction, which would clear the message and make the listing follow pc
    // although nothing ran.
    if (listingRows.selected < 0) {
        session.tell("Run to: select a row of the listing first");
        return;
    }
    startAction();
    session.runTo(listingRows.addressOf(listingRows.selected));
}

void DebuggerPanel::stepBack()
{
    startAction();
    session.stepBack(1);
}

void DebuggerPanel::startRewind()
{
    // A held key can report itself repeatedly. Without this test a repeat would overwrite
    // resumeAfterRewind with the machine's status in the middle of the rewind, and a program that
    // had been running might stay paused afterwards.
    if (rewindActive)
        return;
    rewindActive = true;
    resumeAfterRewind = session.machine().status == Chip8::Running;
    startAction();
}

bool DebuggerPanel::handleKey(const sf::Event::KeyEvent& key)
{
    switch (key.code) {
    case sf::Keyboard::F5:
        startAction();
        session.play();
        return true;
    case sf::Keyboard::F10:
        // Control is tested before Shift, so with both held F10 runs to the selected row.
        if (key.control)
            runToSelected();
        else if (key.shift)
            stepBack();
        else
            stepOver();
        return true;
    case sf::Keyboard::F11:
        if (key.shift)
            stepOut();
        else
            stepInto();
        return true;
    case sf::Keyboard::BackSpace:
        startRewind();
        return true;
    default:
        return false;
    }
}

bool DebuggerPanel::typing() const
{
    return breakpointField->focused || goToField->focused || memory->typing();
}

void DebuggerPanel::refresh()
{
    // The key press only starts the rewind; from then on each refresh goes back one frame while
    // the key is held. The first refresh that finds it released ends the rewind and plays on if
    // the machine was running before.
    if (rewindActive) {
        if (rewindKeyHeld()) {
            session.rewindFrames(1);
        } else {
            rewindActive = false;
            if (resumeAfterRewind)
                session.play();
        }
    }
    // A field on a page that is no longer shown would keep typing() true. This comes before the
    // clearField test, so a breakpoint field that gives up the focus here can be emptied in the
    // same refresh.
    if (breakpointField->focused && !pageShown(breakpointsPage))
        breakpointField->handleEvent(lostFocus());
    if (goToField->focused && !pageShown(disassemblyPage))
        goToField->handleEvent(lostFocus());
    if (clearField && !breakpointField->focused) {
        breakpointField->setText("");
        clearField = false;
    }
    memory->refresh();
    // Done before the row lookups below, which would otherwise use rows made from debug info that
    // is gone.
    listingRows.forgetStaleRows();
    session.debugger.octoSyntax = octoSyntax();
    // The switch is lit while on, as the Controls tab's are.
    octoButton->normalColor = session.debugger.octoSyntax ? sf::Color(40, 140, 60, 255) : sf::Color(90, 90, 90, 255);

    // Hidden pages still get events: a wheel over another page scrolled nothing the user saw.
    if (!pageShown(disassemblyPage))
        listing->firstItem = placedFirst;
    // A scroll by the user while paused leaves the listing where they put it.
    if (listing->firstItem != placedFirst && session.machine().status != Chip8::Running)
        following = false;
    // Play, a step or a step back, from the window or elsewhere, make it follow again.
    const std::uint64_t mark = session.history().instructionsBehind();
    // A changed mark shows that the machine moved even when pc is the same again, as after a loop
    // back to one address. It comes after the scroll test, so running or stepping wins over a
    // scroll by the user.
    if (session.machine().status == Chip8::Running || mark != shownMark)
        follow();
    shownMark = mark;
    const std::uint32_t pc = session.machine().pc;
    // shownPc stays as it is while the page is hidden, so the listing catches up with pc when the
    // page is shown again.
    if (following && pc != shownPc && pageShown(disassemblyPage)) {
        // Out of sight, pc comes to a third of the way down, with the code before it in view.
        const std::int32_t row = listingRows.rowOf(pc);
        // A row still in view scrolls nothing, which keeps the listing steady while stepping. With
        // 30 rows on a page and pc out of view in row 300, the list is scrolled to row 290.
        if (row < listing->firstItem || row >= listing->firstItem + listing->pageSize())
            listing->scrollTo(row - listing->pageSize() / 3);
        shownPc = pc;
    }
    // Remembers the position left by this refresh, so a different firstItem next time means that
    // the user scrolled.
    placedFirst = listing->firstItem;
    listing->selected = listingRows.selected;
}

void DebuggerPanel::goTo(std::uint32_t address)
{
    const std::int32_t row = listingRows.rowOf(address);
    listingRows.selected = row;
    listing->selected = row;
    // Puts the row in the middle of the page: address 0x200 is row 256 without a source, and with
    // 30 rows on a page the list is scrolled to row 241.
    listing->scrollTo(row - listing->pageSize() / 2);
    // Without this, a refresh while the page is hidden would put the old position back.
    placedFirst = listing->firstItem;
    following = false; // it stays there, as after a scroll, until the next Play, step or stop
}

void DebuggerPanel::look(std::string& record)
{
    appendBytes(record, pages->selectedIndex);
    appendBytes(record, session.debugger.octoSyntax);
    switch (pages->selectedIndex) {
    case disassemblyPage: {
        appendBytes(record, listing->firstItem);
        // The selection and pc are recorded apart from the text because they change a row's colour
        // and not its words; the markers below are recorded for the same reason.
        appendBytes(record, listingRows.selected);
        appendBytes(record, session.machine().pc);
        // One past the last visible row; the min keeps the loop within the rows when the listing
        // ends before the page does.
        const std::int32_t last = std::min(listing->firstItem + listing->pageSize(), listingRows.getItemCount());
        for (std::int32_t row = listing->firstItem; row < last; ++row) {
            appendBytes(record, listingRows.markerAt(listingRows.addressOf(row)));
            record += listingRows.text(static_cast<std::uint32_t>(row));
        }
        break;
    }
    case breakpointsPage:
        appendBytes(record, breakpointRows.selected);
        for (std::int32_t row = 0; row < breakpointRows.getItemCount(); ++row) {
            // The enabled state decides the colour of the box, so it goes in beside the row's
            // text.
            appendBytes(record, session.debugger.breakpoints.list()[static_cast<std::size_t>(row)].enabled);
            record += breakpointRows.text(static_cast<std::uint32_t>(row));
        }
        break;
    default:
        memory->look(record);
        break;
    }
}
