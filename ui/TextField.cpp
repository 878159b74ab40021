/*
 * Edits one line of text at its end and keeps the last accepted value beside it for rolling back.
 * A left click gives focus, printable characters and Backspace then change the working text, and
 * Enter offers it to the commit callback. Escape, a press elsewhere or the window losing focus
 * restores the accepted value. The caption mirrors the working text and must be updated with it,
 * because draw measures the one while counting characters in the other.
 */
#include "ui/TextField.h"

#include "ui/ApplicationFont.h"

#include <SFML/Graphics/RectangleShape.hpp>

namespace UI
{
namespace
{
constexpr float padding = 4.f;
}

TextField::TextField(const std::string& initial, unsigned widthInCharacters) : text(initial), accepted(initial)
{
    // The font has to be loaded before a field is made, since the minimum width is measured here
    // from a row of zeros in that font.
    if (applicationFont)
        caption.setFont(*applicationFont);
    caption.setCharacterSize(12);
    caption.setString(std::string(widthInCharacters, '0'));
    const sf::FloatRect bounds = caption.getLocalBounds();
    minimumSize = sf::Vector2f(bounds.width + 2 * padding + 2.f, 12.f * 1.72f + 2 * padding);
    caption.setString(text);
}

void TextField::setText(const std::string& value)
{
    // An update from the program must not overwrite what is being typed; it is dropped, not kept
    // for later.
    if (focused)
        return;
    text = accepted = value;
    caption.setString(text);
}

void TextField::setBounds(const sf::Vector2f& position_, const sf::Vector2f& size_)
{
    position = position_;
    size = size_;
}

void TextField::draw(sf::RenderTarget& target)
{
    // The outline grows outwards by 1 pixel, so the box is inset by that much on each side to stay
    // within the bounds.
    sf::RectangleShape box(sf::Vector2f(size.x - 2.f, size.y - 2.f));
    box.setPosition(position.x + 1.f, position.y + 1.f);
    box.setFillColor(backgroundColor);
    box.setOutlineThickness(1.f);
    box.setOutlineColor(refused ? refusedColor : focused ? focusColor : borderColor);
    target.draw(box);

    caption.setFillColor(refused ? refusedColor : textColor);
    const float textTop = position.y + (size.y - 12.f * 1.72f) * 0.5f;
    caption.setPosition(position.x + padding, textTop);
    // A text wider than the box shows what fits: its end while edited, where the caret is,
    // else its start.
    const float room = size.x - 2 * padding - 3.f;
    const auto width = [this](std::size_t from, std::size_t to) {
        return caption.findCharacterPos(to).x - caption.findCharacterPos(from).x;
    };
    std::size_t first = 0, last = text.size();
    // With 10 characters of 7 pixels and room for 50, three are dropped: the first three while
    // focused, otherwise the last three.
    while (last > first && width(first, last) > room) {
        if (focused)
            ++first;
        else
            --last;
    }
    sf::Text cut;
    const sf::Text* shown = &caption;
    if (first != 0 || last != text.size()) {
        cut = caption;
        cut.setString(text.substr(first, last - first));
        shown = &cut;
    }
    target.draw(*shown);
    if (focused) {
        // The caret sits after the last character: editing happens only at the end.
        const sf::Vector2f end = shown->findCharacterPos(shown->getString().getSize());
        sf::RectangleShape caret(sf::Vector2f(1.f, 14.f));
        caret.setPosition(end.x + 1.f, textTop + 2.f);
        caret.setFillColor(focusColor);
        target.draw(caret);
    }
}

void TextField::takeText()
{
    if (replacing) {
        text.clear();
        caption.setString(text);
    }
    replacing = false;
}

void TextField::cancel()
{
    replacing = false;
    focused = false;
    refused = false;
    text = accepted;
    caption.setString(text);
}

bool TextField::contains(int x, int y) const
{
    const float px = static_cast<float>(x);
    const float py = static_cast<float>(y);
    return position.x <= px && px < position.x + size.x && position.y <= py && py < position.y + size.y;
}

bool TextField::handleEvent(const sf::Event& event)
{
    switch (event.type) {
    case sf::Event::MouseButtonPressed:
        if (contains(event.mouseButton.x, event.mouseButton.y)) {
            // Must be worked out before focus changes: only the click that gives focus arms
            // replacement, and a second click disarms it so typing appends.
            replacing = replaceOnClick && !focused && event.mouseButton.button == sf::Mouse::Left;
            focused = event.mouseButton.button == sf::Mouse::Left || focused;
            return true;
        }
        // A click elsewhere abandons the edit but belongs to whatever was clicked.
        if (focused)
            cancel();
        return false;
    case sf::Event::LostFocus:
        if (focused)
            cancel();
        return false;
    case sf::Event::TextEntered: {
        if (!focused)
            return false;
        const sf::Uint32 code = event.text.unicode;
        const bool printable = code >= 0x20 && code < 0x7F;
        const bool taken = printable && (!accepts || accepts(static_cast<char>(code)));
        // Clearing comes before the length test, so a full field can still be replaced by typing.
        if (taken)
            takeText();
        if (taken && text.size() < maxLength) {
            text += static_cast<char>(code);
            refused = false;
            caption.setString(text);
        }
        return true;
    }
    case sf::Event::KeyPressed:
        if (!focused)
            return false;
        // With replacement armed, Backspace empties the whole field, and the check below then
        // finds nothing to remove.
        if (event.key.code == sf::Keyboard::BackSpace)
            takeText();
        if (event.key.code == sf::Keyboard::BackSpace && !text.empty()) {
            text.pop_back();
            refused = false;
            caption.setString(text);
        } else if (event.key.code == sf::Keyboard::Escape) {
            cancel();
        } else if (event.key.code == sf::Keyboard::Enter) {
            replacing = false;
            // The callback runs while the field still has focus, so a setText call on this field
            // made inside it has no effect. A refusal keeps the edit open for correction.
            if (commit && !commit(text)) {
                refused = true;
            } else {
                accepted = text;
                focused = false;
                refused = false;
            }
        }
        return true;
    case sf::Event::KeyReleased:
        return focused;
    default:
        return false;
    }
}
}  // namespace UI
