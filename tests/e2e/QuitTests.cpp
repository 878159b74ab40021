#include "tests/e2e/DesktopTest.h"

namespace {

struct QuitCase {
    const char* name;
    void (*quit)(AppUnderTest&);
};

class Quit : public DesktopTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(Quit, EndsTheProcessWithExitStatusZero)
{
    start();
    // Let the machine run for a moment so the quit meets a working loop.
    waitForPicture([](const MachinePicture& shown) { return shown.litCount() > 0; });
    GetParam().quit(*app);
    ASSERT_TRUE(app->process.waitForExit(10)) << "still running";
    EXPECT_EQ(app->process.exitStatus, 0) << errorOutput();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Quit,
    ::testing::Values(QuitCase{"EscapeKey", [](AppUnderTest& app) { app.pressKeys("Escape"); }},
                      QuitCase{"CloseRequest", [](AppUnderTest& app) { ASSERT_TRUE(app.requestClose()); }}),
    [](const ::testing::TestParamInfo<QuitCase>& testInfo) { return std::string(testInfo.param.name); });

} // namespace
