#include "tests/mainwindow/WiredWindow.h"

#include "mainwindow/RegistersPanel.h"
#include "session/Registers.h"
#include "ui/TextField.h"

#include <SFML/Graphics/RenderTexture.hpp>

#include <string>

namespace {

using WindowLayout = WiredWindow;

// The top-left corner of a control of any kind the window uses.
sf::Vector2f positionOf(const UI::Entity& widget)
{
    if (auto button = dynamic_cast<const UI::Button*>(&widget))
        return button->position;
    if (auto list = dynamic_cast<const UI::ListView*>(&widget))
        return list->position;
    if (auto field = dynamic_cast<const UI::TextField*>(&widget))
        return field->position;
    if (auto picture = dynamic_cast<const UI::TextureRenderWidget*>(&widget))
        return picture->position;
    ADD_FAILURE() << "a widget of a kind the test does not know";
    return {};
}

// Names every visible control below `widget` (a button, field, list or picture, and each
// line of a label's text) that is not wholly inside `window`. Containers are only walked:
// a box may reach past the window where nothing is drawn.
void collectOutside(const UI::Entity& widget, const std::string& path, sf::Vector2u window,
                    std::vector<std::string>& outside)
{
    if (!widget.visible)
        return;
    const auto check = [&](sf::FloatRect bounds, const std::string& what) {
        const float slack = 0.5f; // layout arithmetic in floats
        if (bounds.left < -slack || bounds.top < -slack ||
            bounds.left + bounds.width > static_cast<float>(window.x) + slack ||
            bounds.top + bounds.height > static_cast<float>(window.y) + slack)
            outside.push_back(what + " at " + std::to_string(bounds.left) + "," + std::to_string(bounds.top) +
                              " size " + std::to_string(bounds.width) + "x" + std::to_string(bounds.height));
    };
    if (auto panel = dynamic_cast<const UI::Panel*>(&widget)) {
        for (std::size_t index = 0; index < panel->children.size(); ++index)
            collectOutside(*panel->children[index], path + "/" + std::to_string(index), window, outside);
    } else if (auto tabs = dynamic_cast<const UI::TabbedInterface*>(&widget)) {
        collectOutside(*tabs->root, path + "/tabs", window, outside);
    } else if (auto label = dynamic_cast<const UI::Label*>(&widget)) {
        for (const sf::Text& line : label->lines)
            check(line.getGlobalBounds(), path + " \"" + line.getString().toAnsiString() + "\"");
    } else {
        check({positionOf(widget), widget.size}, path);
    }
}

// Lays the window out at `size` with each tab shown in turn; what lies outside, per tab.
std::vector<std::string> outsideOnEveryTab(MainWindow& window, sf::Vector2u size)
{
    const MainWindowTestAccess parts(window);
    std::vector<std::string> outside;
    for (int tab = 0; tab < static_cast<int>(parts.tabs->tabs.size()); ++tab) {
        parts.tabs->selectTab(tab);
        window.onResize(size.x, size.y);
        collectOutside(*parts.root, "tab " + std::to_string(tab) + ": root", sf::Vector2u(parts.guiView.getSize()),
                       outside);
    }
    return outside;
}

TEST_F(WindowLayout, MinimumFitsTheToolBarControlsAndTheTallestPage)
{
    const sf::Vector2u minimum = window->minimumSize();
    // Five slots and the run-control buttons side by side, the message under them.
    EXPECT_GE(minimum.x, 5 * 106u + 400u);
    EXPECT_LT(minimum.x, 1100u);
    // The screen's picture beside the side panel, and the "Machine" page's switches.
    EXPECT_GE(minimum.y, 100u + 46u + 500u);
    EXPECT_LE(minimum.y, 720u);
}

TEST_F(WindowLayout, EveryControlStaysInsideTheWindowAtEverySizeAboveTheMinimum)
{
    window->showMessage("A message long enough to need more than one line wherever it is shown on the tool bar, "
                        "beside the slots or under them");
    const sf::Vector2u minimum = window->minimumSize();
    struct Case {
        sf::Vector2u size;
        bool messageBesideSlots;
    };
    // Narrow first and wide again: the message line moves both ways.
    for (const Case& testCase : std::vector<Case>{{minimum, false},
                                                  {{1000, 700}, false},
                                                  {{1280, 720}, true},
                                                  {{minimum.x + 20, minimum.y}, false},
                                                  {{1920, 1080}, true},
                                                  {{1200, 760}, false}}) {
        SCOPED_TRACE(testing::Message() << testCase.size.x << " x " << testCase.size.y);
        const std::vector<std::string> outside = outsideOnEveryTab(*window, testCase.size);
        EXPECT_TRUE(outside.empty()) << testing::PrintToString(outside);
        EXPECT_EQ(parts->guiView.getSize(), sf::Vector2f(testCase.size));
        EXPECT_EQ(parts->toolbar->children.back() == parts->messageLabel, testCase.messageBesideSlots);
        EXPECT_EQ(parts->messageRow->visible, !testCase.messageBesideSlots);
        // The message keeps its text and a width to show it.
        EXPECT_GT(parts->messageLabel->size.x, 200);
        EXPECT_FALSE(parts->messageLabel->lines.empty());
    }
}

TEST_F(WindowLayout, SmallerSizesAreRaisedToTheMinimumWindowIncluded)
{
    const sf::Vector2u minimum = window->minimumSize();
    for (const sf::Vector2u asked : {sf::Vector2u(900, 720), sf::Vector2u(1280, 400), sf::Vector2u(300, 200)}) {
        SCOPED_TRACE(testing::Message() << asked.x << " x " << asked.y);
        const std::vector<std::string> outside = outsideOnEveryTab(*window, asked);
        EXPECT_TRUE(outside.empty()) << testing::PrintToString(outside);
        const sf::Vector2u expected(std::max(asked.x, minimum.x), std::max(asked.y, minimum.y));
        EXPECT_EQ(parts->window.getSize(), expected);
        EXPECT_EQ(parts->guiView.getSize(), sf::Vector2f(expected));
    }
}

TEST_F(WindowLayout, EveryRegisterFieldHoldsItsLongestTextBesideItsName)
{
    // Any value fits in four hex digits; one more can be typed, to be refused.
    const std::string longest(parts->registersPanel->fields[0]->maxLength, 'F');
    sf::Event lostFocus;
    lostFocus.type = sf::Event::LostFocus;
    sf::RenderTexture target; // drawing places the texts
    ASSERT_TRUE(target.create(1280, 720));
    for (const sf::Vector2u size : {window->minimumSize(), sf::Vector2u(1280, 720)}) {
        parts->tabs->selectTab(MainWindow::vmTab);
        window->onResize(size.x, size.y);
        int shown = 0;
        // Each row of registers: a name, its value, the next name, ...
        for (const auto& child : parts->registersPanel->root->children) {
            const auto row = std::dynamic_pointer_cast<UI::Panel>(child);
            if (!row)
                continue;
            for (std::size_t index = 0; index + 1 < row->children.size(); index += 2) {
                const auto& name = dynamic_cast<const UI::Label&>(*row->children[index]);
                auto& field = dynamic_cast<UI::TextField&>(*row->children[index + 1]);
                SCOPED_TRACE(testing::Message() << size.x << " x " << size.y << ", " << name.text);
                ++shown;
                ASSERT_EQ(name.lines.size(), 1u);
                EXPECT_EQ(name.lines[0].getString().toAnsiString(), name.text);
                const sf::FloatRect nameText = name.lines[0].getGlobalBounds();
                EXPECT_LE(nameText.left + nameText.width, field.position.x);

                field.focused = true; // typing: the caret follows the text
                field.text = longest;
                field.caption.setString(longest);
                field.draw(target);
                const float caretEnd = field.caption.findCharacterPos(longest.size()).x + 2;
                EXPECT_GE(field.caption.getGlobalBounds().left, field.position.x + 1);
                EXPECT_LE(caretEnd, field.position.x + field.size.x - 1) << "the box is " << field.size.x << " wide";
                field.handleEvent(lostFocus);

                if (index + 2 < row->children.size()) {
                    const auto& next = dynamic_cast<const UI::Label&>(*row->children[index + 2]);
                    ASSERT_FALSE(next.lines.empty());
                    EXPECT_LE(field.position.x + field.size.x, next.lines[0].getGlobalBounds().left);
                }
            }
        }
        EXPECT_EQ(shown, Registers::count);
    }
}

} // namespace
