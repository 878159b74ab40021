#include "mainwindow/MainWindow.h"

#include "files/DisplayPicture.h"
#include "platform/WindowPlacement.h"
#include "ui/ApplicationFont.h"
#include "vm/VirtualMachine.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Window/Event.hpp>
#include <SFML/Window/VideoMode.hpp>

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

bool isInput(const sf::Event& event)
{
    switch (event.type) {
    case sf::Event::MouseButtonPressed:
    case sf::Event::MouseButtonReleased:
    case sf::Event::MouseMoved:
    case sf::Event::MouseWheelScrolled:
    case sf::Event::KeyPressed:
    case sf::Event::KeyReleased:
    case sf::Event::TextEntered:
        return true;
    default:
        return false;
    }
}

sf::Event lostFocus()
{
    sf::Event event;
    event.type = sf::Event::LostFocus;
    return event;
}

} // namespace

bool MainWindow::update()
{
    bool eventTaken = false;
    sf::Event event;
    while (window.pollEvent(event)) {
        eventTaken = true;
        if (event.type == sf::Event::LostFocus || event.type == sf::Event::GainedFocus)
            keyboardFocus = event.type == sf::Event::GainedFocus;
        if (event.type == sf::Event::KeyPressed && keypadPanel->choosingKey()) {
            keypadPanel->takeKey(event.key.code);
            continue;
        }
        // A key the field takes is text: Escape there ends the edit, not the program.
        const bool wasTyping = typing();
        // In full screen the hidden widgets, still at their last places, take no clicks or keys.
        if (!fullScreen || !isInput(event))
            root->handleEvent(event);
        if (event.type == sf::Event::Closed) {
            window.close();
            return true;
        }
        if (event.type == sf::Event::KeyPressed && !wasTyping && handleShortcut(event.key))
            return true;
    }

    reloadSavedSource();
    debuggerPanel->refresh();
    // A click on a field while its page was hidden gave it the keyboard: take it back.
    if (speedPanel->speed->focused && !isOnShow(*speedPanel->root))
        speedPanel->speed->handleEvent(lostFocus());
    if (registersPanel->editing() && !isOnShow(*registersPanel->root))
        registersPanel->cancelEdit();
    if (keypadPanel->choosingKey() && !isOnShow(*keypadPanel->root))
        keypadPanel->cancelChoice();
    // Read once a pass rather than at every poll of the keypad, which may come thousands of times a frame.
    static const std::vector<KeyHint> noHints;
    const ProgramFacts* facts = session.facts();
    const GamepadMap padMap = gamepadMap(facts ? facts->keys : noHints);
    heldPositions = static_cast<std::uint16_t>(keypadPanel->heldPositions() | gamepadHeldPositions(padMap, gamepads()));
    const bool controlsChanged = refreshMachineControls();
    const bool panelsChanged = refreshPanels();
    // An event may change any widget (a hover, a press, a typed character).
    const bool widgetsChanged = eventTaken || controlsChanged || panelsChanged;
    const sf::Time now = redrawGate.clock.getElapsedTime();
    // Some pages draw the machine as it is when drawn: whenever the page is drawn anyway (the
    // widgets changed, or their picture is made again), it is brought up to date first, so
    // that what it last showed is what it knows it showed.
    const bool pageDrawnAnyway = widgetsChanged || (!windowPictureKept && !widgetPictureCurrent);
    const bool pageChanged = (pageDrawnAnyway || pageDue(now)) && refreshShownPage();
    if (pageChanged)
        pageShownAt = now;
    // Drawing the whole window costs far more than the machine: a pass that would
    // show the same picture again only takes the events.
    redrawGate.look(session.display());
    if (redrawGate.mustPresent(widgetsChanged || pageChanged, now))
        present(widgetsChanged, pageChanged);
    return false;
}

bool MainWindow::refreshPanels()
{
    bool changed = toolbarPanel->refresh();
    if (tabs->selectedIndex != shownTab) {
        shownTab = tabs->selectedIndex;
        changed = true;
    }
    return changed;
}

bool MainWindow::pageDue(sf::Time now) const
{
    // A running machine changes its listing and registers on every pass: no one reads them at
    // 60 pictures a second, and drawing them would be most of what the window costs.
    if (session.machine().status != Chip8::Running || suspended())
        return true;
    return now - pageShownAt >= sf::seconds(1.f / runningPageRate);
}

bool MainWindow::refreshShownPage()
{
    // Only what is on show counts: a register that changes while its tab is hidden changes no pixel.
    switch (tabs->selectedIndex) {
    case controlsTab:
        return keypadPanel->showPolled(session.machine().keyPolled);
    case vmTab:
        return registersPanel->refresh(suspended());
    case debugTab:
        return refreshDebugTab();
    default: // the machine panels tell of their own changes
        return false;
    }
}

