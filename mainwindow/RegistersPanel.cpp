#include "mainwindow/RegistersPanel.h"

#include "debugger/CallStack.h"
#include "debugger/HexText.h"
#include "mainwindow/StatusTexts.h"
#include "ui/ApplicationFont.h"
#include "session/Session.h"
#include "ui/TextFit.h"
#include "ui/TextWrap.h"

#include <SFML/Window/Event.hpp>

#include <algorithm>
#include <cctype>

const sf::Color RegistersPanel::valueColor(255, 255, 255, 255);
const sf::Color RegistersPanel::changedColor(250, 210, 40, 255);
const sf::Color RegistersPanel::unusedColor(140, 140, 140, 255);

namespace {

constexpr int cellsPerRow = 4;
constexpr unsigned maxDigits = 5; // typed into a register's field
constexpr float aliasWidth = 72;   // two cells of name, alias and field fill the side panel's row
constexpr unsigned aliasSize = 11; // the aliases' character size

bool isHexDigit(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

} // namespace

RegisterChanges::Values RegisterChanges::capture(const Chip8::VirtualMachine& machine)
{
    Values values;
    for (int reg = 0; reg < Registers::count; ++reg)
        values[static_cast<std::size_t>(reg)] = Registers::value(machine, reg);
    return values;
}

void RegisterChanges::see(const Values& values, bool isStopped)
{
    now = values;
    stopped = isStopped;
    if (!lastStop) {
        lastStop = beforeLastStop = values;
    } else if (stopped && values != *lastStop) {
        beforeLastStop = *lastStop;
        lastStop = values;
    }
}

bool RegisterChanges::changed(int reg) const
{
    const auto index = static_cast<std::size_t>(reg);
    return lastStop && now[index] != (stopped ? beforeLastStop : *lastStop)[index];
}

RegistersPanel::RegistersPanel(Session& shown, std::function<bool()> isHalted)
    : session(shown), halted(std::move(isHalted))
{
    root = panels.column();
    status = std::make_shared<UI::Label>("");
    status->minimumSize = {0, 80};
    status->honourLineBreaks = true;
    status->drawBackground = 1;
    status->borderColor = sf::Color::Transparent;
    setMargins(*status, 5, 5, 5, 5);

    auto hint = std::make_shared<UI::Label>("Changed since the last stop in yellow; paused, click a value to edit it.");
    hint->characterSize = 11;
    hint->minimumSize = {0, 32};
    setMargins(*hint, 5, 5, 0, 0);

    // Every register's name and field, placed in rows below.
    std::array<std::shared_ptr<UI::Label>, Registers::count> names;
    for (int reg = 0; reg < Registers::count; ++reg) {
        auto name = std::make_shared<UI::Label>(Registers::name(reg).c_str());
        name->minimumSize = {24, 22}; // three columns: wrapping needs one more than the two characters of a name
        setMargins(*name, 2, 0, 3, 0);
        names[static_cast<std::size_t>(reg)] = name;
        // One digit more than any register holds, so a value too large is seen and refused; the
        // box holds them all and the caret. It keeps that width: a stretching item in a row is
        // given a share of its own minimum, too little for the text.
        auto field = std::make_shared<UI::TextField>("", maxDigits);
        field->minimumSize.y = 22;
        field->maxLength = maxDigits;
        field->accepts = isHexDigit;
        field->replaceOnClick = true; // a new value is typed, not appended to the old one
        field->commit = [this, reg](const std::string& text) { return commit(reg, text); };
        setMargins(*field, 0, 3, 1, 1);
        fields[static_cast<std::size_t>(reg)] = field;
    }
    for (std::size_t v = 0; v < aliases.size(); ++v) {
        auto alias = std::make_shared<UI::Label>("");
        alias->characterSize = aliasSize;
        alias->minimumSize = {aliasWidth, 22};
        setMargins(*alias, 1, 2, 4, 0);
        aliases[v] = alias;
    }

    callStack = std::make_shared<UI::Label>("");
    callStack->characterSize = 11;
    callStack->honourLineBreaks = true;
    callStack->minimumSize = {0, 1}; // no lines until a source's labels name the stack
    setMargins(*callStack, 5, 5, 4, 0);

    xoChip = std::make_shared<UI::Label>("");
    xoChip->characterSize = 11;
    xoChip->honourLineBreaks = true;
    xoChip->verticalStretch = 1;
    setMargins(*xoChip, 5, 5, 8, 0);

    // The page twice, its registers in rows: four to a row (pc, I and the timers; V0 to VF; sp
    // and the stack), and with the source's aliases, V0 to VF two to a row beside their names.
    // The same widgets serve both; only one page is in the tree at a time.
    for (const bool withAliases : {false, true}) {
        std::vector<std::shared_ptr<UI::Entity>>& page = withAliases ? namedPage : plainPage;
        page = {status, hint};
        std::shared_ptr<UI::Panel> row;
        int column = 0;
        for (int reg = 0; reg < Registers::count; ++reg) {
            const bool isV = reg >= Registers::firstV && reg < Registers::firstV + 16;
            const int perRow = withAliases && isV ? cellsPerRow / 2 : cellsPerRow;
            if (reg == 0 || reg == Registers::firstV || reg == Registers::sp || column == perRow)
                column = 0;
            if (column++ == 0) {
                row = panels.group(true);
                setMargins(*row, 5, 5, reg == Registers::firstV || reg == Registers::sp ? 6 : 0, 0);
                page.push_back(row);
            }
            row->add(names[static_cast<std::size_t>(reg)]);
            if (withAliases && isV)
                row->add(aliases[static_cast<std::size_t>(reg - Registers::firstV)]);
            row->add(fields[static_cast<std::size_t>(reg)]);
        }
        page.push_back(callStack);
        page.push_back(xoChip);
    }
    for (const auto& child : plainPage)
        root->add(child);
}

bool RegistersPanel::refresh(bool suspended)
{
    const Chip8::VirtualMachine& machine = session.machine();
    const RegisterChanges::Values values = RegisterChanges::capture(machine);
    const bool stopped = halted();
    changes.see(values, stopped);
    // A value typed while the machine ran on would be written over a register it no longer knows.
    if (!stopped && editing()) {
        cancelEdit();
        refuseWhileRunning();
    }

    bool changed = false;
    const auto show = [&changed](UI::Label& label, const std::string& text) {
        if (label.text == text)
            return;
        label.text = text;
        if (text.empty())
            label.lines.clear(); // an empty text keeps the old lines when wrapped
        label.rebuildLines();
        changed = true;
    };
    changed = showAliases() || changed;
    show(*status, statusText(machine, suspended));
    show(*xoChip, xoChipText(machine));
    const std::string calls = callStackText();
    if (calls != callStack->text) {
        show(*callStack, calls);
        // As tall as its lines, so that none is cut off: the page is laid out again when that changes.
        const auto count = calls.empty() ? 0 : std::count(calls.begin(), calls.end(), '\n') + 1;
        const float height =
            1.0f + static_cast<float>(count) * (applicationFont ? applicationFont->getLineSpacing(callStack->characterSize) : 0.0f);
        if (height != callStack->minimumSize.y) {
            callStack->minimumSize.y = height;
            placeAgain(*root);
        }
    }

    for (int reg = 0; reg < Registers::count; ++reg) {
        const auto index = static_cast<std::size_t>(reg);
        UI::TextField& field = *fields[index];
        if (!shownValues || (*shownValues)[index] != values[index]) {
            field.setText(hexText(values[index]));
            changed = true;
        }
        const bool unused = reg >= Registers::firstStack && reg - Registers::firstStack >= machine.sp;
        const sf::Color color = unused ? unusedColor : changes.changed(reg) ? changedColor : valueColor;
        if (!shownValues || shownColors[index] != color) {
            field.textColor = color;
            shownColors[index] = color;
            changed = true;
        }
    }
    shownValues = values;
    return changed;
}

std::string RegistersPanel::callStackText() const
{
    const SourceNames names = session.sourceNames();
    if (!names.labels || names.labels->empty())
        return ""; // the stack's fields say it all in numbers
    std::string text;
    for (const std::string& line : callStackLines(session.machine(), names))
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

bool RegistersPanel::showAliases()
{
    std::array<std::string, 16> texts;
    if (const Assembler::DebugInfo* debug = session.debugInfo()) {
        for (const auto& [name, v] : debug->aliases) {
            std::string& text = texts[v & 15];
            text += (text.empty() ? "" : "/") + name;
        }
    }
    // Kept to one line of the box (a text as long as the line would not be drawn): a name too
    // long loses its end to "...".
    const std::size_t fit = UI::wrapLimits({aliasWidth, 22}, aliasSize).charactersPerLine - 1;
    for (std::string& text : texts)
        text = UI::shortenEnd(text, fit);
    bool changed = false;
    bool any = false;
    for (std::size_t v = 0; v < texts.size(); ++v) {
        any = any || !texts[v].empty();
        UI::Label& label = *aliases[v];
        if (label.text == texts[v])
            continue;
        label.text = texts[v];
        label.lines.clear(); // an empty text keeps the old lines
        label.rebuildLines();
        changed = true;
    }
    if (any != named) {
        named = any;
        while (!root->children.empty())
            root->remove(*root->children.back());
        for (const auto& child : named ? namedPage : plainPage)
            root->add(child);
        placeAgain(*root);
        changed = true;
    }
    return changed;
}

bool RegistersPanel::editing() const
{
    for (const auto& field : fields)
        if (field->focused)
            return true;
    return false;
}

void RegistersPanel::cancelEdit()
{
    sf::Event lostFocus;
    lostFocus.type = sf::Event::LostFocus;
    for (const auto& field : fields)
        field->handleEvent(lostFocus);
    shownValues.reset(); // the fields show their last accepted texts: all are written again
}

void RegistersPanel::refuseWhileRunning()
{
    session.tell("Pause the machine to change a register.");
}

bool RegistersPanel::commit(int reg, const std::string& text)
{
    if (!halted()) {
        refuseWhileRunning();
        return false;
    }
    // The field takes hex digits only, without the 0x the reader wants.
    const TypedNumber number = readNumber("0x" + text, 0xFFFFF);
    if (number.result != TypedNumber::Result::read || number.length != text.size() + 2) {
        session.tell(Registers::name(reg) + ": " + (text.empty() ? "type a value in hex" : text + " is not a value in hex"));
        return false;
    }
    if (!session.setRegister(reg, static_cast<std::uint32_t>(number.value)))
        return false;
    shownValues.reset(); // shows the value as the machine holds it, "0a" as "A"
    return true;
}
