#include "Support.h"

#include "ui/HorizontalBoxLayout.h"
#include "ui/Panel.h"

#include <cstring>
#include <functional>

namespace
{
// Whether or not the panel draws its background rectangle, the pixels must be those
// the rectangle and the children give when drawn one by one.
TEST(PanelBackground, DrawsExactlyThePixelsOfItsRectangleAndChildren)
{
    struct Case
    {
        const char* what;
        sf::Color fill;
        float outline;
    };
    const Case cases[] = {
        {"clear", sf::Color::Transparent, 0},
        {"clear red", sf::Color(200, 0, 0, 0), 0},
        {"clear with an outline", sf::Color::Transparent, 3},
        {"translucent", sf::Color(80, 80, 80, 200), 0},
        {"opaque", sf::Color(100, 100, 100, 255), 0},
    };
    // One target for every picture: many made in a row have made the display refuse
    // connections now and then.
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(80, 60));
    const auto picture = [&target](const std::function<void()>& draw) {
        target.clear(sf::Color(30, 60, 90, 255));
        draw();
        target.display();
        return target.getTexture().copyToImage();
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        UI::HorizontalBoxLayout layout, innerLayout;
        UI::Panel panel(&layout);
        panel.background.setPosition(10, 10);
        panel.background.setSize({60, 40});
        panel.background.setFillColor(c.fill);
        panel.background.setOutlineThickness(c.outline);
        panel.background.setOutlineColor(sf::Color::Red);
        auto inner = std::make_shared<UI::Panel>(&innerLayout);
        inner->background.setPosition(20, 20);
        inner->background.setSize({10, 10});
        inner->background.setFillColor(sf::Color::Blue);
        panel.add(inner);

        const sf::Image wanted = picture([&] {
            target.draw(panel.background);
            target.draw(inner->background);
        });
        const sf::Image drawn = picture([&] { panel.draw(target); });
        EXPECT_EQ(std::memcmp(drawn.getPixelsPtr(), wanted.getPixelsPtr(), 80 * 60 * 4), 0);
        EXPECT_EQ(drawn.getPixel(25, 25), sf::Color::Blue);  // the child still shows
    }
}
}  // namespace
