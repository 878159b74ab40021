#include "mainwindow/MainWindow.h"

#include "platform/AtomicFile.h"
#include "platform/ExecutableDirectory.h"
#include "vm/VirtualMachine.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Sprite.hpp>

#include <algorithm>
#include <fstream>

namespace {

// executableDirectory/savestates/<stem><slot><extension>
std::string slotFile(const char* stem, int slot, const char* extension)
{
    return Platform::executableDirectory() + "/savestates/" + stem + std::to_string(slot) + extension;
}

} // namespace

void MainWindow::saveState(int slot)
{
    if (slot < 0 || slot >= SlotCount)
        return;

    // The preview shows exactly the part of screenTexture that holds the machine picture.
    const sf::Texture& screen = screenTexture.getTexture();
    sf::Sprite sprite(screen);
    sprite.setScale(96.0f / static_cast<float>(screen.getSize().x), 48.0f / static_cast<float>(screen.getSize().y));
    sf::View view(sf::FloatRect(0, 0, 96, 48));
    const sf::FloatRect& shown = screenView.getViewport();
    view.setViewport(sf::FloatRect(0, 0, 1.0f / shown.width, 1.0f / shown.height));
    sf::RenderTexture& preview = slotPreviews[slot];
    preview.clear(sf::Color::Black);
    preview.setView(view);
    preview.draw(sprite);
    preview.display();

    // Both files are attempted: a failed picture must not cost the user the state.
    std::string error;
    const std::string picturePath = slotFile("screenshot", slot, ".png");
    if (!preview.getTexture().copyToImage().saveToFile(picturePath))
        error = "Cannot write " + picturePath + ". ";
    const Chip8::MachineState state = machine->getState();
    error += Platform::writeFileAtomically(slotFile("savedstate", slot, ".c8state"), state.data(), state.size());
    if (error.empty())
        clearMessage();
    else
        showMessage(error);
}

void MainWindow::loadState(int slot)
{
    if (slot < 0 || slot >= SlotCount)
        return;
    const std::string path = slotFile("savedstate", slot, ".c8state");
    std::ifstream file(path, std::ios::binary);
    if (!file) // a slot never saved: nothing changes
        return;

    Chip8::MachineState state{};
    file.read(reinterpret_cast<char*>(state.data()), static_cast<std::streamsize>(state.size()));
    if (static_cast<std::size_t>(file.gcount()) != state.size() || file.peek() != std::ifstream::traits_type::eof()) {
        showMessage(path + " is not a saved state: it must be exactly " + std::to_string(state.size()) + " bytes.");
        return;
    }
    const std::string problem = Chip8::checkState(state);
    if (!problem.empty()) {
        showMessage(path + " cannot be loaded: " + problem);
        return;
    }
    std::fill(std::begin(machine->keyPolled), std::end(machine->keyPolled), false);
    machine->setState(state);
    clearMessage();
}
