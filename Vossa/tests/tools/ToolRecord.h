#pragma once
// The record the test builds of the application's entry keep: each line is appended to the file
// named by VOSSA_RECORD (nothing without it).

#include <cstdlib>
#include <fstream>
#include <string>

namespace apptest {

inline void record(const std::string& line) {
  const char* path = std::getenv("VOSSA_RECORD");
  if (path == nullptr) return;
  std::ofstream out(path, std::ios::app);
  out << line << '\n';
}

}  // namespace apptest