bool MainWindow::typing() const
{
    return speedPanel->speed->focused || keypadPanel->choosingKey() || registersPanel->editing() ||
           debuggerPanel->typing();
}

void MainWindow::setKeyMap(const KeyMap& keys)
{
    keyMap = keys;
    keypadPanel->showKeys();
}

bool MainWindow::isOnShow(const UI::Entity& widget) const
{
    // A widget is on show when its tab's page is the one shown.
    for (const UI::Tab& tab : tabs->tabs)
        if (tab.page->visible)
            for (const auto& child : tab.page->children)
                if (child.get() == &widget || tab.page.get() == &widget)
                    return true;
    return false;
}

MachineView MainWindow::machineView() const
{
    MachineView view;
    const Chip8::VirtualMachine& machine = session.machine();
    view.profile = machine.profile;
    view.quirks = machine.quirks;
    view.instructionsPerSecond = machine.instructionsPerSecond;
    view.instructionsPerFrame = machine.instructionsPerFrame;
    view.origin = describeSetup(session.setup());
    view.muted = choices.muted;
    view.volume = choices.volume;
    view.pauseInBackground = choices.pauseInBackground;
    view.reloadOnSave = choices.reloadOnSave;
    return view;
}

bool MainWindow::refreshMachineControls()
{
    const MachineView view = machineView();
    bool changed = speedPanel->show(view);
    changed = profilePanel->show(view) || changed;
    changed = recentPanel->show(recentPrograms()) || changed;
    const std::string program = programText(session.facts(), keyMap);
    if (program != programLabel->text) {
        programLabel->text = program;
        programLabel->rebuildLines();
        changed = true;
    }
    const std::string title = titleText(session.setup(), programFileName());
    if (title != shownTitle) {
        window.setTitle(title);
        shownTitle = title;
    }
    const bool tonePlaying = wiring.tonePlaying && wiring.tonePlaying();
    if (tonePlaying != shownTone) {
        shownTone = tonePlaying;
        changed = true;
    }
    return changed;
}

bool MainWindow::handleShortcut(const sf::Event::KeyEvent& key)
{
    if (key.code == sf::Keyboard::Escape) {
        if (!fullScreen)
            return true;
        setFullScreen(false);
        return false;
    }
    if (key.code == sf::Keyboard::Enter && key.alt)
        setFullScreen(!fullScreen);
    else if (key.code == sf::Keyboard::O && key.control)
        openProgram();
    else
        debuggerPanel->handleKey(key);
    return false;
}

void MainWindow::setFullScreen(bool on)
{
    if (on == fullScreen)
        return;
    fullScreen = on;
    if (on) {
        windowedPosition = window.getPosition();
        windowedSize = window.getSize();
        messageRowShown = messageRow->visible;
        // Nothing hidden may keep the keyboard.
        speedPanel->speed->handleEvent(lostFocus());
        registersPanel->cancelEdit();
        keypadPanel->cancelChoice();
    }
    toolbar->visible = !on;
    messageRow->visible = !on && messageRowShown;
    mainRow->children.back()->visible = !on; // the side panel
    // The window manager's full screen where there is one; the window's own size where there is none.
    Platform::requestFullScreen(window.getSystemHandle(), on);
    if (on) {
        const sf::VideoMode screen = sf::VideoMode::getDesktopMode();
        window.setPosition({0, 0});
        window.setSize({screen.width, screen.height});
    } else {
        window.setSize(windowedSize);
        window.setPosition(windowedPosition);
    }
    const sf::Vector2u size = window.getSize();
    onResize(size.x, size.y); // lays the rows out again, whether or not the size changed
}

void MainWindow::onResize(unsigned width, unsigned height)
{
    // Without a window manager nothing enforces the minimum-size hint: the window keeps to
    // it itself. A minimised window (0 x 0) is left as it is, and so is a full screen.
    if (width > 0 && height > 0 && !fullScreen) {
        const sf::Vector2u minimum = minimumSize();
        if (width < minimum.x || height < minimum.y) {
            width = std::max(width, minimum.x);
            height = std::max(height, minimum.y);
            window.setSize({width, height});
        }
    }
    toolbarPanel->arrange(static_cast<float>(width));
    guiView.reset(sf::FloatRect(0, 0, static_cast<float>(width), static_cast<float>(height)));
    window.setView(guiView);

    sf::Event resized;
    resized.type = sf::Event::Resized;
    resized.size = {width, height};
    root->handleEvent(resized);
    // Always drawn, also while the border is dragged.
    redrawGate.look(session.display());
    refreshShownPage();
    present(true, true);
}

