// The browser tests run Chromium on a private X server of their own.

#include <support/PrivateDisplay.h>

int main(int argc, char** argv) { return vossa::testsupport::runTestsOnPrivateDisplay(argc, argv); }
