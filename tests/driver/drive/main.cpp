/*
 * Hands the command line to the driver and exits with its status.
 */
#include "tests/driver/drive/drive.h"

int main(int argc, char** argv) {
  return drive::run(argc, argv);
}
