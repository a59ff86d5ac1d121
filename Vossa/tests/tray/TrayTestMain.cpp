// The status item's tests against real trays: a private X server with openbox (no tray of its
// own) and a private session bus, both started before the QApplication, so Qt's tray support sees
// only what each test puts there. Each test runs in a process of its own (Qt decides once per
// process whether a StatusNotifierWatcher is there).

#define VOSSA_QT_TEST_PRIVATE_BUS
#include <support/QtPrivateDisplayMain.h>
