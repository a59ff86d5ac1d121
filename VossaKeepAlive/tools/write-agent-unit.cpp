// Writes the keep-alive agent's systemd unit for a bundle: write-agent-unit BUNDLE OUTPUT.
// Used by the build for the copy in Vossa.app/Contents/Library/LaunchAgents/.

#include <Platform/AgentUnit.h>

#include <Foundation/Files.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: write-agent-unit BUNDLE OUTPUT\n");
    return 64;
  }
  if (auto error = vossa::writeFileAtomically(argv[2], vossa::platform::agentUnitText(argv[1]))) {
    std::fprintf(stderr, "write-agent-unit: %s: %s\n", argv[2], error.message().c_str());
    return 73;
  }
  return 0;
}
