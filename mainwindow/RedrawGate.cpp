#include "mainwindow/RedrawGate.h"

#include "vm/VirtualMachine.h"

#include <cstddef>

const sf::Time RedrawGate::longestWait = sf::milliseconds(250);

void RedrawGate::look(const Chip8::DisplayView& display)
{
    current.clear();
    current.append(reinterpret_cast<const char*>(&display.width), sizeof display.width);
    current.append(reinterpret_cast<const char*>(&display.height), sizeof display.height);
    // The cells drawScreen reads.
    current.append(reinterpret_cast<const char*>(display.pixels),
                   static_cast<std::size_t>(display.width) * display.height);
}

bool RedrawGate::mustPresent(bool widgetsChanged, sf::Time now) const
{
    return !hasPresented || widgetsChanged || current != shown || now - presentedAt >= longestWait;
}

void RedrawGate::presented(sf::Time now)
{
    shown = current;
    hasPresented = true;
    presentedAt = now;
}
