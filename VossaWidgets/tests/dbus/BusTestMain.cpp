// The widget host's bus tests, each on a private bus of its own process.

#include <support/PrivateBus.h>

int main(int argc, char** argv) { return vossa::testsupport::runTestsOnPrivateBus(argc, argv); }
