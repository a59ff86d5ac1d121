/*
 * Finds the picture for an app: a marker when it is not installed, the generic icon when the
 * catalog has no reference, otherwise an image made from a file or a theme name. Images are made
 * on first use and kept in one map for the process, failures included, until forgetAppIconImages
 * empties it. The map has no lock and holds pixmaps, so all of this belongs on the GUI thread.
 */
#include <VossaFeatures/AppIcons.h>

#include <Foundation/Logger.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/GenericAppIcon.h>
#include <VossaIdentity.h>

#include <QBuffer>
#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

constexpr int themeIconSide = 64;     // pixels a theme icon is made at
constexpr int vectorIconSide = 128;   // pixels a scalable file is drawn at
constexpr int largestIconSide = 256;  // a larger bitmap is scaled down to fit while decoding
constexpr int decodeLimitMegabytes = 64;

const Logger& logger() {
  static const Logger log(std::string(identity::identifierPrefix), "AppIcons");
  return log;
}

struct ReferenceHash {
  std::size_t operator()(const appcore::AppIcon& icon) const {
    // The kind sets a file apart from a theme name of the same text; on a collision the map falls
    // back on AppIcon's equality.
    return std::hash<std::string>{}(icon.value) ^ static_cast<std::size_t>(icon.kind);
  }
};

// The images made from references in this run.
std::unordered_map<appcore::AppIcon, QPixmap, ReferenceHash>& images() {
  static std::unordered_map<appcore::AppIcon, QPixmap, ReferenceHash> made;
  return made;
}

// The image of one reference, or why there is none.
struct Made {
  QImage image;
  std::string failure;
};

Made failed(std::string why) { return Made{QImage(), std::move(why)}; }

std::string errnoText(int error) { return std::strerror(error); }

// The whole of a regular file, opened without following it into a pipe or a device and without
// waiting on one, refused when empty or larger than the limit.
std::optional<QByteArray> readIconFile(const std::string& path, std::string& failure) {
  // O_NONBLOCK lets the open of a pipe without a writer return at once, O_NOCTTY keeps a terminal
  // from becoming the controlling one, and O_CLOEXEC keeps the descriptor out of programs started
  // later.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    failure = errnoText(errno);
    return std::nullopt;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // Asks the open descriptor, not the path, so the checks below hold for the very file that is
  // read even if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0) {
    failure = errnoText(errno);
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    failure = "not a regular file";
    return std::nullopt;
  }
  if (st.st_size <= 0) {
    failure = "empty";
    return std::nullopt;
  }
  // Checked before the buffer is sized, so a huge file costs no memory.
  if (st.st_size > maximumIconFileBytes) {
    failure = "larger than " + std::to_string(maximumIconFileBytes) + " bytes";
    return std::nullopt;
  }
  QByteArray data;
  data.resize(static_cast<qsizetype>(st.st_size));
  qsizetype filled = 0;
  while (filled < data.size()) {
    const ssize_t n = ::read(fd, data.data() + filled, static_cast<std::size_t>(data.size() - filled));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failure = errnoText(errno);
      return std::nullopt;
    }
    if (n == 0) break;  // shrank while read: decode what there is
    filled += n;
  }
  // Cuts off the part never written: with 1000 bytes announced and 600 read, the last 400 would be
  // uninitialised. A file that grew is read only up to its first size.
  data.truncate(filled);
  if (data.isEmpty()) {
    failure = "empty";
    return std::nullopt;
  }
  return data;
}

