#include "tests/e2e/VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>

VirtualDisplay::VirtualDisplay(const std::string& screen)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return;
    // Xvfb picks a free display number and writes it to the descriptor once it is ready.
    // -noreset: by default the server resets whenever its last client leaves (an xdotool
    // call, say), and a program connecting at that moment cannot open the display.
    server = std::make_unique<ChildProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp",
                                 "-noreset"},
        "/dev/null", ends[1]);
    close(ends[1]);

    std::string number;
    pollfd reader{ends[0], POLLIN, 0};
    char c = 0;
    while (poll(&reader, 1, 10000) == 1 && read(ends[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ends[0]);
    if (c != '\n' || number.empty())
        return;
    name = ":" + number;
    setenv("DISPLAY", name.c_str(), 1);
}
