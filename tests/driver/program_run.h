#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

// The program itself, run as anyone would from outside, for the tests that watch it start
// and end (zendavo-drive runs its windows instead).

// The program on the workbook, as scripts/start starts it, with `cad` as ZENDAVO_CAD.
inline pid_t startProgram(const std::filesystem::path& workbook, const char* cad) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::setenv("ZENDAVO_WORKBOOK", workbook.c_str(), 1);
    ::setenv("ZENDAVO_CAD", cad, 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::execl(ZENDAVO_PROGRAM, ZENDAVO_PROGRAM, nullptr);
    ::_exit(127);
  }
  return child;
}

inline int exitStatus(pid_t program) {
  int status = 0;
  ::waitpid(program, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
