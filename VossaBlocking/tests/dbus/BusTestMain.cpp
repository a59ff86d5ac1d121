// The blocking module's bus tests, each on a private bus of its own process.

#include "PrivateBus.h"

int main(int argc, char** argv) { return vossa::testing::runTestsOnPrivateBus(argc, argv); }
