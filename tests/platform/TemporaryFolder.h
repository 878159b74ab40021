#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <stdlib.h>

// A fresh folder under /tmp for one test, removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        char pattern[] = "/tmp/chip8vm-platform-XXXXXX";
        path = mkdtemp(pattern);
    }

    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path, ignored);
    }

    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    // Names of the entries directly inside `folder` (default: this folder).
    std::set<std::string> entries(const std::string& folder = "") const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? path : folder))
            names.insert(entry.path().filename().string());
        return names;
    }

    static void write(const std::string& file, const std::string& content)
    {
        std::ofstream(file, std::ios::binary) << content;
    }

    // The file's bytes; "" for anything that is not a readable regular file.
    static std::string read(const std::string& file)
    {
        if (!std::filesystem::is_regular_file(file))
            return "";
        std::ifstream stream(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream), {});
    }

    std::string path; // absolute, no trailing separator
};
