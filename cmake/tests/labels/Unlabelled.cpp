/*
 * One test with an empty body, which passes when run.
 */
#include <gtest/gtest.h>

TEST(Unlabelled, Only) {}
