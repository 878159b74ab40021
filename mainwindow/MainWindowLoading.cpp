#include "mainwindow/MainWindow.h"


void MainWindow::openProgram()
{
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
