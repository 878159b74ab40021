#pragma once

#include "ui/Entity.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Text.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace UI
{
// Word-wrapped text, static or pulled from a text source every frame, optionally in a framed box.
class Label final : public Entity
{
public:
    sf::Vector2f position;                     // top-left corner
    std::function<std::string()> textSource;   // when set, supplies the text on every draw
    std::string text;                          // the text shown
    std::vector<sf::Text> lines;               // one drawable per wrapped line
    std::uint32_t characterSize = 12;          // character size of the lines, in pixels
    std::int32_t drawBackground = 0;           // 1 = draw the framed box behind the text
    std::int32_t borderWidth = 1;              // outline thickness of the box and inset of the text
    sf::Color borderColor = sf::Color::Black;  // outline colour of the box
    sf::Color backgroundColor{0, 0, 0, 90};    // fill colour of the box
    bool shortenLongWords = false;             // a word longer than a line loses its middle instead of being cut
    bool honourLineBreaks = false;             // each '\n' starts a new line; the lines between are wrapped one by one

    // A static text; the minimum size comes from its first line.
    explicit Label(const char* text);

    // A text supplied anew on every draw.
    explicit Label(std::function<std::string()> textSource);

    // Re-wrap text into lines for the current position, size and character size.
    // An empty text leaves the previous lines in place.
    void rebuildLines();

    void setBounds(const sf::Vector2f& position, const sf::Vector2f& size) override;
    void draw(sf::RenderTarget& target) override;

    // Labels take no input: always false.
    bool handleEvent(const sf::Event& event) override;
};
}  // namespace UI
