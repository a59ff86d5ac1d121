/*
 * Checks the systemd unit that runs the agent, from its exact text to systemd's own verdict on it.
 * The first two tests compare strings, so a change to the unit's wording or quoting has to be
 * repeated in them. The last writes units for awkward bundle names into a temporary folder and
 * runs systemd-analyze on each.
 */
#include "ProcessSupport.h"

#include <Platform/AgentUnit.h>

#include <Foundation/Files.h>

#include <gtest/gtest.h>

namespace keepalivetest {

using vossa::platform::agentUnitText;
using vossa::platform::execStartOf;

// Restart=always brings the agent back after a clean exit too, and PartOf stops it together with
// the graphical session.
TEST(AgentUnit, RunsTheBundlesAgentWithTheGraphicalSessionAndAlwaysRestartsIt) {
  EXPECT_EQ(vossa::platform::agentUnitName(), "app.vossa.Vossa.keepalive.service");
  EXPECT_EQ(agentUnitText("/opt/Applications/Vossa.app"),
            "[Unit]\n"
            "Description=Vossa keep-alive agent\n"
            "PartOf=graphical-session.target\n"
            "After=graphical-session.target\n"
            "\n"
            "[Service]\n"
            "Type=exec\n"
            "ExecStart=\"/opt/Applications/Vossa.app/Contents/MacOS/VossaKeepAlive\"\n"
            "Restart=always\n"
            "\n"
            "[Install]\n"
            "WantedBy=graphical-session.target\n");
  // The build's copy in the bundle is the text for the build's bundle.
  EXPECT_EQ(vossa::readFile(VOSSA_AGENT_UNIT), agentUnitText(VOSSA_BUNDLE_DIR));
}

TEST(AgentUnit, ExecStartQuotesThePathForSystemd) {
  // Percent and dollar signs are doubled because systemd expands both. Spaces, percent signs and
  // "ö" leave the program path in place; a quote, backslash, dollar sign, newline or invalid UTF-8
  // byte moves it into an argument of /usr/bin/env.
  const std::pair<std::string, std::string> cases[] = {
      {"/home/ann/Apps/My Vossa.app/X", R"("/home/ann/Apps/My Vossa.app/X")"},
      {"/home/ann/50% off.app/X", R"("/home/ann/50%% off.app/X")"},
      {"/home/jörg/Vossa.app/X", "\"/home/jörg/Vossa.app/X\""},
      {"/home/ann/\"Vossa\".app/X", R"(/usr/bin/env "/home/ann/\"Vossa\".app/X")"},
      {"/home/ann/it's.app/X", R"(/usr/bin/env "/home/ann/it's.app/X")"},
      {"/home/ann/a\\b.app/X", R"(/usr/bin/env "/home/ann/a\\b.app/X")"},
      {"/home/ann/$HOME.app/X", R"(/usr/bin/env "/home/ann/$$HOME.app/X")"},
      {"/home/ann/a\nb%.app/X", R"(/usr/bin/env "/home/ann/a\x0ab%%.app/X")"},
      {"/home/ann/\xff.app/X", R"(/usr/bin/env "/home/ann/\xff.app/X")"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(execStartOf(path), expected) << path;
}

// systemd's own reading of the unit, where systemd-analyze is installed.
TEST(AgentUnit, SystemdAcceptsTheUnitForBundlePathsWithSpacesQuotesAndPercentSigns) {
  if (::access("/usr/bin/systemd-analyze", X_OK) != 0) GTEST_SKIP() << "systemd-analyze is not installed";
  TempFolder t;
  for (const std::string name : {"Plain.app", "My \"Vossa\" 50%.app", "Two words.app"}) {
    SCOPED_TRACE(name);
    const std::string bundle = t / name;
    std::filesystem::create_directories(bundle + "/Contents/MacOS");
    // The verification also looks for the program ExecStart names, so an executable has to be
    // there.
    std::filesystem::copy_file("/bin/true", bundle + "/Contents/MacOS/VossaKeepAlive");
    const std::string unit = t / "app.vossa.Vossa.keepalive.service";
    writeText(unit, agentUnitText(bundle));
    const std::string output = t / "verify.txt";
    // The bundle's name appears only inside the unit, so its quotes never reach this shell
    // command.
    const std::string command = "/usr/bin/systemd-analyze verify '" + unit + "' >'" + output + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << vossa::readFile(output).value_or("");
    // Nothing at all to say about the unit.
    EXPECT_EQ(vossa::readFile(output).value_or("?").find("keepalive"), std::string::npos)
        << vossa::readFile(output).value_or("");
  }
}

}  // namespace keepalivetest
