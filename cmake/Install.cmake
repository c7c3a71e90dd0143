# cmake --install: the program that the zendavo command starts, kept out of the PATH since
# it needs the desk that the command sets up (the other eleven deliverables differ only in
# the CAD release they attach to, and the command starts the CAD application of this one);
# the command; the sample's workbooks, from which each user's drive root is made; and a
# desktop entry.
include(GNUInstallDirs)
set(ZENDAVO_PROGRAM_DIR ${CMAKE_INSTALL_LIBEXECDIR}/zendavo)
set(ZENDAVO_SAMPLE_DIR ${CMAKE_INSTALL_DATADIR}/zendavo/examples)

set(ZENDAVO_STARTED zendavo-acad2019-64)
install(TARGETS ${ZENDAVO_STARTED} DESTINATION ${ZENDAVO_PROGRAM_DIR})
install(FILES ${PROJECT_BINARY_DIR}/examples/zendavo.xlsm
              ${PROJECT_BINARY_DIR}/examples/zendhavo.xlsm
        DESTINATION ${ZENDAVO_SAMPLE_DIR})

# The command and the desktop entry name full paths, known only once the prefix is.
install(CODE "
  set(ZENDAVO_SOURCE_DIR [[${PROJECT_SOURCE_DIR}]])
  set(ZENDAVO_BIN_DIR [[${CMAKE_INSTALL_BINDIR}]])
  set(ZENDAVO_PROGRAM [[${ZENDAVO_PROGRAM_DIR}/${ZENDAVO_STARTED}]])
  set(ZENDAVO_SAMPLE_DIR [[${ZENDAVO_SAMPLE_DIR}]])
  set(ZENDAVO_APPLICATIONS_DIR [[${CMAKE_INSTALL_DATADIR}/applications]])
  include([[${CMAKE_CURRENT_LIST_DIR}/InstallCommand.cmake]])
")
