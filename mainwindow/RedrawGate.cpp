#include "mainwindow/RedrawGate.h"

#include "debugger/Debugger.h"
#include "mainwindow/MainWindow.h"
#include "vm/VirtualMachine.h"

#include <cstddef>

const sf::Time RedrawGate::longestWait = sf::milliseconds(250);

namespace {

template <typename Value>
void appendBytes(std::string& record, const Value& value)
{
    record.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Prefixed with its length, so that neighbouring texts cannot trade characters unnoticed.
void appendText(std::string& record, const std::string& text)
{
    appendBytes(record, text.size());
    record += text;
}

} // namespace

void RedrawGate::look(const MainWindow& window)
{
    current.clear();
    const Chip8::DisplayView& display = window.session.machine.getDisplay();
    appendBytes(current, display.width);
    appendBytes(current, display.height);
    // The cells drawScreen reads.
    current.append(reinterpret_cast<const char*>(display.pixels),
                   static_cast<std::size_t>(display.width) * display.height);

    appendText(current, window.statusText());
    appendText(current, window.delayTimerText());
    for (int index = 0; index < 16; ++index)
        appendText(current, window.registerText(index));

    appendText(current, window.messageLabel->text);
    appendBytes(current, window.messageLabel->lines.size());
    for (const auto& cell : window.keypadCells)
        appendBytes(current, cell->background.getFillColor().toInteger());
    appendBytes(current, window.tabs->selectedIndex);

    appendBytes(current, window.disassemblyList->items);
    for (const DisassemblyLine& line : window.session.debugger.lines) {
        appendBytes(current, line.current);
        appendText(current, line.text);
    }
}

bool RedrawGate::mustPresent(bool eventTaken, sf::Time now) const
{
    return !hasPresented || eventTaken || current != shown || now - presentedAt >= longestWait;
}

void RedrawGate::presented(sf::Time now)
{
    shown = current;
    hasPresented = true;
    presentedAt = now;
}
