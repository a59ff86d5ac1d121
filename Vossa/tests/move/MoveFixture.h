#pragma once
// The move's fixture: a temporary root, home and Bin, a bundle in the home's Downloads folder,
// scripted alerts and a recording starter. Every event is one line in `events`, in order.

#include "MoveToApplications.h"

#include <Foundation/Files.h>
#include <Foundation/UserDefaults.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace vossa::app::movetest {

namespace fs = std::filesystem;
using testsupport::TempFolder;

// A file that is missing reads as "", so a comparison with an expected text fails instead of
// throwing.
inline std::string readText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeText(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next step; an existing file is overwritten.
  std::ofstream(path) << text;
}

// A bundle with an executable and a marker naming its version.
inline void makeBundle(const std::string& path, const std::string& version) {
  // A stream creates files without execute permission, so the mode is set afterwards.
  writeText(path + "/Contents/MacOS/Vossa", "#!/bin/sh\n");
  ::chmod((path + "/Contents/MacOS/Vossa").c_str(), 0755);
  writeText(path + "/Contents/Resources/version", version);
}

// Every hidden temporary folder left in `folder`.
inline std::vector<std::string> leftovers(const std::string& folder) {
  std::vector<std::string> out;
  // With the error code a missing folder gives an empty result, not an exception.
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (entry.path().filename().string().starts_with(".Vossa.app.")) out.push_back(entry.path());
  return out;
}

class ScriptedAlerts final : public MoveAlerts {
 public:
  ScriptedAlerts(std::vector<std::string>& events, std::deque<MoveOfferAnswer>& answers)
      : events_(events), answers_(answers) {}
  MoveOfferAnswer offer() override {
    events_.push_back("offer");
    // With nothing queued the answer is a default one, which the tests count as "Not Now" with the
    // box unticked.
    if (answers_.empty()) return {};
    auto answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  void manualMove() override { events_.push_back("manualMove"); }

 private:
  std::vector<std::string>& events_;
  std::deque<MoveOfferAnswer>& answers_;
};

class MoveTest : public ::testing::Test {
 protected:
  // Declared first because the paths below are built from it, and so destroyed last, after the
  // defaults kept in it.
  TempFolder folder;
  std::string root = folder / "root";
  std::string home = folder / "home";
  std::string data = folder / "data";
  std::string downloads = folder / "home/Downloads";
  std::string bundle = downloads + "/Vossa.app";
  UserDefaults defaults{folder / "defaults.json"};
  std::vector<std::string> events;
  std::deque<MoveOfferAnswer> answers;
  // What the starter answers, and what the defaults held when it was asked.
  Expected<void, std::string> startResult{};
  std::optional<std::vector<std::string>> notedAtStart;
  std::vector<std::string> registrations;
  bool takeBackResult = true;

  MoveTest() {
    // Only the root itself is made, without an Applications folder; a test that wants that target
    // to fail puts a file there.
    fs::create_directories(root);
    fs::create_directories(home);
    makeBundle(bundle, "new");
  }

  MoveToApplications make(const std::string& at) {
    MoveToApplications::Places places;
    places.root = root;
    places.home = home;
    places.bundle = at;
    places.executable = at + "/Contents/MacOS/Vossa";
    places.trash.dataHome = data;
    MoveToApplications::Ports ports;
    ports.alerts = std::make_unique<ScriptedAlerts>(events, answers);
    ports.start = [this](const std::string& executable) {
      events.push_back("start " + executable);
      // Read at the moment of the start, as a look after the move could not tell whether the note
      // was written in time.
      notedAtStart = defaults.stringArray(moveReregisterKey);
      return startResult;
    };
    ports.giveUpPrimary = [this] { events.push_back("giveUp"); };
    ports.takeBackPrimary = [this] {
      events.push_back("takeBack");
      return takeBackResult;
    };
    ports.registrationsOn = [this] { return registrations; };
    // Only recorded: the process lives on, so the test can look at what the move left.
    ports.endProcess = [this] { events.push_back("exit 0"); };
    return MoveToApplications(defaults, std::move(places), std::move(ports));
  }
  MoveToApplications make() { return make(bundle); }
};

}  // namespace vossa::app::movetest
