# Shared build helpers.

find_package(GTest REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
include(GoogleTest)

# Resources beside the executables: copied on every build so edits show up.
add_custom_target(chip8vm_resources ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/resources ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/resources
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/savestates
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/desktop/chip8vm-48.png ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/resources/chip8vm.png
  COMMENT "Placing resources/ and savestates/ beside the executables")

# The public test programs, when the shared folder is present; tests skip without them.
set(CHIP8VM_ROMS_DIR ${CMAKE_SOURCE_DIR}/../shared/roms CACHE PATH "Folder with the public test programs")
# The Octo manual's example sources with the bytes each must assemble to; tests skip without them.
set(CHIP8VM_OCTO_DIR ${CMAKE_SOURCE_DIR}/../shared/octo CACHE PATH "Folder with the Octo manual and its examples")
# The community program database that resources/programs.json is built from; tests skip without it.
set(CHIP8VM_DATABASE_DIR ${CMAKE_SOURCE_DIR}/../shared/chip-8-database CACHE PATH "Folder with the community CHIP-8 database")

# chip8vm_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [PROPERTIES name value ...])
# One GoogleTest executable; each test case becomes a CTest test, with PROPERTIES added.
function(chip8vm_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE CHIP8VM_ROMS_DIR="${CHIP8VM_ROMS_DIR}"
    CHIP8VM_DATABASE_DIR="${CHIP8VM_DATABASE_DIR}" CHIP8VM_OCTO_DIR="${CHIP8VM_OCTO_DIR}")
  add_dependencies(${name} chip8vm_resources)
  # Settings written by a test stay in the build folder, never in the user's.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
    PROPERTIES ENVIRONMENT "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config" ${ARG_PROPERTIES})
endfunction()
