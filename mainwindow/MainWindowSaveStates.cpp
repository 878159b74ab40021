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
    sf::RenderTexture& preview = toolbarPanel->slotPreviews[slot];
    preview.clear(sf::Color::Black);
    preview.setView(view);
    preview.draw(sprite);
    preview.display();

    // The preview always shows the slot's picture file, which after a failure is still the old
    // one; the caption the time of its state file.
    session.saveSlot(slotFolder, slot, preview.getTexture().copyToImage());
    showSlotPicture(slot);
}

void MainWindow::loadState(int slot)
{
    if (slot < 0 || slot >= SlotCount)
        return;
    session.loadSlot(slotFolder, slot);
}

void MainWindow::showSlotPicture(int slot)
{
    toolbarPanel->showSlot(slotFolder, slot);
}
