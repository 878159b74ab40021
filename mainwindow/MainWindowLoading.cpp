#include "mainwindow/MainWindow.h"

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

void MainWindow::openProgramFile(const std::string& path)
{
    if (session.openProgramFile(path))
        programFileName = std::filesystem::path(path).filename().string();
}
