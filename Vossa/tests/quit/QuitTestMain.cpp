// The quit path's tests: one QApplication on the offscreen platform, made before the tests run.

#include "OffscreenAppMain.h"

int main(int argc, char** argv) { return apptest::runOffscreenAppTests(argc, argv); }
