/*
 * Parses arbitrary bytes as settings text and, unless the text counts as damaged, checks that the
 * settings survive being written, read and written again.
 */
#include "files/Settings.h"
#include "tests/fuzz/FuzzFinding.h"
#include "tests/fuzz/FuzzTargets.h"

#include <string>

void fuzzSettings(const std::uint8_t* data, std::size_t size)
{
    const SettingsText read = parseSettingsText(std::string(reinterpret_cast<const char*>(data), size));
    expect(read.damage.empty() || (read.settings == Settings() && read.problems.empty()),
           "a damaged text gave settings or problems");
    if (!read.damage.empty())
        return;
    // What is saved is read back whole and clean at the next start, unknown entries included.
    const std::string written = settingsText(read.settings);
    expect(written.size() <= maxSettingsFileSize, "the settings were written larger than they may be read");
    const SettingsText again = parseSettingsText(written);
    expect(again.damage.empty(), "written settings were read as damaged");
    // The input itself may have had problems; the text written from it may not.
    expect(again.problems.empty(), "written settings had values that could not be used");
    expect(again.settings == read.settings, "written settings did not come back whole");
    // Catches a writer whose output varies between settings that compare equal, which the
    // comparison above would let through.
    expect(settingsText(again.settings) == written, "settings were written differently the second time");
}
