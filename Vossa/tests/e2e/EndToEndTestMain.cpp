// The end-to-end tests' main(): a private X server with openbox and a private session bus for the
// test process and every program it starts, then an application object (for pictures of the screen).

#define VOSSA_QT_TEST_PRIVATE_BUS
#include <support/QtPrivateDisplayMain.h>