void MainWindow::present(bool widgetsChanged, bool pageChanged)
{
    // The machine picture first, so that the screen widget shows the cells of this pass:
    // a pass that is skipped afterwards must not leave the previous pass's cells on show.
    const Chip8::DisplayView& display = session.display();
    drawScreen(display.pixels, display.width, display.height);
    if (pictureBounds() != shownPicture) {
        // A picture that moved or changed size leaves the old one's edges in the border.
        widgetsChanged = true;
        shownPicture = pictureBounds();
    }
    if (!widgetsChanged && windowPictureKept) {
        // Everything else is in the window already, as last presented.
        RedrawGate::Area area = redrawGate.changedArea();
        if (area.empty() && !pageChanged) // a pass on the longest wait: the colours may have changed
            area = {0, 0, display.width, display.height};
        drawScreenArea(area, display);
        if (pageChanged) {
            // The tabs' background is opaque and nothing else lies over the page area: the tabs'
            // own draws of it, kept to that area, give what a whole picture would show there.
            const sf::Vector2f at = tabs->pageArea->background.getPosition();
            const sf::Vector2f size = tabs->pageArea->size;
            const sf::IntRect clip(static_cast<int>(std::floor(at.x)), static_cast<int>(std::floor(at.y)),
                                   static_cast<int>(std::ceil(at.x + size.x) - std::floor(at.x)),
                                   static_cast<int>(std::ceil(at.y + size.y) - std::floor(at.y)));
            window.drawClipped(clip, [this] { tabs->drawShownPage(window); });
        }
    } else if (widgetsChanged || pageChanged) {
        // Widgets that change on this pass (registers on the VM tab, say) may change on the
        // next one too: drawing them straight into the window costs no more than before,
        // and their picture is made again only once they hold still.
        window.clear(sf::Color::Black);
        widgetPictureCurrent = false;
        screenWidget->visible = false; // drawn by drawScreenArea, cheaper than its sprite
        root->draw(window);
        screenWidget->visible = true;
        drawScreenArea({0, 0, display.width, display.height}, display);
    } else {
        const sf::Vector2u size = window.getSize();
        if (!widgetPictureCurrent || widgetPicture.getSize() != size) {
            if (widgetPicture.getSize() != size)
                widgetPicture.create(size.x, size.y);
            widgetPicture.setView(guiView);
            widgetPicture.clear(sf::Color::Black);
            screenWidget->visible = false; // drawn on top every pass
            root->draw(widgetPicture);
            screenWidget->visible = true;
            widgetPicture.display();
            widgetPictureCurrent = true;
        }
        const sf::FloatRect picture = pictureBounds();
        drawAround(widgetPicture.getTexture(), {picture.left, picture.top}, {picture.width, picture.height});
        drawScreenArea({0, 0, display.width, display.height}, display);
    }
    windowPictureKept = backBufferKept;
    drawSoundIndicator();
    window.display();
    redrawGate.presented(redrawGate.clock.getElapsedTime());
}

void MainWindow::drawScreenArea(RedrawGate::Area area, const Chip8::DisplayView& display)
{
    const unsigned width = display.width, height = display.height;
    area.right = std::min(area.right, width);
    area.bottom = std::min(area.bottom, height);
    if (area.empty())
        return;
    // Flat rectangles straight into the window, at the place and whole-pixel scale drawScreen
    // gave the sprite: a software renderer fills them far faster than it samples a scaled
    // texture. Each run of equal cells, lit or not, covers its pixels once, and only the
    // cells of `area`, so nothing else needs clipping.
    const sf::Vector2f at = screenWidget->sprite.getPosition();
    const float scale = screenWidget->sprite.getScale().x;
    const Palette palette = session.palette();
    windowCells.clear();
    windowCells.setPrimitiveType(sf::Triangles);
    for (unsigned y = area.top; y < area.bottom; ++y) {
        const std::uint8_t* row = display.pixels + static_cast<std::size_t>(y) * width;
        const float top = at.y + scale * static_cast<float>(y);
        for (unsigned x = area.left; x < area.right;) {
            unsigned end = x + 1;
            while (end < area.right && row[end] == row[x])
                ++end;
            appendRectangle(windowCells, at.x + scale * static_cast<float>(x), top,
                            at.x + scale * static_cast<float>(end), top + scale, cellColour(row[x], palette));
            x = end;
        }
    }
    // The picture is opaque: nothing to blend with what lies under it, which saves the renderer a read per pixel.
    window.draw(windowCells, sf::RenderStates(sf::BlendNone));
}

