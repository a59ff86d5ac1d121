// The views on a real X server: a private Xvfb with openbox per test process, then one
// QApplication on it.

#include <support/QtPrivateDisplayMain.h>
