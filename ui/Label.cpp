#include "ui/Label.h"

#include <algorithm>

#include "ui/ApplicationFont.h"
#include "ui/TextFit.h"
#include "ui/TextWrap.h"

#include <SFML/Graphics/RectangleShape.hpp>

#include <cstring>
#include <utility>

namespace UI
{
namespace
{
// The minimum fits the first line of the text at the character size, one line high.
sf::Vector2f minimumFor(const std::string& text, std::uint32_t characterSize)
{
    const std::size_t feed = text.find('\n');
    const auto firstLine = static_cast<std::uint32_t>(feed == std::string::npos ? text.size() : feed);
    return sf::Vector2f(static_cast<float>(firstLine * characterSize),
                        static_cast<float>(characterSize * 1.72));
}
}  // namespace

Label::Label(const char* text_) : text(text_ ? text_ : "")
{
    minimumSize = minimumFor(text, characterSize);
}

Label::Label(std::function<std::string()> textSource_) : textSource(std::move(textSource_))
{
    minimumSize = minimumFor(text, characterSize);
}

void Label::rebuildLines()
{
    if (text.empty())
        return;
    const float inset = static_cast<float>(borderWidth);
    const sf::Vector2f origin(position.x + inset, position.y + inset);
    const float lineSpacing = applicationFont ? applicationFont->getLineSpacing(characterSize) : 0.f;

    const WrapLimits limits = wrapLimits(size, characterSize);
    const std::string shown = shortenLongWords ? UI::shortenLongWords(text, limits.charactersPerLine) : text;
    std::vector<std::string> wrapped;
    if (honourLineBreaks) {
        // The wrapping itself keeps a break inside a line, where sf::Text would start a line that
        // the next one is then drawn over: each paragraph is wrapped on its own instead.
        for (std::size_t start = 0; start <= shown.size();) {
            const std::size_t end = std::min(shown.find('\n', start), shown.size());
            const std::vector<std::string> paragraph = wrapText(shown.substr(start, end - start), limits);
            if (paragraph.empty())
                wrapped.emplace_back();
            wrapped.insert(wrapped.end(), paragraph.begin(), paragraph.end());
            start = end + 1;
        }
        if (wrapped.size() > limits.maximumLines)
            wrapped.resize(limits.maximumLines);
    } else {
        wrapped = wrapText(shown, limits);
    }
    // Texts are rewrapped every frame; an sf::Text rebuilds its glyphs only when its string,
    // font or size changes, so the existing lines are updated in place rather than made anew.
    lines.resize(wrapped.size());
    for (std::size_t k = 0; k < wrapped.size(); ++k)
    {
        sf::Text& line = lines[k];
        if (applicationFont)
            line.setFont(*applicationFont);
        line.setCharacterSize(characterSize);
        line.setString(sf::String(wrapped[k]));
        line.setPosition(origin.x, origin.y + static_cast<float>(static_cast<long long>(k * lineSpacing)));
    }
}

void Label::setBounds(const sf::Vector2f& position_, const sf::Vector2f& size_)
{
    position = position_;
    size = size_;
    rebuildLines();
    // The new text is wrapped by the next draw.
    if (textSource)
        text = textSource();
}

void Label::draw(sf::RenderTarget& target)
{
    if (drawBackground == 1)
    {
        sf::RectangleShape box(size);
        box.setPosition(position);
        box.setFillColor(backgroundColor);
        box.setOutlineColor(borderColor);
        box.setOutlineThickness(static_cast<float>(borderWidth));
        target.draw(box, sf::RenderStates::Default);
    }
    if (textSource)
    {
        text = textSource();
        rebuildLines();
    }
    for (const sf::Text& line : lines)
        target.draw(line, sf::RenderStates::Default);
}

bool Label::handleEvent(const sf::Event&)
{
    return false;
}
}  // namespace UI
