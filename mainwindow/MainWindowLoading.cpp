#include "mainwindow/MainWindow.h"

#include "platform/ExecutableDirectory.h"
#include "platform/FileDialog.h"
#include "vm/VirtualMachine.h"

#include <fstream>
#include <iterator>

void MainWindow::openProgram()
{
    std::string path;
    const Platform::DialogResult result =
        Platform::chooseProgramFile(window.getSystemHandle(), Platform::executableDirectory(), path);
    if (result == Platform::DialogResult::Unavailable) {
        showMessage("No file dialog could be opened: install zenity or kdialog.");
        return;
    }
    if (result != Platform::DialogResult::Chosen)
        return;

    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.is_open() || file.bad()) { // the machine and the old image stay as they were
        showMessage("Cannot read " + path);
        return;
    }
    // The machine keeps a pointer to programImage to reload it on Stop, so the
    // vector itself stays; only its contents change.
    programImage = std::move(bytes);
    machine->loadProgram(programImage);
    clearMessage();
}
