#include "platform/ExecutableDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(ExecutableDirectory, IsTheFolderOfTheRunningBinaryWithoutTrailingSeparator)
{
    const std::filesystem::path binary = std::filesystem::canonical(testing::internal::GetArgvs().front());
    const std::string folder = Platform::executableDirectory();

    EXPECT_EQ(folder, binary.parent_path().string());
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '/');
    // The program's own files are found from here.
    EXPECT_TRUE(std::filesystem::exists(folder + "/resources/luximb.ttf"));
}
