/*
 * Passes the command line to runHelperProgram and exits with its result.
 */
#include "src/HelperProgram.h"

int main(int argc, char** argv) { return vossa::helper::runHelperProgram(argc, argv); }
