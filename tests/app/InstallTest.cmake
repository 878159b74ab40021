# Checks `cmake --install BUILD_DIR --prefix PREFIX`: every file in its place, and the
# installed program reading its resources from PREFIX/share/chip8vm/resources.

function(fail message)
  message(FATAL_ERROR "${message}")
endfunction()

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  fail("cmake --install failed: ${errors}")
endif()

set(resources ${PREFIX}/share/chip8vm/resources)
foreach(file
    bin/chip8vm
    share/chip8vm/resources/luximb.ttf
    share/chip8vm/resources/programs.json
    share/chip8vm/resources/MilkyLoad.png
    share/applications/chip8vm.desktop
    share/mime/packages/chip8vm.xml
    share/icons/hicolor/48x48/apps/chip8vm.png
    share/icons/hicolor/128x128/apps/chip8vm.png
    share/icons/hicolor/256x256/apps/chip8vm.png)
  if(NOT EXISTS ${PREFIX}/${file})
    fail("${file} is not installed")
  endif()
endforeach()
if(EXISTS ${PREFIX}/bin/resources OR EXISTS ${PREFIX}/bin/savestates)
  fail("resources/ or savestates/ landed beside the installed program")
endif()

# The desktop entry opens a file with the program and names the types the
# shared-mime-info file declares, each of which has its file name patterns.
file(READ ${PREFIX}/share/applications/chip8vm.desktop entry)
if(NOT entry MATCHES "\nExec=chip8vm %f\n" OR NOT entry MATCHES "\nIcon=chip8vm\n")
  fail("the desktop entry does not run chip8vm on a file with its icon:\n${entry}")
endif()
string(REGEX MATCH "\nMimeType=([^\n]*)" mimeLine "${entry}")
string(REPLACE ";" " " entryTypes "${CMAKE_MATCH_1}")
separate_arguments(entryTypes)
file(READ ${PREFIX}/share/mime/packages/chip8vm.xml mimeInfo)
string(REGEX MATCHALL "mime-type type=\"[^\"]+\"" declared "${mimeInfo}")
list(LENGTH declared declaredCount)
list(LENGTH entryTypes entryCount)
if(NOT declaredCount EQUAL entryCount OR entryCount EQUAL 0)
  fail("the desktop entry names ${entryCount} types, the MIME file declares ${declaredCount}")
endif()
foreach(type ${entryTypes})
  if(NOT mimeInfo MATCHES "mime-type type=\"${type}\"")
    fail("${type} is in the desktop entry but not declared")
  endif()
endforeach()
foreach(ending ch8 c8 sc8 xo8 8o)
  if(NOT mimeInfo MATCHES "<glob pattern=\"\\*\\.${ending}\"/>")
    fail(".${ending} files have no type")
  endif()
endforeach()

# The installed program finds its database; without it, it says so (so the first
# run was not quiet by chance). DISPLAY is removed: a headless run needs none.
function(run_installed outVariable errVariable)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY ${PREFIX}/bin/chip8vm --headless --frames 2
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    fail("the installed program exited with ${status}: ${err}")
  endif()
  set(${outVariable} "${out}" PARENT_SCOPE)
  set(${errVariable} "${err}" PARENT_SCOPE)
endfunction()

run_installed(out err)
if(NOT out MATCHES "Status: Running" OR NOT err STREQUAL "")
  fail("the installed program did not run cleanly:\n${out}\n${err}")
endif()
file(REMOVE ${resources}/programs.json)
run_installed(out err)
if(NOT err MATCHES "share/chip8vm/resources/programs.json")
  fail("without its database the installed program did not name it:\n${err}")
endif()
file(REMOVE_RECURSE ${PREFIX})