// A size that fits `size` inside a square of `side`, aspect kept.
QSize fitted(const QSize& size, int side) {
  // 512 by 128 in a side of 256 gives 256 by 64. 4000 by 4 would round down to 256 by 0, so both
  // sides are raised to at least 1.
  return size.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

Made fromFile(const std::string& path) {
  std::string failure;
  auto data = readIconFile(path, failure);
  if (!data) return failed(failure);
  QBuffer buffer(&*data);
  buffer.open(QIODevice::ReadOnly);
  // The last dot or slash decides: "a/Icon.PNG" gives "png", while "icons.d/app" stops at the
  // slash and gives no suffix.
  const auto dot = path.find_last_of("./");
  const QByteArray suffix = dot != std::string::npos && path[dot] == '.'
                                ? QByteArray::fromStdString(path.substr(dot + 1)).toLower()
                                : QByteArray();
  QImageReader reader(&buffer, suffix);
  // This is one setting for the whole process, in megabytes; an image that needs more fails to
  // decode.
  reader.setAllocationLimit(decodeLimitMegabytes);
  const QSize natural = reader.size();
  const bool vector = reader.format() == "svg" || reader.format() == "svgz";
  if (natural.isValid() && !natural.isEmpty()) {
    // A vector is drawn at 128 whether it is smaller or larger by nature. A bitmap is only ever
    // reduced: 512 by 512 becomes 256 by 256, and 48 by 48 stays.
    if (vector) {
      reader.setScaledSize(fitted(natural, vectorIconSide));
    } else if (natural.width() > largestIconSide || natural.height() > largestIconSide) {
      reader.setScaledSize(fitted(natural, largestIconSide));
    }
  }
  QImage image = reader.read();
  if (image.isNull()) return failed("not an image (" + reader.errorString().toStdString() + ")");
  return Made{std::move(image), {}};
}

Made fromTheme(const std::string& name) {
  if (name.empty()) return failed("an empty theme name");
  if (name.find('/') != std::string::npos || name.find("..") != std::string::npos)
    return failed("a theme name may hold no \"/\" or \"..\"");
  const QIcon icon = QIcon::fromTheme(QString::fromStdString(name));
  if (icon.isNull()) return failed("no icon theme holds it");
  // The ratio of 1.0 keeps the result at 64 pixels or fewer on dense screens too.
  QImage image = icon.pixmap(QSize(themeIconSide, themeIconSide), 1.0).toImage();
  if (image.isNull()) return failed("its theme icon draws nothing");
  return Made{std::move(image), {}};
}

// The image of a reference, made on its first use; one that gives none is the generic icon.
const QPixmap& imageOf(const appcore::AppIcon& reference) {
  auto& made = images();
  if (auto it = made.find(reference); it != made.end()) return it->second;
  Made result = reference.kind == appcore::AppIcon::Kind::file ? fromFile(reference.value) : fromTheme(reference.value);
  QPixmap pixmap;
  if (!result.image.isNull()) {
    result.image.setDevicePixelRatio(1.0);
    pixmap = QPixmap::fromImage(std::move(result.image));
  }
  // The step from image to pixmap can fail as well, and then no reason has been recorded yet.
  if (pixmap.isNull()) {
    if (result.failure.empty()) result.failure = "no image";
    logger().notice("The app icon %{public}s %{public}s gives no image (%{public}s): the generic icon stands in",
                    reference.kind == appcore::AppIcon::Kind::file ? "file" : "theme name", reference.value,
                    result.failure);
    pixmap = design::genericAppIcon();
  }
  // The generic icon is stored under the reference too, so a failing one is tried and logged once.
  // Later insertions leave the returned reference valid; clearing the map does not.
  return made.emplace(reference, std::move(pixmap)).first->second;
}

}  // namespace VOSSA_FILE
}  // namespace

design::AppIcon appIcon(const domain::AppID& id, appcore::AppCatalog& catalog) {
  if (!catalog.isInstalled(id)) return design::AppIcon::notInstalled();
  const auto reference = catalog.icon(id);
  if (!reference) return design::AppIcon::image(design::genericAppIcon());
  return design::AppIcon::image(VOSSA_FILE::imageOf(*reference));
}

void forgetAppIconImages() { VOSSA_FILE::images().clear(); }

AppIconImage::AppIconImage(design::AppIcon icon, double side, QWidget* parent)
    : design::AppIconView({std::move(icon), side}, parent) {
  design::setAccessibilityHidden(this);
}

}  // namespace vossa::features
