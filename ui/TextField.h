#pragma once

#include "ui/Entity.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Text.hpp>

#include <cstddef>
#include <functional>
#include <string>

namespace UI
{
// One line of editable text in a framed box. A left click inside gives it the keyboard;
// typing edits it; Enter offers the text to `commit`; Escape, a click elsewhere or the
// window losing focus put the last accepted text back. While it has the keyboard it takes
// every key event, so shortcuts and keypad keys do not fire while the user types.
class TextField final : public Entity
{
public:
    sf::Vector2f position;                              // top-left corner
    std::string text;                                   // the text shown, being edited while focused
    std::string accepted;                               // the text last accepted (or set from outside)
    std::size_t maxLength = 16;                         // characters that can be typed at most
    bool focused = false;                               // the field has the keyboard
    bool refused = false;                               // `commit` refused the text; cleared by the next edit
    bool replaceOnClick = false;                        // the first key typed after the click that focused it replaces the text
    std::function<bool(char)> accepts;                  // typed characters taken; printable ASCII when unset
    std::function<bool(const std::string&)> commit;     // offered the text on Enter; true accepts it
    sf::Text caption;                                   // draws `text`, application font, size 12
    sf::Color textColor = sf::Color::White;             // colour of the text unless refused
    sf::Color backgroundColor{20, 30, 20, 255};         // fill of the box
    sf::Color borderColor{90, 110, 90, 255};            // outline when not focused
    sf::Color focusColor{170, 230, 170, 255};           // outline while focused
    sf::Color refusedColor{230, 80, 60, 255};           // outline and text after a refused Enter

    // A field showing `initial`, wide enough for `widthInCharacters` characters.
    TextField(const std::string& initial, unsigned widthInCharacters);

    // Shows and accepts `value` unless the user is editing; the edit wins over updates from outside.
    void setText(const std::string& value);

    void setBounds(const sf::Vector2f& position, const sf::Vector2f& size) override;
    void draw(sf::RenderTarget& target) override;
    bool handleEvent(const sf::Event& event) override;

private:
    void cancel();
    // Ends a fresh focus of replaceOnClick: the text is the user's from here on.
    void takeText();

    bool replacing = false; // focused by a click, nothing typed yet
    bool contains(int x, int y) const;
};
}  // namespace UI
