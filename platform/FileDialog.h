#pragma once

#include <SFML/Window/WindowHandle.hpp>

#include <string>

namespace Platform {

// How an open-file dialog ended.
enum class DialogResult {
    Chosen,     // the user picked a file
    Cancelled,  // the user closed or cancelled the dialog
    Unavailable // no dialog program could be run
};

// Runs the desktop's open-file dialog ("Choose program", program filters first,
// then all files) starting in `startFolder`, and waits for it: zenity, or
// kdialog where zenity is missing. On Chosen, appends the full path to `path`.
DialogResult chooseProgramFile(sf::WindowHandle owner, const std::string& startFolder, std::string& path);

// The same, with zenity and kdialog looked up only in `searchPath` (a
// colon-separated folder list, like $PATH) instead of $PATH.
DialogResult chooseProgramFile(sf::WindowHandle owner, const std::string& startFolder, std::string& path,
                               const std::string& searchPath);

} // namespace Platform
