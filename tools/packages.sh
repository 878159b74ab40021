# Package lists shared by the run and test scripts.
BUILD_PACKAGES=(cmake make g++ libsfml-dev libgl-dev libgtest-dev libgmock-dev libbenchmark-dev libx11-dev nlohmann-json3-dev libopenal-dev libreadline-dev nettle-dev pkg-config libgif-dev)
RUN_PACKAGES=(zenity)
TEST_PACKAGES=(xvfb xauth xdotool imagemagick zenity clang-14 libclang-rt-14-dev)
