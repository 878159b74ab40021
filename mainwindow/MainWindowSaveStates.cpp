#include "mainwindow/MainWindow.h"

#include "files/PictureFile.h"
#include "files/ProgramFile.h"
#include "files/StateFile.h"
#include "vm/VirtualMachine.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <filesystem>

namespace {

// Writes the state and then the picture of slot `slot`, creating the folder when
// it is missing. The picture goes only after its state, so the slot never shows
// a picture of a state it does not hold. Returns "" or the message for the user.
std::string writeSlotFiles(const std::string& folder, int slot, const Chip8::VirtualMachine& machine,
                           const sf::Image& picture)
{
    const std::string slotName = "Slot " + std::to_string(slot);
    std::error_code folderError;
    std::filesystem::create_directories(folder, folderError);
    if (folderError)
        return slotName + " was not saved: cannot create the folder \"" + folder + "\": " + folderError.message() +
               ".";
    const std::string stateError = writeStateFile(machine, slotStatePath(folder, slot));
    if (!stateError.empty())
        return slotName + " was not saved. " + stateError;
    const std::string pictureError = writePictureFile(picture, slotPicturePath(folder, slot));
    if (!pictureError.empty())
        return slotName + " holds the new state, but its picture was not saved. " + pictureError;
    return "";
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

    const std::string problem = writeSlotFiles(stateFolder, slot, *machine, preview.getTexture().copyToImage());
    if (problem.empty()) {
        clearMessage();
        return;
    }
    // The preview always shows the slot's picture file, which is still the old one.
    showSlotPicture(slot);
    showMessage(problem);
}

void MainWindow::loadState(int slot)
{
    if (slot < 0 || slot >= SlotCount)
        return;
    const std::string path = slotStatePath(stateFolder, slot);
    std::error_code missing;
    if (!std::filesystem::exists(path, missing)) {
        showMessage("Slot " + std::to_string(slot) + " is empty.");
        return;
    }
    std::string bytes;
    std::string problem = readFileBytes(path, Chip8::machineStateSize, bytes);
    if (problem.empty()) {
        problem = applyStateFile(*machine, bytes);
        if (!problem.empty())
            problem = "Cannot load \"" + path + "\": " + problem;
    }
    if (problem.empty())
        clearMessage();
    else
        showMessage(problem);
}

void MainWindow::showSlotPicture(int slot)
{
    sf::RenderTexture& preview = slotPreviews[slot];
    preview.setView(preview.getDefaultView());
    preview.clear(sf::Color::Black); // an empty slot, and what a smaller picture leaves
    const std::string path = slotPicturePath(stateFolder, slot);
    sf::Texture picture;
    // An empty slot is normal; only a picture that exists but does not load is worth a diagnostic.
    std::error_code missing;
    if (std::filesystem::exists(path, missing) && picture.loadFromFile(path))
        preview.draw(sf::Sprite(picture));
    preview.display();
}
