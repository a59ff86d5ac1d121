// Our browser extension's files, read as the browser reads them: what the manifest lets pages and
// the extension do, and that the worker speaks the application's messages.

#include <VossaBlocking/BrowserMessages.h>

#include <Foundation/Files.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace {
namespace VOSSA_FILE {

namespace messages = vossa::blocking::browser_messages;

const std::filesystem::path extensionFolder = std::filesystem::path(VOSSA_EXTENSION_KEY_FILE).parent_path();

std::string read(const std::string& name) {
  auto text = vossa::readFile((extensionFolder / name).string());
  EXPECT_TRUE(text) << name << " is missing";
  return text ? *text : std::string();
}

TEST(BrowserExtension, ManifestOpensNothingToPagesAndCarriesTheKeyOfTheHostsOrigin) {
  const auto manifest = nlohmann::json::parse(read("manifest.json"));
  ASSERT_TRUE(manifest.is_object());
  EXPECT_EQ(manifest.value("manifest_version", 0), 3);
  // No way in from a web page: no scripts in pages, no messages from sites, no pages of ours.
  for (const char* key : {"content_scripts", "externally_connectable", "web_accessible_resources",
                          "host_permissions", "optional_permissions", "optional_host_permissions"})
    EXPECT_FALSE(manifest.contains(key)) << key;
  EXPECT_EQ(manifest.at("permissions"), nlohmann::json::array({"tabs", "nativeMessaging", "webNavigation"}));
  EXPECT_EQ(manifest.value("incognito", ""), "spanning");
  // The key fixes the extension's id, which the host manifest names as its only allowed origin.
  EXPECT_EQ(manifest.value("key", ""), messages::extensionPublicKey());
  const auto hostManifest = nlohmann::json::parse(*messages::hostManifest("/usr/lib/vossa/vossa-browser-host"));
  EXPECT_EQ(hostManifest.at("allowed_origins"), nlohmann::json::array({messages::extensionOrigin()}));

  const std::string worker = manifest.at("background").value("service_worker", "");
  EXPECT_FALSE(read(worker).empty());
}

TEST(BrowserExtension, WorkerConnectsToOurHostAndAnswersEveryOperation) {
  const auto worker = read("background.js");
  EXPECT_NE(worker.find("connectNative(hostName)"), std::string::npos);
  EXPECT_NE(worker.find("'" + std::string(messages::hostName) + "'"), std::string::npos);
  using Operation = messages::Request;
  for (auto operation : {messages::Operation::activeTabURL, messages::Operation::setActiveTabURL,
                         messages::Operation::closeActiveTab, messages::Operation::goBack,
                         messages::Operation::windowMode}) {
    const auto request = nlohmann::json::parse(*messages::encode(Operation{1, operation, "https://a.example/"}));
    const std::string name = request.at("op");
    EXPECT_NE(worker.find("case '" + name + "':"), std::string::npos) << name;
  }
  // The worker's notice, in the form the application reads.
  EXPECT_NE(worker.find("postMessage({notice: 'frontTab'})"), std::string::npos);
  EXPECT_EQ(messages::decodeNotice(R"({"notice":"frontTab"})").value(), messages::Notice::frontTab);
}

}  // namespace VOSSA_FILE
}  // namespace
