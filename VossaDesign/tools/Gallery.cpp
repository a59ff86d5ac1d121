// vossa-gallery: shows the component gallery in a window of its own, for a developer looking at the
// design components; not shipped. `--filter TEXT` starts it filtered to the groups whose names
// contain TEXT; `--capture FILE.png` renders the whole scrolled column offscreen to a PNG instead of
// opening a window.
//
//   vossa-gallery [--filter TEXT] [--capture FILE.png]

#include <Foundation/Bundle.h>
#include <VossaDesign/ComponentGallery.h>
#include <VossaDesign/LanguageType.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace vossa::design;

namespace {
namespace VOSSA_FILE {

constexpr int usageStatus = 64;

struct Options {
  std::optional<QString> filter;
  std::optional<QString> capture;
  bool help = false;
};

std::string usage() {
  std::string groups;
  for (const SampleGroup& group : ComponentSamples::groups()) {
    if (!groups.empty()) groups += ", ";
    groups += group.id().toStdString();
  }
  return "usage: vossa-gallery [--filter TEXT] [--capture FILE.png]\ngroups: " + groups + "\n";
}

// The options, or the reason they cannot be used.
std::optional<std::string> parse(const std::vector<std::string>& arguments, Options& options) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& name = arguments[i];
    if (name == "--help" || name == "-h") {
      options.help = true;
      continue;
    }
    if (name != "--filter" && name != "--capture") return "unknown option \"" + name + "\"";
    if (i + 1 >= arguments.size()) return name + " needs a value";
    const QString value = QString::fromLocal8Bit(arguments[++i].c_str());
    if (name == "--filter") {
      if (filteredGroupIds(ComponentSamples::groups(), value).empty())
        return "no group is named like \"" + arguments[i] + "\"";
      options.filter = value;
    } else {
      if (value.isEmpty()) return "--capture needs a file";
      options.capture = value;
    }
  }
  return std::nullopt;
}

}  // namespace VOSSA_FILE
}  // namespace

int main(int argc, char** argv) {
  using namespace VOSSA_FILE;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // A capture needs no display: look at the arguments before Qt picks a platform.
  for (std::size_t i = 0; i + 1 < arguments.size(); ++i)
    if (arguments[i] == "--capture") setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  registerSystemFonts();
  for (const auto& resources : vossa::resourceFolderCandidates()) {
    if (!LanguageType::fontFiles(resources + "/Fonts").empty()) {
      LanguageType::registerFonts(resources + "/Fonts");
      break;
    }
  }

  Options options;
  if (auto error = parse(arguments, options)) {
    std::fprintf(stderr, "vossa-gallery: %s\n%s", error->c_str(), usage().c_str());
    return usageStatus;
  }
  if (options.help) {
    std::fputs(usage().c_str(), stdout);
    return 0;
  }

  ComponentGallery gallery;
  gallery.setWindowTitle(QStringLiteral("Vossa components"));
  if (options.filter) gallery.setFilter(*options.filter);
  gallery.resize(gallery.sizeHint());
  if (options.capture) {
    gallery.setAttribute(Qt::WA_DontShowOnScreen);
    gallery.show();
    const QImage picture = gallery.captureContent();
    if (!picture.save(*options.capture)) {
      std::fprintf(stderr, "vossa-gallery: cannot write %s\n", options.capture->toLocal8Bit().constData());
      return 1;
    }
    std::printf("%s\n", options.capture->toLocal8Bit().constData());
    return 0;
  }
  // Typing filters at once.
  gallery.filterField()->setFocus();
  gallery.show();
  return app.exec();
}
