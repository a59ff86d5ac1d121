/*
 * Two tests with empty bodies, which pass whenever they run.
 */
#include <gtest/gtest.h>

TEST(Labelled, First) {}
TEST(Labelled, Second) {}
