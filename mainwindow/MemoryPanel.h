#pragma once

#include "mainwindow/PanelFactory.h"
#include "session/Session.h"
#include "ui/Button.h"
#include "ui/ListView.h"
#include "ui/TextField.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The "Memory" page: the whole memory in hex and characters, eight bytes a row, following
// pc, I or a typed address. Bytes that differ from the memory at the stop before the last
// (while running: at the last stop) are highlighted. While the machine is paused a byte is
// changed by clicking it, typing hex and pressing Enter; Escape or a click elsewhere cancels.
// A source's `:monitor`s are listed above the rows by name, each with what it shows now; a
// click on one keeps its address in sight. Without monitors that list is not on the page.
class MemoryPanel : public UI::ListView::IItemCallback {
public:
    static constexpr std::uint32_t bytesPerRow = 8;
    enum class Follow { Pc, I, Address };

    // `isShown` tells whether the page is on show.
    MemoryPanel(Session& session, std::function<bool()> isShown);

    std::int32_t getItemCount() override;
    sf::Vector2f getItemSize(std::uint32_t index) override;
    void drawItem(std::uint32_t index, const sf::Vector2f& position, const sf::Vector2f& space,
                  sf::RenderTarget& target) override;

    // "0200 A2 1A D0 11 70 01 30 40 ....p.0@"; a byte being edited shows what was typed.
    std::string rowText(std::uint32_t row) const;
    // The byte of `row` under x pixels from the row's left, or none.
    std::optional<std::uint32_t> byteAt(std::uint32_t row, float x) const;
    // True when the byte at `address` is highlighted as written.
    bool written(std::uint32_t address) const;

    // Once a pass: notes a new stop, and keeps the followed address in sight.
    void refresh();
    // Appends what the page shows, for the redraw gate.
    void look(std::string& record);
    // Follow pc, I, or stay at `address` (kept in sight once).
    void follow(Follow what, std::uint32_t address = 0);
    // Starts editing the byte at `address`.
    void edit(std::uint32_t address);
    // Keys and text while editing; true when taken.
    bool handleEditEvent(const sf::Event& event);
    // True while a byte or the address field is being typed.
    bool typing() const { return editing.has_value() || addressField->focused; }
    // "tally  07 01": the name of the source's monitor `index` and what it shows now.
    std::string monitorRowText(std::uint32_t index) const;

    std::shared_ptr<UI::Panel> root;            // the page
    std::shared_ptr<UI::ListView> list;         // the rows
    std::shared_ptr<UI::TextField> addressField; // an address typed, then Enter
    std::shared_ptr<UI::Button> pcButton;       // follow pc
    std::shared_ptr<UI::Button> indexButton;    // follow I
    std::shared_ptr<UI::ListView> monitorList;  // the source's monitors; visible only when it has any
    std::optional<std::uint32_t> editing;       // the byte being edited
    std::string typed;                          // hex typed into it so far
    Follow following = Follow::Pc;              // what the rows follow

private:
    // Lists the source's monitors.
    class MonitorRows final : public UI::ListView::IItemCallback {
    public:
        explicit MonitorRows(const MemoryPanel& owner) : panel(owner) {}
        std::int32_t getItemCount() override;
        sf::Vector2f getItemSize(std::uint32_t index) override;
        void drawItem(std::uint32_t index, const sf::Vector2f& position, const sf::Vector2f& space,
                      sf::RenderTarget& target) override;

    private:
        const MemoryPanel& panel;
    };

    // Marks the follow buttons.
    void showFollow();
    std::uint32_t memorySize() const;
    // The source's monitors; none for a program loaded as bytes.
    const std::vector<Assembler::Monitor>* monitors() const;

    Session& session;
    std::function<bool()> isShown;
    PanelFactory panels;
    std::vector<std::uint8_t> atLastStop;   // memory at the last stop
    std::vector<std::uint8_t> beforeStop;   // memory at the stop before it
    std::optional<std::uint64_t> stopMark;  // the history's position at the last stop; none while running
    std::uint32_t shownTarget = ~0u;        // the followed address last kept in sight
    std::int32_t placedFirst = 0;           // the list's top row after the last pass
    MonitorRows monitorRows{*this};
};
