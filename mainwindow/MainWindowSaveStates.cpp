#include "mainwindow/MainWindow.h"

#include "files/SlotFiles.h"
#include "files/StateFile.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <filesystem>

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

    // The preview always shows the slot's picture file, which after a failure is still the old one.
    if (!session.saveSlot(stateFolder, slot, preview.getTexture().copyToImage()))
        showSlotPicture(slot);
}

void MainWindow::loadState(int slot)
{
    if (slot < 0 || slot >= SlotCount)
        return;
    session.loadSlot(stateFolder, slot);
}

void MainWindow::showSlotPicture(int slot)
{
    sf::RenderTexture& preview = slotPreviews[slot];
    preview.setView(preview.getDefaultView());
    preview.clear(sf::Color::Black); // an empty slot, and what a smaller picture leaves
    const std::string path = slotPicturePath(stateFolder, slot);
    sf::Texture picture;
    // An empty slot is normal; only a picture that exists but does not load is worth a
    // diagnostic. A picture that is not the one saved with the state stays hidden.
    std::error_code missing;
    if (std::filesystem::exists(path, missing) && slotPictureBelongs(stateFolder, slot) && picture.loadFromFile(path))
        preview.draw(sf::Sprite(picture));
    preview.display();
}
