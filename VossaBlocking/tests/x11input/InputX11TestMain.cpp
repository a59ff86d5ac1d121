// The blocking code's X tests, each with a private Xvfb and openbox of its own process.

#include <support/PrivateDisplay.h>
#include <Platform/XkbSanitizerSuppression.h>

int main(int argc, char** argv) { return vossa::testsupport::runTestsOnPrivateDisplay(argc, argv); }
