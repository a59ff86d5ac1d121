// The blocking code's X tests, each process with a private Xvfb and openbox of its own.

#include <support/PrivateDisplay.h>

int main(int argc, char** argv) { return vossa::testsupport::runTestsOnPrivateDisplay(argc, argv); }
