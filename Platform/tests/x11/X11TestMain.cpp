// The platform's X tests, each with a private Xvfb and openbox of its own process.

#include "PrivateDisplay.h"

int main(int argc, char** argv) { return vossa::testing::runTestsOnPrivateDisplay(argc, argv); }
