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

# The suite runs in parallel (ctest -j). Tests that use the X display hold the lock
# `display`, one at a time: real key and mouse events reach whichever window has the focus,
# and another test's window may have it. A test executable uses the display when it is
# declared DISPLAY, or when it links one of these directly (X11 by any name) and is not
# declared HEADLESS.
set(CHIP8VM_DISPLAY_LIBRARIES "^(chip8_ui|chip8_platform|chip8_mainwindow|chip8_app|sfml-window|sfml-graphics)$|X11")

# chip8vm_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [HEADLESS | DISPLAY]
#                  [PROPERTIES name value ...])
# One GoogleTest executable; each test case becomes a CTest test, with PROPERTIES added.
# HEADLESS: the executable links a display library but opens no window. DISPLAY: it opens
# windows, or draws, through libraries that are not on the list. Tests without the lock run
# with DISPLAY empty, so a window opened there fails every time instead of now and then
# beside another test's window.
function(chip8vm_add_test name)
  cmake_parse_arguments(ARG "HEADLESS;DISPLAY" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE CHIP8VM_ROMS_DIR="${CHIP8VM_ROMS_DIR}"
    CHIP8VM_DATABASE_DIR="${CHIP8VM_DATABASE_DIR}" CHIP8VM_OCTO_DIR="${CHIP8VM_OCTO_DIR}")
  add_dependencies(${name} chip8vm_resources)

  set(display ${ARG_DISPLAY})
  foreach(library IN LISTS ARG_LIBS)
    if(NOT ARG_HEADLESS AND library MATCHES "${CHIP8VM_DISPLAY_LIBRARIES}")
      set(display TRUE)
    endif()
  endforeach()
  # A lock or an environment given in PROPERTIES joins the ones set per test.
  cmake_parse_arguments(GIVEN "" "RESOURCE_LOCK;ENVIRONMENT" "" ${ARG_PROPERTIES})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
    PROPERTIES ${GIVEN_UNPARSED_ARGUMENTS})
  chip8vm_test_properties(${name} ${display} "${GIVEN_RESOURCE_LOCK}" "${GIVEN_ENVIRONMENT}")
endfunction()

# Sets the locks and the environment of each test discovered in `executable`: the lock
# `display` when it uses the display, else DISPLAY empty; and a settings folder of its own in
# the build folder, never the user's and never one that a test running beside it saves into.
# CTest runs this script after the discovery, which lists the tests in <executable>_TESTS;
# a test's folder is named after its name without the parameter's text.
function(chip8vm_test_properties executable display locks environment)
  if(display)
    list(APPEND locks display)
  else()
    list(APPEND environment "DISPLAY=")
  endif()
  list(PREPEND environment "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config/${executable}/\${folder}")
  set(properties "ENVIRONMENT \"${environment}\"")
  if(locks)
    string(APPEND properties " RESOURCE_LOCK \"${locks}\"")
  endif()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${executable}_properties.cmake)
  file(WRITE ${script}
    "foreach(test IN LISTS ${executable}_TESTS)\n"
    "  string(REGEX REPLACE \"  # GetParam.*\" \"\" folder \"\${test}\")\n"
    "  string(MAKE_C_IDENTIFIER \"\${folder}\" folder)\n"
    "  set_tests_properties(\"\${test}\" PROPERTIES ${properties})\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
