#include <VossaFeatures/ItemProvider.h>

#include <QMimeData>
#include <QString>

#include <sys/stat.h>

#include <utility>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

// The local path of a file URL when it is a regular file or a folder. stat() only looks at the
// inode, so a FIFO or a device is refused without being opened.
std::optional<std::string> readablePath(const std::optional<QUrl>& url) {
  if (!url || !isLocalFileURL(*url)) return std::nullopt;
  const std::string path = url->toLocalFile().toStdString();
  if (path.empty() || path.front() != '/') return std::nullopt;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return std::nullopt;
  return path;
}

}  // namespace VOSSA_FILE
}  // namespace

bool isLocalFileURL(const QUrl& url) { return url.isValid() && url.isLocalFile() && url.host().isEmpty(); }

void MimeItemProvider::loadFileURL(Delivery done) {
  std::optional<QUrl> answer;
  if (url_.isValid()) answer = url_;
  executor_.post([done = std::move(done), answer = std::move(answer)] { done(answer); });
}

std::vector<std::shared_ptr<ItemProvider>> itemProviders(const QMimeData& data, MainExecutor& executor) {
  std::vector<std::shared_ptr<ItemProvider>> items;
  if (!data.hasUrls()) return items;
  for (const QUrl& url : data.urls()) items.push_back(std::make_shared<MimeItemProvider>(url, executor));
  return items;
}

void urlFrom(ItemProvider& provider, std::function<void(std::optional<std::string>)> done) {
  provider.loadFileURL([done = std::move(done)](std::optional<QUrl> url) { done(VOSSA_FILE::readablePath(url)); });
}

}  // namespace vossa::features
