#include "tests/e2e/DesktopTest.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A source that lights the top-left pixel once and then counts in a loop called `name`. Rows of
// its listing at pc's start: ": main", 0x200 "i := dot" (pc's), 0x202 the sprite, ": NAME",
// 0x204 "v1 += 1", 0x206 "jump NAME".
std::string counter(const std::string& name)
{
    return ": main\n  i := dot\n  sprite v0 v0 1\n: " + name + "\n  v1 += 1\n  jump " + name +
           "\n: dot\n  0x80\n";
}

// The pixels of the listing's rows from the one above pc's to four below it, each from where
// pc's red fill starts to x = 1240; empty when pc's row is not on show. Rows are as high as
// pc's red fill, measured at its left edge, where no text reaches (a source's rows may run
// to the panel's edge).
std::vector<std::string> rowsAroundPc(const sf::Image& shot)
{
    if (shot.getSize().x < 1280)
        return {};
    const unsigned height = shot.getSize().y;
    const auto red = [&](unsigned x, unsigned y) {
        const sf::Color c = shot.getPixel(x, y);
        return c.r > 190 && c.g < 120 && c.b < 120; // red at alpha 200 over grey
    };
    unsigned top = 130;
    while (top < height && !red(1150, top))
        ++top;
    if (top + 1 >= height)
        return {};
    unsigned left = 1150;
    while (red(left - 1, top + 1))
        --left;
    unsigned bottom = top + 1;
    while (bottom < height && red(left, bottom))
        ++bottom;
    const unsigned rowHeight = bottom - top;
    if (rowHeight < 5 || top < rowHeight || top + 6 * rowHeight > height)
        return {};
    // Where each row starts: the one above pc's, pc's, then four below it.
    const unsigned plain = 1240;
    std::vector<unsigned> starts;
    for (unsigned k = 0; k < 7; ++k)
        starts.push_back(top - rowHeight + k * rowHeight);
    std::vector<std::string> rows;
    for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
        std::string row;
        for (unsigned y = starts[k]; y < starts[k + 1]; ++y)
            for (unsigned x = left; x < plain; ++x) {
                const sf::Color c = shot.getPixel(x, y);
                row += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
            }
        rows.push_back(row);
    }
    return rows;
}

class SourceListing : public DesktopTest {
protected:
    // Starts `program`, stops it (pc at 0x200, the screen clear) and shows the Debug tab; the
    // rows around pc once two screenshots agree on them, empty when they never do.
    std::vector<std::string> listingAtStart(const std::string& program)
    {
        app.reset();
        start({program});
        waitForPicture([](const MachinePicture& shown) { return shown.litCount() == 1; });
        std::vector<std::string> rows;
        // On a loaded machine a click can come before the window takes it: clicked again then.
        for (int attempt = 0; attempt < 3 && rows.empty(); ++attempt) {
            app->click(stopButton[0], stopButton[1]);
            if (!waitUntil(3, [&] { return MachinePicture(app->screenshot()).litCount() == 0; }))
                continue;
            app->click(debugTab[0], debugTab[1]);
            waitUntil(3, [&] {
                const std::vector<std::string> last = rows;
                rows = rowsAroundPc(app->screenshot());
                return !rows.empty() && rows == last;
            });
        }
        return rows;
    }
};

// The Debug tab of a program from its source: a label row above each labelled address and a
// jump's target named by its label. Two sources with the same bytes and the same file name
// whose loops have other names (no letter reaching below its row) differ exactly on those rows.
TEST_F(SourceListing, TheDebugTabShowsLabelRowsAndNamedJumpTargets)
{
    std::filesystem::create_directory(folder.path / "tick");
    std::filesystem::create_directory(folder.path / "halt");
    const std::filesystem::path tick = folder.path / "tick" / "game.8o", halt = folder.path / "halt" / "game.8o";
    std::ofstream(tick) << counter("tick");
    std::ofstream(halt) << counter("halt");
    const std::vector<std::string> tickRows = listingAtStart(tick.string());
    ASSERT_EQ(tickRows.size(), 6u) << "pc's row is not on show";
    const std::vector<std::string> haltRows = listingAtStart(halt.string());
    ASSERT_EQ(haltRows.size(), 6u) << "pc's row is not on show";

    const struct {
        const char* row;
        bool named; // differs between the two sources
    } rows[] = {
        {": main", false}, {"0x200 i := dot", false}, {"0x202 sprite", false},
        {": tick / : halt", true}, {"0x204 v1 += 1", false}, {"0x206 jump tick / jump halt", true},
    };
    for (std::size_t k = 0; k < tickRows.size(); ++k) {
        SCOPED_TRACE(rows[k].row);
        EXPECT_EQ(tickRows[k] != haltRows[k], rows[k].named);
    }
}

} // namespace
