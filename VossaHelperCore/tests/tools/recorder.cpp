// Test stand-in for a program the helper starts (the application, systemd-run, the helper
// itself): writes its arguments, environment and identity next to its own executable, as
// "<executable>.record", then exits 0. The file appears whole (written aside, then renamed).
#include <grp.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 70;
  std::string path(self, static_cast<std::size_t>(n));
  std::string text;
  for (int i = 0; i < argc; ++i) text += std::string("arg\t") + argv[i] + "\n";
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) text += std::string("env\t") + *e + "\n";
  uid_t ru, eu, su;
  gid_t rg, eg, sg;
  getresuid(&ru, &eu, &su);
  getresgid(&rg, &eg, &sg);
  text += "uid\t" + std::to_string(ru) + " " + std::to_string(eu) + " " + std::to_string(su) + "\n";
  text += "gid\t" + std::to_string(rg) + " " + std::to_string(eg) + " " + std::to_string(sg) + "\n";
  std::vector<gid_t> groups(static_cast<std::size_t>(getgroups(0, nullptr)) + 1);
  int count = getgroups(static_cast<int>(groups.size()), groups.data());
  text += "groups\t";
  for (int i = 0; i < count; ++i) text += (i ? " " : "") + std::to_string(groups[static_cast<std::size_t>(i)]);
  text += "\n";

  std::string temporary = path + ".record.part";
  FILE* f = std::fopen(temporary.c_str(), "w");
  if (f == nullptr) return 73;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok || std::rename(temporary.c_str(), (path + ".record").c_str()) != 0) return 74;
  return 0;
}
