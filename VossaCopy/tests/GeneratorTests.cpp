// The generator refuses a manifest that would make wrong members or ambiguous keys.

#include "TestSupport.h"

#include <gtest/gtest.h>

using copy_test::run;
using vossa::testsupport::TempFolder;

// Each case is one manifest that the generator must reject with exit status 1 and a telling
// message. The message is matched as a fragment, so the text around it may change.
TEST(ManifestGenerator, RefusesUnsoundManifests) {
  struct Case {
    std::string file, text, message;
  };
  // Starts after the opening brace and stops before the member list, so each case adds both. The
  // delimiter j is needed because member names such as "at(_:)" contain a bracket followed by a
  // quote, which would end a plain raw string.
  const std::string when = R"j("namespace": "Copy.When", "members": )j";
  const Case cases[] = {
      {"Copy.When.json", "{" + when + R"j([{"member": "at(_:)", "kind": "func",
         "args": [{"label": "at", "name": "time", "type": "text"}], "text": [{"arg": "time"}]}]})j",
       "has the label \"at\", the member says \"_\""},
      {"Copy.When.json", "{" + when + R"j([{"member": "a", "kind": "fixed", "text": "A", "comment": "x"}]})j",
       "unknown field \"comment\""},
      {"Copy.When.json", "{" + when + R"j([{"member": "a", "kind": "plain", "text": "A"}]})j", "kind must be"},
      {"Copy.Elsewhere.json", R"j({"namespace": "Copy.Elsewhere", "members": []})j", "unknown namespace"},
      {"Copy.Menus.json", "{" + when + "[]}", "is Copy.When.json"},
      {"Copy.When.json", "{" + when + R"j([{"member": "a(_:)", "kind": "func",
         "args": [{"label": "_", "name": "n", "type": "int"}], "text": [{"arg": "count"}]}]})j",
       "no argument or value named \"count\""},
      {"Copy.When.json", "{" + when + R"j([{"member": "a(_:)", "kind": "func",
         "args": [{"label": "_", "name": "n", "type": "int"}],
         "cases": [{"text": ["none"]}, {"when": "n == 1", "text": ["one"]}]}]})j",
       "only the last case goes without a condition"},
      {"Copy.When.json", "{" + when + R"j([{"member": "a", "kind": "keyed", "key": "k", "text": "A"},
         {"member": "b", "kind": "keyed", "key": "k", "text": "B"}]})j",
       "has another text elsewhere"},
      {"Copy.When.json", "{" + when + R"j([{"member": "a", "kind": "fixed", "text": "A"},
         {"member": "a", "kind": "fixed", "text": "A"}]})j",
       "listed twice"},
  };
  for (const auto& c : cases) {
    // A fresh folder for each case keeps an earlier manifest or output from affecting the next
    // run.
    TempFolder folder;
    const std::string manifest = vossa::joinPath(folder.path(), c.file);
    // A true result means that writing failed. The file name matters as well, since the generator
    // checks it against the namespace inside.
    ASSERT_FALSE(vossa::writeFileAtomically(manifest, c.text));
    auto r = run(VOSSA_COPY_GENERATOR, {vossa::joinPath(folder.path(), "out"), manifest});
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
}
