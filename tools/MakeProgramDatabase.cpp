// Builds resources/programs.json, the program database that ships with chip8vm,
// from a copy of the community CHIP-8 database:
//   make_program_database DATABASE_FOLDER OUTPUT_FILE
// Only facts are kept (hash, title, authors, release, platforms, tickrate, quirk
// overrides, key hints, colours); the description texts are other people's
// writing and never copied. One program per line keeps the committed file's
// changes readable; the output is the same for the same input.
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <stdexcept>
#include <vector>
#include <iostream>
#include <sstream>
#include <string>

using nlohmann::json;

namespace {

json readJson(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        throw std::runtime_error("cannot read \"" + path + "\"");
    return json::parse(stream);
}

// The ROM's own value where it has one, else the program's; nothing when null or absent.
const json* ownOrProgram(const json& program, const json& rom, const char* key)
{
    const json& source = rom.contains(key) ? rom : program;
    return source.contains(key) && !source.at(key).is_null() ? &source.at(key) : nullptr;
}

// The facts of one ROM, as the shipped file holds them.
json facts(const json& program, const json& rom)
{
    json entry = json::object();
    entry["title"] = program.at("title").get<std::string>();
    if (const json* authors = ownOrProgram(program, rom, "authors"))
        entry["authors"] = authors->get<std::vector<std::string>>();
    if (const json* release = ownOrProgram(program, rom, "release"))
        entry["release"] = release->get<std::string>();
    entry["platforms"] = rom.value("platforms", json::array()).get<std::vector<std::string>>();
    if (rom.contains("tickrate") && !rom.at("tickrate").is_null())
        entry["tickrate"] = rom.at("tickrate").get<unsigned>();
    if (rom.contains("quirkyPlatforms"))
        entry["quirks"] = rom.at("quirkyPlatforms").get<std::map<std::string, std::map<std::string, bool>>>();
    if (rom.contains("keys"))
        entry["keys"] = rom.at("keys").get<std::map<std::string, unsigned>>();
    if (rom.contains("colors")) {
        const json& colours = rom.at("colors");
        json kept = json::object();
        if (colours.contains("pixels"))
            kept["pixels"] = colours.at("pixels").get<std::vector<std::string>>();
        for (const char* key : {"buzzer", "silence"})
            if (colours.contains(key))
                kept[key] = colours.at(key).get<std::string>();
        entry["colors"] = kept;
    }
    return entry;
}

std::string makeDatabase(const std::string& folder)
{
    const json programs = readJson(folder + "/programs.json");
    const json hashes = readJson(folder + "/sha1-hashes.json");
    std::ostringstream out;
    out << "{\"version\":1,\"programs\":{";
    const char* separator = "\n";
    for (const auto& [hash, index] : hashes.items()) {
        const json& program = programs.at(index.get<std::size_t>());
        out << separator << json(hash).dump() << ':' << facts(program, program.at("roms").at(hash)).dump();
        separator = ",\n";
    }
    out << "\n}}\n";
    return out.str();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "Usage: make_program_database DATABASE_FOLDER OUTPUT_FILE\n";
        return 2;
    }
    try {
        const std::string database = makeDatabase(argv[1]);
        std::ofstream output(argv[2], std::ios::binary);
        if (!(output << database) || !output.flush()) {
            std::cerr << "Cannot write \"" << argv[2] << "\"\n";
            return 1;
        }
    } catch (const std::exception& error) {
        std::cerr << "make_program_database: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
