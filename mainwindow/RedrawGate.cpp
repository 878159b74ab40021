#include "mainwindow/RedrawGate.h"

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

    // Only what a shown page shows counts: a register that changes while its tab is
    // hidden changes no pixel.
    currentWidgets.clear();
    std::string& widgets = currentWidgets;
    appendText(widgets, window.messageLabel->text);
    appendBytes(widgets, window.messageLabel->lines.size());
    appendBytes(widgets, window.tabs->selectedIndex);
    switch (window.tabs->selectedIndex) {
    case MainWindow::controlsTab:
        for (const auto& cell : window.keypadCells)
            appendBytes(widgets, cell->background.getFillColor().toInteger());
        appendText(widgets, window.programLabel->text);
        break;
    case MainWindow::vmTab:
        appendText(widgets, window.statusText());
        appendText(widgets, window.delayTimerText());
        appendText(widgets, window.xoChipText());
        for (int index = 0; index < 16; ++index)
            appendText(widgets, window.registerText(index));
        break;
    case MainWindow::debugTab:
        window.debuggerPanel->look(widgets);
        break;
    default: // the machine panels tell of their own changes
        break;
    }
}

bool RedrawGate::mustPresent(bool eventTaken, sf::Time now) const
{
    return !hasPresented || eventTaken || current != shown || widgetsChanged() || now - presentedAt >= longestWait;
}

void RedrawGate::presented(sf::Time now)
{
    shown = current;
    shownWidgets = currentWidgets;
    hasPresented = true;
    presentedAt = now;
}
