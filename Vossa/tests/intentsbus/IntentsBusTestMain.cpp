// The intents' bus service in the test process: each test process on a private bus of its own.

#include <support/PrivateBus.h>

int main(int argc, char** argv) { return vossa::testsupport::runTestsOnPrivateBus(argc, argv); }
