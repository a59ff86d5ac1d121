// The main() of every fuzz target: a seeded mutation loop around the target's
// LLVMFuzzerTestOneInput, run under the build's sanitizers.
//
//   fuzz/<name> [--seconds S] [--seed N] [--max-length BYTES] <seed folder or file>...
//
// Every seed runs once as it is, then mutated copies run until S seconds have passed (3 by
// default). The mutations are the usual byte-level ones (flip, replace, insert, erase, repeat, splice
// two inputs) plus insertions of tokens taken from the seeds and of runs of brackets, the input
// that deep nesting faults need. Without --seed the random seed is new each run and printed, so a
// run can be repeated. When a sanitizer stops the program, the input it was running is written to
// "crash-<number>" in $VOSSA_FUZZ_ARTIFACTS (else the current folder) and its path printed; passing
// that file as the only argument runs it once.
//
// The entry point is libFuzzer's, so a target also links unchanged against libFuzzer in a clang
// build.

#include "Fuzz.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

using Input = std::string;

// The input being run, for the crash file.
const Input* current = nullptr;

void writeCurrentInput() {
  if (!current) return;
  const char* folder = std::getenv("VOSSA_FUZZ_ARTIFACTS");
  std::error_code ignored;
  if (folder && *folder) std::filesystem::create_directories(folder, ignored);
  std::string path = std::string(folder && *folder ? folder : ".") + "/crash-" +
                     std::to_string(std::hash<std::string>{}(*current));
  std::ofstream(path, std::ios::binary) << *current;
  std::fprintf(stderr, "fuzz: the failing input is in %s (%zu bytes)\n", path.c_str(), current->size());
}

}  // namespace

void vossaFuzzFail(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  writeCurrentInput();
  std::abort();
}

namespace {

void run(const Input& input) {
  current = &input;
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
  current = nullptr;
}

std::vector<Input> readSeeds(const std::vector<std::string>& places) {
  std::vector<Input> out;
  auto add = [&](const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  for (const auto& place : places) {
    std::error_code ec;
    if (std::filesystem::is_directory(place, ec)) {
      std::vector<std::filesystem::path> files;
      for (const auto& entry : std::filesystem::directory_iterator(place, ec))
        if (entry.is_regular_file()) files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      for (const auto& file : files) add(file);
    } else if (std::filesystem::is_regular_file(place, ec)) {
      add(place);
    } else {
      std::fprintf(stderr, "fuzz: no seeds at %s\n", place.c_str());
      std::exit(2);
    }
  }
  return out;
}

// Quoted strings and numbers of the seeds, and tokens that readers of JSON, text and frames meet.
std::vector<Input> tokensOf(const std::vector<Input>& seeds) {
  std::set<Input> tokens = {"[",  "]",    "{",     "}",     "\"",    ",",     ":",     "null",  "true",  "false", "-1",
                            "0",  "1e400", "-0",   "1.5",   "9223372036854775808", "18446744073709551616",
                            "\\u0000", "\\ud800", "\xff", "\xc3\x28", "%", "%zz", "%5B", "?", "&", "=", "/", "..",
                            "\"2026-01-05T09:30:00Z\"", "\"0001-01-01T00:00:00+01:00\"", "\"9999-12-31T23:59:59-01:00\""};
  for (const auto& seed : seeds) {
    for (std::size_t i = 0; i < seed.size(); ++i) {
      if (seed[i] == '"') {
        auto end = seed.find('"', i + 1);
        if (end == Input::npos || end - i > 64) continue;
        tokens.insert(seed.substr(i, end - i + 1));
        i = end;
      } else if ((seed[i] >= '0' && seed[i] <= '9') || seed[i] == '-') {
        auto end = seed.find_first_not_of("0123456789.eE+-", i);
        if (end == Input::npos) end = seed.size();
        tokens.insert(seed.substr(i, end - i));
        i = end - 1;
      }
    }
  }
  return {tokens.begin(), tokens.end()};
}

class Mutator {
 public:
  Mutator(std::uint64_t seed, std::vector<Input> tokens, std::size_t maxLength)
      : random_(seed), tokens_(std::move(tokens)), maxLength_(maxLength) {}

  Input mutate(Input input, const std::vector<Input>& pool) {
    const int steps = 1 + static_cast<int>(below(6));
    for (int i = 0; i < steps; ++i) step(input, pool);
    if (input.size() > maxLength_) input.resize(maxLength_);
    return input;
  }

  std::size_t below(std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

 private:
  void step(Input& input, const std::vector<Input>& pool) {
    const std::size_t at = below(input.size() + 1);
    switch (below(9)) {
      case 0:  // flip one bit
        if (!input.empty()) input[below(input.size())] ^= static_cast<char>(1u << below(8));
        break;
      case 1:  // replace a byte
        if (!input.empty()) input[below(input.size())] = static_cast<char>(below(256));
        break;
      case 2:  // insert a byte
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), static_cast<char>(below(256)));
        break;
      case 3: {  // erase a range
        if (input.empty()) break;
        std::size_t from = below(input.size());
        input.erase(from, 1 + below(std::min<std::size_t>(16, input.size() - from)));
        break;
      }
      case 4: {  // repeat a range
        if (input.empty()) break;
        std::size_t from = below(input.size());
        Input piece = input.substr(from, 1 + below(16));
        input.insert(at, piece);
        break;
      }
      case 5:
      case 6:  // insert a token
        input.insert(at, tokens_[below(tokens_.size())]);
        break;
      case 7: {  // nest: brackets around a range, up to past any sane depth limit
        const std::size_t depth = below(4) == 0 ? 1 + below(2000) : 1 + below(8);
        const char open = below(2) ? '[' : '{';
        std::size_t end = at + below(input.size() - at + 1);
        input.insert(end, std::string(depth, open == '[' ? ']' : '}'));
        input.insert(at, std::string(depth, open));
        break;
      }
      default: {  // splice in part of another input
        const Input& other = pool[below(pool.size())];
        if (other.empty()) break;
        std::size_t from = below(other.size());
        input.insert(at, other.substr(from, 1 + below(other.size() - from)));
        break;
      }
    }
  }

  std::mt19937_64 random_;
  std::vector<Input> tokens_;
  std::size_t maxLength_;
};

}  // namespace

