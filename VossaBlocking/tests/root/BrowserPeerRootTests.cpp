// A connection to the browsers' socket from another user is refused, whatever started it (label
// "root": the test acts as the uid 4242, which needs no account).

#include "../BrowserHostFixture.h"

#include <filesystem>

using namespace browserhost;

namespace {
namespace VOSSA_FILE {

constexpr uid_t peerTestUser = 4242;

using BrowserPeerAsRoot = BrowserHostFixture;

TEST_F(BrowserPeerAsRoot, RefusesAPeerOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user (uid 4242)";

  // A socket and a browser program that the test user can reach.
  const std::string open = folder / "open";
  std::filesystem::create_directories(open);
  ::chmod(folder.path().c_str(), 0755);
  ::chmod(open.c_str(), 0755);
  const std::string browser = open + "/chromium";
  std::filesystem::copy_file(VOSSA_FAKE_BROWSER, browser);
  ::chmod(browser.c_str(), 0755);
  options.socketPath = open + "/browsers.sock";
  startHost();
  ::chmod(options.socketPath.c_str(), 0666);

  vossa::LogCapture log;
  const std::string user = std::to_string(peerTestUser);
  auto& peer = spawn({"/usr/bin/setpriv", "--reuid=" + user, "--regid=" + user, "--clear-groups", "--", browser, "--peer",
                      options.socketPath, "--send", hex(messages::frame(R"({"id":1,"result":"x"})"))});
  ASSERT_TRUE(vossa::testsupport::runUntil(executor, [&] { return peer.status().has_value(); }));
  EXPECT_EQ(peer.status(), 0) << "it got in, and was closed";
  EXPECT_TRUE(log.contains("Refused a browser connection from another user (4242)"));
  EXPECT_TRUE(host->connectedBrowsers().empty());
}

TEST_F(BrowserPeerAsRoot, LeavesANativeMessagingFolderOfAnotherUserUnwritten) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a folder of another user (uid 4242)";
  const std::string hosts = folder / "config/chromium/NativeMessagingHosts";
  std::filesystem::create_directories(hosts);
  ASSERT_EQ(::chown(hosts.c_str(), peerTestUser, peerTestUser), 0);
  EXPECT_FALSE(ExtensionScriptHost::writeHostManifest(hosts, VOSSA_BROWSER_HOST));
  EXPECT_TRUE(std::filesystem::is_empty(hosts));
}

}  // namespace VOSSA_FILE
}  // namespace
