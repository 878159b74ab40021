// Draws the tool-bar icons (MilkyLoad.png, MilkyStop.png, MilkyPause.png,
// MilkyPlay.png, MilkyStepForward.png) into the folder given as first argument, and the
// application's icon for the desktop (chip8vm-SIZE.png in three sizes) into the second.
// The PNGs are committed in resources/ and desktop/; run this only to change them.

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Shapes are drawn on a 48 x 48 grid and scaled to each picture's size.
const unsigned iconSize = 48;

struct Point {
    float x;
    float y;
};

// Signed distance in pixels: negative inside the shape.
using Shape = std::function<float(Point)>;

Shape roundedBox(Point centre, Point halfSize, float radius)
{
    return [=](Point p) {
        const float dx = std::abs(p.x - centre.x) - halfSize.x + radius;
        const float dy = std::abs(p.y - centre.y) - halfSize.y + radius;
        const float outside = std::hypot(std::max(dx, 0.f), std::max(dy, 0.f));
        return outside + std::min(std::max(dx, dy), 0.f) - radius;
    };
}

// A convex polygon, corners clockwise on screen, with its edges pushed out by `radius`.
Shape roundedPolygon(std::vector<Point> corners, float radius)
{
    return [=](Point p) {
        float distance = -1e9f;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const Point a = corners[i];
            const Point b = corners[(i + 1) % corners.size()];
            const float length = std::hypot(b.x - a.x, b.y - a.y);
            // Outward normal of a clockwise edge (y grows downwards).
            distance = std::max(distance, ((p.x - a.x) * (b.y - a.y) - (p.y - a.y) * (b.x - a.x)) / length);
        }
        return distance - radius;
    };
}

Shape both(Shape first, Shape second)
{
    return [=](Point p) { return std::min(first(p), second(p)); };
}

// A fill running from `top` to `bottom`, with a darker rim for contrast on
// both light and dark tool bars.
struct Paint {
    sf::Color top;
    sf::Color bottom;
    sf::Color rim;
};

sf::Color mix(sf::Color a, sf::Color b, float t)
{
    auto channel = [t](sf::Uint8 from, sf::Uint8 to) {
        return static_cast<sf::Uint8>(std::lround(from + (to - from) * t));
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
}

// Draws `shape` over `image`, anti-aliased by sampling each pixel 4 x 4 times.
void paint(sf::Image& image, const Shape& shape, const Paint& colours)
{
    const unsigned size = image.getSize().x;
    const float scale = float(iconSize) / size;
    const float rimWidth = 1.6f;
    for (unsigned y = 0; y < size; ++y) {
        for (unsigned x = 0; x < size; ++x) {
            float coverage = 0.f;
            float rim = 0.f;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    const float d = shape({(x + (sx + 0.5f) / 4.f) * scale, (y + (sy + 0.5f) / 4.f) * scale});
                    if (d < 0.f) {
                        coverage += 1.f / 16.f;
                        if (d > -rimWidth)
                            rim += 1.f / 16.f;
                    }
                }
            }
            if (coverage == 0.f)
                continue;
            const sf::Color fill = mix(colours.top, colours.bottom, y / float(size - 1));
            sf::Color colour = mix(fill, colours.rim, rim / coverage);
            const sf::Color below = image.getPixel(x, y);
            colour.a = static_cast<sf::Uint8>(std::lround(255 * coverage));
            // Source-over blending onto what is already drawn.
            const float a = colour.a / 255.f;
            const float belowA = below.a / 255.f * (1 - a);
            const float outA = a + belowA;
            auto blend = [&](sf::Uint8 s, sf::Uint8 d) {
                return static_cast<sf::Uint8>(std::lround((s * a + d * belowA) / outA));
            };
            image.setPixel(x, y, {blend(colour.r, below.r), blend(colour.g, below.g), blend(colour.b, below.b),
                                  static_cast<sf::Uint8>(std::lround(outA * 255))});
        }
    }
}

bool save(const std::string& folder, const std::string& name, const std::vector<std::pair<Shape, Paint>>& layers,
          unsigned size = iconSize)
{
    sf::Image image;
    image.create(size, size, sf::Color::Transparent);
    for (const auto& layer : layers)
        paint(image, layer.first, layer.second);
    const std::string path = folder + "/" + name;
    if (!image.saveToFile(path)) {
        std::fprintf(stderr, "Cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// The application's icon: a dark screen showing "C8" in lit cells of a 3 x 5 font.
std::vector<std::pair<Shape, Paint>> applicationIcon()
{
    const Paint screen{{62, 70, 66}, {28, 32, 30}, {10, 12, 11}};
    const Paint lit{{150, 255, 150}, {40, 210, 80}, {20, 120, 40}};
    const char* const rows[] = {"### ###", "#   # #", "#   ###", "#   # #", "### ###"};
    const float cell = 4.f;
    const Point origin{24 - 3.5f * cell, 24 - 2.5f * cell};
    Shape cells = [](Point) { return 1e9f; };
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 7; ++column)
            if (rows[row][column] == '#')
                cells = both(cells, roundedBox({origin.x + (column + 0.5f) * cell, origin.y + (row + 0.5f) * cell},
                                               {cell / 2 - 0.3f, cell / 2 - 0.3f}, 0.6f));
    return {{roundedBox({24, 24}, {22, 22}, 6), screen}, {cells, lit}};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <tool-bar icon folder> <application icon folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const std::string desktopFolder = argv[2];

    const Paint amberBack{{236, 176, 62}, {204, 134, 36}, {132, 84, 20}};
    const Paint amberFront{{255, 214, 102}, {240, 170, 50}, {150, 96, 22}};
    const Paint red{{246, 104, 96}, {204, 48, 48}, {120, 24, 24}};
    const Paint blue{{120, 190, 255}, {52, 124, 220}, {24, 64, 130}};
    const Paint green{{124, 226, 120}, {48, 170, 72}, {22, 96, 38}};
    const Paint teal{{110, 226, 214}, {32, 160, 164}, {16, 90, 96}};

    // An open folder: the back with its tab, and the front flap tilted open.
    const Shape folderBack = both(roundedBox({20, 13}, {10, 4}, 2), roundedBox({24, 25}, {19, 14}, 2.5f));
    const Shape folderFront = roundedPolygon({{11, 20}, {45, 20}, {40, 39}, {4, 39}}, 1.5f);
    const Shape square = roundedBox({24, 24}, {15, 15}, 4);
    const Shape bars = both(roundedBox({16, 24}, {5.5f, 16}, 2.5f), roundedBox({32, 24}, {5.5f, 16}, 2.5f));
    const Shape triangle = roundedPolygon({{11, 8}, {40, 24}, {11, 40}}, 2);
    const Shape stepTriangle = roundedPolygon({{8, 8}, {31, 24}, {8, 40}}, 2);
    const Shape stepBar = roundedBox({37, 24}, {4, 16}, 2);

    const bool written = save(folder, "MilkyLoad.png", {{folderBack, amberBack}, {folderFront, amberFront}}) &&
                         save(folder, "MilkyStop.png", {{square, red}}) &&
                         save(folder, "MilkyPause.png", {{bars, blue}}) &&
                         save(folder, "MilkyPlay.png", {{triangle, green}}) &&
                         save(folder, "MilkyStepForward.png", {{both(stepTriangle, stepBar), teal}});
    bool applicationWritten = true;
    for (unsigned size : {48u, 128u, 256u})
        applicationWritten = applicationWritten &&
                             save(desktopFolder, "chip8vm-" + std::to_string(size) + ".png", applicationIcon(), size);
    return written && applicationWritten ? 0 : 1;
}
