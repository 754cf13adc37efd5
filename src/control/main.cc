/*
 * Stores the arguments before run_program, which is passed none itself.
 */
#include "control/driver.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  set_process_arguments(argc, argv);
  run_program();
}