void MainWindow::drawScreen(const std::uint8_t* pixels, unsigned width, unsigned height)
{
    const float w = screenWidget->size.x;
    const float h = screenWidget->size.y;
    if (!(w > 0.0f && h > 0.0f) || width == 0 || height == 0) // minimised: nothing to show
        return;

    screenView.reset(sf::FloatRect(0, 0, static_cast<float>(width), static_cast<float>(height)));
    const sf::Vector2f textureSize(screenTexture.getSize());
    screenView.setViewport(sf::FloatRect(0, 0, static_cast<float>(width) / textureSize.x,
                                         static_cast<float>(height) / textureSize.y));
    screenTexture.setView(screenView);
    // A whole number of window pixels per cell: scaling by a fraction would make some rows
    // and columns of cells a pixel thicker than others. The texture is not smoothed.
    const float scale = std::max(1.0f, std::floor(std::min(w / static_cast<float>(width), h / static_cast<float>(height))));
    sf::Sprite& sprite = screenWidget->sprite;
    sprite.setTextureRect(sf::IntRect(0, 0, static_cast<int>(width), static_cast<int>(height)));
    sprite.setScale(scale, scale);
    sprite.setPosition(std::floor(screenWidget->position.x + (w - scale * static_cast<float>(width)) / 2),
                       std::floor(screenWidget->position.y + (h - scale * static_cast<float>(height)) / 2));
    screenTexture.clear(sf::Color::Black);

    // One batch: the backdrop, then one rectangle per run of equal lit cells in a row,
    // which covers exactly the pixels the single cells would.
    screenCells.clear();
    screenCells.setPrimitiveType(sf::Triangles);
    const Palette palette = session.palette();
    appendRectangle(screenCells, 0, 0, static_cast<float>(width), static_cast<float>(height), cellColour(0, palette));
    for (unsigned y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * width;
        for (unsigned x = 0; x < width;) {
            const std::uint8_t value = row[x];
            unsigned end = x + 1;
            while (end < width && row[end] == value)
                ++end;
            if (value != 0)
                appendRectangle(screenCells, static_cast<float>(x), static_cast<float>(y), static_cast<float>(end),
                                static_cast<float>(y + 1), cellColour(value, palette));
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
    clearMessage(); // the user has moved on: an old message would read as news
    session.pause();
}

void MainWindow::play()
{
    clearMessage();
    session.play();
}

void MainWindow::step()
{
    clearMessage(); // a machine error on this step says so again
    if (session.machine().status == Chip8::Running)
        session.pause(); // else it would run on from the step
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
        if (printMachineErrors)
            std::cerr << text << std::endl;
        break;
    case Session::MessageKind::Notice:
    case Session::MessageKind::DebugStop:
        break;
    }
    showMessage(text);
}

void MainWindow::showMessage(const std::string& message)
{
    toolbarPanel->showMessage(message);
}

void MainWindow::clearMessage()
{
    toolbarPanel->clearMessage();
}

void MainWindow::drawAround(const sf::Texture& picture, sf::Vector2f hole, sf::Vector2f holeSize)
{
    // Filling pixels is what costs with a software renderer: the screen widget covers its
    // own area every pass, so only the four bands around it are copied.
    const sf::Vector2i size(picture.getSize());
    const int left = std::clamp(static_cast<int>(hole.x), 0, size.x);
    const int top = std::clamp(static_cast<int>(hole.y), 0, size.y);
    const int right = std::clamp(static_cast<int>(std::ceil(hole.x + holeSize.x)), left, size.x);
    const int bottom = std::clamp(static_cast<int>(std::ceil(hole.y + holeSize.y)), top, size.y);
    const sf::IntRect bands[] = {{0, 0, size.x, top},
                                 {0, bottom, size.x, size.y - bottom},
                                 {0, top, left, bottom - top},
                                 {right, top, size.x - right, bottom - top}};
    for (const sf::IntRect& band : bands) {
        if (band.width <= 0 || band.height <= 0)
            continue;
        sf::Sprite part(picture, band);
        part.setPosition(static_cast<float>(band.left), static_cast<float>(band.top));
        window.draw(part, sf::RenderStates(sf::BlendNone)); // opaque: the picture was cleared to black
    }
}

void MainWindow::drawSoundIndicator()
{
    // A small lamp by the picture's bottom-right corner, outside the picture (below it, or
    // beside it when the picture fills the height): lit while the tone sounds, muted or not.
    const sf::FloatRect picture = pictureBounds();
    const float right = picture.left + picture.width;
    const float bottom = picture.top + picture.height;
    const bool roomBelow = screenWidget->position.y + screenWidget->size.y - bottom >= 14;
    sf::RectangleShape lamp({8, 8});
    lamp.setPosition(roomBelow ? sf::Vector2f(right - 8, bottom + 4) : sf::Vector2f(right + 2, bottom - 8));
    lamp.setFillColor(shownTone ? sf::Color(250, 210, 40) : sf::Color(50, 50, 50));
    window.draw(lamp);
}
