#include "mainwindow/MainWindow.h"

#include "files/FileKind.h"

#include <filesystem>

void MainWindow::openProgram()
{
    // Whatever the dialog's outcome, the last message is about something before it.
    clearMessage();
    std::string path;
    switch (chooseProgram(path)) {
    case Platform::DialogResult::Chosen:
        openProgramFile(path);
        return;
    case Platform::DialogResult::Cancelled:
        return;
    case Platform::DialogResult::Unavailable:
        showMessage("No file dialog could be opened: install zenity or kdialog, or give the program on the "
                    "command line: chip8vm PROGRAM");
        return;
    }
}

bool MainWindow::openProgramFile(const std::string& path)
{
    return session.openProgramFile(path);
}

std::string MainWindow::programFileName() const
{
    return std::filesystem::path(session.programPath()).filename().string();
}

void MainWindow::reloadSavedSource()
{
    // A program file's bytes are what the user put there; a source is what the user edits.
    const bool wanted = choices.reloadOnSave && isAssembled(fileKindOf(session.programPath()));
    if (std::vector<std::string> files = wanted ? session.sourceFiles() : std::vector<std::string>();
        files != watchAsked) {
        watchAsked = std::move(files);
        toldMissing.clear();
        if (const Chip8::Result watching = sourceWatcher.watch(watchAsked); !watching)
            showMessage(watching.message());
    }
    if (sourceWatcher.poll())
        session.reload();
    // A folder deleted and made again, as a checkout does: the save that brings it back reloads.
    if (sourceWatcher.missing() != toldMissing) {
        toldMissing = sourceWatcher.missing();
        if (!toldMissing.empty())
            showMessage("Waiting for " + toldMissing + " to come back");
    }
}

std::string MainWindow::dialogFolder() const
{
    // Always a folder: given none, the GTK dialog opens on its "Recent" view, where typing
    // a path starts a search instead.
    const std::vector<std::string>& recent = recentPrograms();
    if (!recent.empty())
        return std::filesystem::path(recent.front()).parent_path().string();
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    return error ? "" : current.string();
}

const std::vector<std::string>& MainWindow::recentPrograms() const
{
    static const std::vector<std::string> none;
    return session.settings ? session.settings->recentPrograms : none;
}
