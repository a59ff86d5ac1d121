#pragma once
// What the application-drop tests share: item providers that answer when the test wants (posted
// through the executor, held until the test delivers, or never), a catalogue that records the
// paths it is asked about, and a folder of desktop entries, bundles and other files to drop.

#include <VossaAppCore/AppCatalog.h>
#include <VossaAppCore/InstalledApp.h>
#include <VossaFeatures/ItemProvider.h>

#include <Foundation/MainExecutor.h>
#include <support/TempFolder.h>

#include <QString>
#include <QUrl>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vossa::features::drop_kit {

class FakeItemProvider final : public ItemProvider {
 public:
  // An item that offers `url` (or no URL) and delivers it through `executor`, or holds the
  // delivery until deliver() when `executor` is null.
  FakeItemProvider(std::optional<QUrl> url, MainExecutor* executor, bool offers = true)
      : url_(std::move(url)), executor_(executor), offers_(offers) {}

  static std::shared_ptr<FakeItemProvider> file(const std::string& path, MainExecutor& executor) {
    return std::make_shared<FakeItemProvider>(QUrl::fromLocalFile(QString::fromStdString(path)), &executor);
  }
  static std::shared_ptr<FakeItemProvider> held(const std::string& path) {
    return std::make_shared<FakeItemProvider>(QUrl::fromLocalFile(QString::fromStdString(path)), nullptr);
  }

  bool offersFileURL() const override { return offers_; }
  void loadFileURL(Delivery done) override {
    ++loads;
    if (!executor_) {
      pending_ = std::move(done);
      return;
    }
    executor_->post([done = std::move(done), url = url_] { done(url); });
  }
  // Hands a held delivery its URL; whether one was waiting.
  bool deliver() {
    auto done = std::exchange(pending_, nullptr);
    if (!done) return false;
    done(url_);
    return true;
  }

  int loads = 0;

 private:
  std::optional<QUrl> url_;
  MainExecutor* executor_;
  bool offers_;
  Delivery pending_;
};

// Passes every question to `inner` and remembers the paths appAt was asked about.
class RecordingCatalog final : public appcore::AppCatalog {
 public:
  explicit RecordingCatalog(appcore::AppCatalog& inner) : inner_(inner) {}

  std::optional<appcore::InstalledApp> app(const domain::AppID& id) override { return inner_.app(id); }
  std::optional<appcore::AppIcon> icon(const domain::AppID& id) override { return inner_.icon(id); }
  std::vector<appcore::InstalledApp> installedApps() override { return inner_.installedApps(); }
  std::optional<appcore::InstalledApp> appAt(const std::string& url) override {
    asked.push_back(url);
    return inner_.appAt(url);
  }

  std::vector<std::string> asked;

 private:
  appcore::AppCatalog& inner_;
};

// Files to drop, in a folder of their own.
class DropFolder {
 public:
  // A desktop entry of an application called `name`.
  std::string entry(const std::string& file, const std::string& name) {
    return write(file, "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n");
  }
  // An application bundle (a "<name>.app" folder with its information dictionary).
  std::string bundle(const std::string& name, const std::string& identifier) {
    const std::string path = folder_ / (name + ".app");
    std::filesystem::create_directories(path + "/Contents");
    std::ofstream(path + "/Contents/Info.json") << R"({"CFBundleIdentifier": ")" << identifier << R"("})";
    return path;
  }
  std::string write(const std::string& file, const std::string& text) {
    const std::string path = folder_ / file;
    std::ofstream(path) << text;
    return path;
  }
  std::string fifo(const std::string& file) {
    const std::string path = folder_ / file;
    ::mkfifo(path.c_str(), 0600);
    return path;
  }
  const std::string& path() const { return folder_.path(); }

 private:
  testsupport::TempFolder folder_;
};

}  // namespace vossa::features::drop_kit
