#include "mainwindow/MainWindow.h"

#include "files/DisplayPicture.h"
#include "ui/ApplicationFont.h"
#include "vm/VirtualMachine.h"

#include <SFML/Window/Event.hpp>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace {


// Appends an axis-aligned rectangle as two triangles.
void appendRectangle(sf::VertexArray& vertices, float left, float top, float right, float bottom, sf::Color color)
{
    const sf::Vertex topLeft({left, top}, color), topRight({right, top}, color);
    const sf::Vertex bottomLeft({left, bottom}, color), bottomRight({right, bottom}, color);
    vertices.append(topLeft);
    vertices.append(topRight);
    vertices.append(bottomRight);
    vertices.append(topLeft);
    vertices.append(bottomRight);
    vertices.append(bottomLeft);
}

} // namespace

bool MainWindow::update()
{
    bool eventTaken = false;
    sf::Event event;
    while (window.pollEvent(event)) {
        eventTaken = true;
        root->handleEvent(event);
        if (event.type == sf::Event::Closed) {
            window.close();
            return true;
        }
        if (event.type == sf::Event::KeyPressed && handleShortcut(event.key))
            return true;
    }

    const Chip8::VirtualMachine& machine = session.machine;
    for (std::size_t position = 0; position < keypadCells.size(); ++position)
        keypadCells[position]->background.setFillColor(machine.keyPolled[position] ? keypadPolledColor
                                                                                    : keypadIdleColor);
    // Once per pass, not before every instruction: at thousands of instructions a frame
    // the listing would cost more than the machine.
    session.debugger.refresh();
    // Drawing the whole window costs far more than the machine: a pass that would
    // show the same picture again only takes the events.
    redrawGate.look(*this);
    if (redrawGate.mustPresent(eventTaken, redrawGate.clock.getElapsedTime()))
        present();
    return false;
}

bool MainWindow::handleShortcut(const sf::Event::KeyEvent& key)
{
    if (key.code == sf::Keyboard::Escape)
        return true;
    if (key.code == sf::Keyboard::O && key.control)
        openProgram();
    else if (key.code == sf::Keyboard::F10)
        step();
    return false;
}

void MainWindow::onResize(unsigned width, unsigned height)
{
    guiView.reset(sf::FloatRect(0, 0, static_cast<float>(width), static_cast<float>(height)));
    window.setView(guiView);

    // Measured on the list as it was laid out before this size, like every size message.
    // A list never laid out (its tab not yet opened) or laid out at nothing (minimised)
    // says nothing about how many lines fit: the count stays, rather than emptying the listing.
    const float lineSpacing = applicationFont ? applicationFont->getLineSpacing(10) : 0.0f;
    if (lineSpacing > 0.0f && disassemblyList->size.y > 0.0f) {
        const float fitting = std::floor(disassemblyList->size.y / lineSpacing);
        if (std::isfinite(fitting))
            session.debugger.lineCount = static_cast<int>(std::max(-1.0e6f, std::min(fitting, 1.0e6f)));
    }

    sf::Event resized;
    resized.type = sf::Event::Resized;
    resized.size = {width, height};
    root->handleEvent(resized);
    // Always drawn, also while the border is dragged.
    redrawGate.look(*this);
    present();
}

void MainWindow::present()
{
    // The machine picture first, so that the screen widget shows the cells of this pass:
    // a pass that is skipped afterwards must not leave the previous pass's cells on show.
    const Chip8::DisplayView& display = session.machine.getDisplay();
    drawScreen(display.pixels, display.width, display.height);
    window.clear(sf::Color::Black);
    root->draw(window);
    window.display();
    redrawGate.presented(redrawGate.clock.getElapsedTime());
}

void MainWindow::drawScreen(const std::uint8_t* pixels, unsigned width, unsigned height)
{
    const float w = screenWidget->size.x;
    const float h = screenWidget->size.y;
    if (!(w > 0.0f && h > 0.0f) || width == 0 || height == 0) // minimised: nothing to show
        return;

    screenView.reset(sf::FloatRect(0, 0, static_cast<float>(width), static_cast<float>(height)));
    // The picture keeps a 2 : 1 ratio, as large as the widget allows, at its top left.
    if (h > w / 2)
        screenView.setViewport(sf::FloatRect(0, 0, 1, (w / 2) / h));
    else
        screenView.setViewport(sf::FloatRect(0, 0, 2 * h / w, 1));
    screenTexture.setView(screenView);
    screenTexture.clear(sf::Color::Black);

    // One batch: the backdrop, then one rectangle per run of equal lit cells in a row,
    // which covers exactly the pixels the single cells would.
    screenCells.clear();
    screenCells.setPrimitiveType(sf::Triangles);
    appendRectangle(screenCells, 0, 0, static_cast<float>(width), static_cast<float>(height), cellColour(0));
    for (unsigned y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * width;
        for (unsigned x = 0; x < width;) {
            const std::uint8_t value = row[x];
            unsigned end = x + 1;
            while (end < width && row[end] == value)
                ++end;
            if (value != 0)
                appendRectangle(screenCells, static_cast<float>(x), static_cast<float>(y), static_cast<float>(end),
                                static_cast<float>(y + 1), cellColour(value));
            x = end;
        }
    }
    screenTexture.draw(screenCells);
    screenTexture.display();
}

void MainWindow::stop()
{
    session.stop();
}

void MainWindow::pause()
{
    session.pause();
}

void MainWindow::play()
{
    session.play();
}

void MainWindow::step()
{
    session.step();
}

void MainWindow::runFrame()
{
    session.runFrame();
}

void MainWindow::onSessionMessage(Session::MessageKind kind, const std::string& text)
{
    switch (kind) {
    case Session::MessageKind::Clear:
        clearMessage();
        return;
    case Session::MessageKind::MachineError:
        std::cerr << text << std::endl;
        break;
    case Session::MessageKind::Notice:
        break;
    }
    showMessage(text);
}

void MainWindow::showMessage(const std::string& message)
{
    messageLabel->text = message;
    messageLabel->rebuildLines();
}

void MainWindow::clearMessage()
{
    // An empty text keeps the old lines when wrapped, so they go explicitly.
    messageLabel->text.clear();
    messageLabel->lines.clear();
}