int main(int argc, char** argv) {
  double seconds = 3;
  std::size_t maxLength = 128 * 1024;
  bool seeded = false;
  std::uint64_t seed = 0;
  std::vector<std::string> places;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--seconds" && i + 1 < argc) {
      seconds = std::strtod(argv[++i], nullptr);
    } else if (arg == "--seed" && i + 1 < argc) {
      seed = std::strtoull(argv[++i], nullptr, 10);
      seeded = true;
    } else if (arg == "--max-length" && i + 1 < argc) {
      maxLength = std::strtoull(argv[++i], nullptr, 10);
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "usage: %s [--seconds S] [--seed N] [--max-length BYTES] <seeds>...\n", argv[0]);
      return 64;
    } else {
      places.push_back(arg);
    }
  }
  if (places.empty()) {
    std::fprintf(stderr, "fuzz: give a folder of seeds or an input file\n");
    return 64;
  }
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(writeCurrentInput);

  std::vector<Input> pool = readSeeds(places);
  if (pool.empty()) {
    std::fprintf(stderr, "fuzz: no seeds\n");
    return 2;
  }
  for (const auto& input : pool) run(input);
  // One file given: it was run once, as a reproduction.
  if (places.size() == 1 && std::filesystem::is_regular_file(places[0])) return 0;

  if (!seeded) seed = std::random_device{}();
  Mutator mutator(seed, tokensOf(pool), maxLength);
  const std::size_t seedCount = pool.size();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::uint64_t runs = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    Input input = mutator.mutate(pool[mutator.below(pool.size())], pool);
    run(input);
    ++runs;
    // Keep some mutants to mutate further, in a pool of bounded size.
    if (mutator.below(8) == 0) {
      if (pool.size() < seedCount + 512)
        pool.push_back(std::move(input));
      else
        pool[seedCount + mutator.below(512)] = std::move(input);
    }
  }
  std::printf("fuzz: %llu inputs in %.0f s from %zu seeds (random seed %llu), no fault\n",
              static_cast<unsigned long long>(runs), seconds, seedCount, static_cast<unsigned long long>(seed));
  return 0;
}
