#include "app/Application.h"
#include "selfcheck/SelfCheck.h"

#include <memory>

int main()
{
    // The checks run on a scratch machine of their own, before any window exists.
    runSelfCheck();

    auto application = std::make_unique<Application>();
    application->run();
    return 0;
}
