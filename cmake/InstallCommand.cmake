# Run by cmake --install, once CMAKE_INSTALL_PREFIX is final: writes the zendavo command,
# scripts/start with the places of the installed program and sample workbooks written in,
# and the desktop entry that starts it. Nothing is written into the build tree.

# The full path of a file or folder given relative to the prefix.
function(installed variable path)
  cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE
             OUTPUT_VARIABLE path)
  set(${variable} "${path}" PARENT_SCOPE)
endfunction()

# Writes FILE (a full path) under DESTDIR, as install(FILES) would.
function(install_text file content permissions)
  set(target "$ENV{DESTDIR}${file}")
  message(STATUS "Installing: ${target}")
  cmake_path(GET target PARENT_PATH folder)
  file(MAKE_DIRECTORY "${folder}")
  file(WRITE "${target}" "${content}")
  file(CHMOD "${target}" PERMISSIONS ${permissions})
  set(CMAKE_INSTALL_MANIFEST_FILES ${CMAKE_INSTALL_MANIFEST_FILES} "${target}" PARENT_SCOPE)
endfunction()

# A shell word: single quotes, each ' in it closed, escaped and opened again.
function(shell_quoted variable text)
  string(REPLACE "'" "'\\''" text "${text}")
  set(${variable} "'${text}'" PARENT_SCOPE)
endfunction()

# A desktop entry's quoted argument, escaped as the entry's Exec key wants it.
function(exec_quoted variable text)
  string(REPLACE "\\" "\\\\\\\\" text "${text}")
  foreach(reserved IN ITEMS "\"" "`" "$")
    string(REPLACE "${reserved}" "\\\\${reserved}" text "${text}")
  endforeach()
  string(REPLACE "%" "%%" text "${text}")
  set(${variable} "\"${text}\"" PARENT_SCOPE)
endfunction()

installed(bin "${ZENDAVO_BIN_DIR}")
installed(program "${ZENDAVO_PROGRAM}")
installed(samples "${ZENDAVO_SAMPLE_DIR}")
installed(applications "${ZENDAVO_APPLICATIONS_DIR}")

file(READ "${ZENDAVO_SOURCE_DIR}/scripts/start" script)
shell_quoted(program "${program}")
shell_quoted(samples "${samples}")
set(places "\ninstalled_program=${program}\ninstalled_samples=${samples}\n")
string(REPLACE "\ninstalled_program=\ninstalled_samples=\n" "${places}" command "${script}")
if(command STREQUAL script)
  message(FATAL_ERROR "scripts/start lacks the lines installed_program= and installed_samples=")
endif()
install_text("${bin}/zendavo" "${command}"
             "OWNER_READ;OWNER_WRITE;OWNER_EXECUTE;GROUP_READ;GROUP_EXECUTE;WORLD_READ;WORLD_EXECUTE")

exec_quoted(start "${bin}/zendavo")
set(workbook_types "application/vnd.ms-excel.sheet.macroEnabled.12"
                   "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")
list(JOIN workbook_types ";" workbook_types)
install_text("${applications}/zendavo.desktop" "[Desktop Entry]
Type=Application
Name=Zendavo
GenericName=Reinforced-concrete drafting
Comment=Draws the column drawings and edits the shear-wall tables of a design workbook
Exec=${start} %f
Terminal=false
Categories=Graphics;2DGraphics;VectorGraphics;Engineering;
MimeType=${workbook_types};
" "OWNER_READ;OWNER_WRITE;GROUP_READ;WORLD_READ")
