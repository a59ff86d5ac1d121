// The widget host's tests, with the interface in English whatever the machine's language (the
// texts are compared in English).

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  unsetenv("VOSSA_LANGUAGE");
  setenv("LANGUAGE", "en", 1);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
