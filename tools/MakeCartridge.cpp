// Writes an Octo cartridge of a JSON payload as it is, with chip8vm's own cartridge writer:
// for payloads that `chip8vm --assemble SOURCE --output OUT.gif` would not write (other
// options, damaged JSON), to try a reader on.
//
//   make_cartridge PAYLOAD.json OUT.gif

#include "files/CartridgeWriter.h"
#include "files/ProgramFile.h"
#include "platform/AtomicFile.h"

#include <SFML/Graphics/Image.hpp>

#include <iostream>
#include <string>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::cerr << "usage: make_cartridge PAYLOAD.json OUT.gif\n";
        return 2;
    }
    std::string payload, gif;
    Chip8::Result done = readFileBytes(argv[1], maxSourceSize, payload);
    if (done)
        done = encodeCartridge(payload, sf::Image(), gif);
    if (done)
        done = Platform::writeFileAtomically(argv[2], gif.data(), gif.size());
    if (!done) {
        std::cerr << "make_cartridge: " << done.message() << '\n';
        return 1;
    }
    return 0;
}
