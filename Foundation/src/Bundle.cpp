/*
 * Works out where a program's resources lie, starting from the path of the running executable and
 * that of the binary holding this code. Each path becomes a pair of bundle and resource folders,
 * and the existing ones are merged into an ordered list for a lookup by name. File-system errors
 * end as an empty path, false or no value.
 */
#include <Foundation/Bundle.h>
#include <Foundation/Files.h>

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace vossa {

namespace {
namespace VOSSA_FILE {

namespace fs = std::filesystem;

// Its address lies in whichever binary this code is linked into, which lets dladdr name that file.
struct CodeAnchor {
  static void anchor() {}
};

// The file that holds this code: a shared library, or the program itself.
std::string codeFilePath() {
  Dl_info info{};
  // A bare name without a slash would be resolved against the working directory, so it falls
  // through to executablePath().
  if (dladdr(reinterpret_cast<void*>(&CodeAnchor::anchor), &info) && info.dli_fname &&
      std::string_view(info.dli_fname).find('/') != std::string_view::npos) {
    std::error_code ec;
    auto p = fs::canonical(info.dli_fname, ec);
    if (!ec) return p.string();
  }
  return executablePath();
}

}  // namespace VOSSA_FILE
}  // namespace

bool isDirectory(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

BundlePlaces bundlePlacesOf(const std::string& executable) {
  namespace fs = std::filesystem;
  if (executable.empty()) return {};
  const fs::path dir = fs::path(executable).parent_path();
  // "/a/X.app/Contents/MacOS/x" gives "/a/X.app" and "/a/X.app/Contents/Resources"; "/usr/bin/x"
  // gives "/usr/bin" twice.
  if (dir.filename() == "MacOS" && dir.parent_path().filename() == "Contents") {
    const fs::path bundle = dir.parent_path().parent_path();
    return {bundle.string(), (bundle / "Contents" / "Resources").string()};
  }
  return {dir.string(), dir.string()};
}

std::string executablePath() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

std::vector<std::string> resourceFolderCandidates() {
  const auto main = bundlePlacesOf(executablePath());
  const auto code = bundlePlacesOf(VOSSA_FILE::codeFilePath());
  std::vector<std::string> out;
  // Order is priority, as findResourceBundle() returns the first match. Outside a bundle
  // main.bundle repeats main.resources and is dropped below.
  for (const auto& folder : {main.resources, code.resources, main.bundle}) {
    if (folder.empty() || !isDirectory(folder)) continue;
    if (std::find(out.begin(), out.end(), folder) == out.end()) out.push_back(folder);
  }
  return out;
}

std::optional<std::string> findResourceBundle(std::string_view name, const std::vector<std::string>& folders) {
  for (const auto& folder : folders) {
    if (folder.empty()) continue;
    std::string bundle = joinPath(folder, name);
    if (isDirectory(bundle)) return bundle;
  }
  return std::nullopt;
}

std::optional<std::string> bundleIconFile(const std::string& bundle, const std::optional<std::string>& iconFileName) {
  // Only a single path component is accepted, so the name cannot lead out of the resources folder.
  if (!iconFileName || iconFileName->empty() || iconFileName->find('/') != std::string::npos || *iconFileName == "." ||
      *iconFileName == "..")
    return std::nullopt;
  const std::string base = joinPath(joinPath(bundle, "Contents/Resources"), *iconFileName);
  // The bare name goes first, so "icon.png" matches as written, while "icon" goes on to
  // "icon.png", then "icon.svg".
  for (const char* extension : {"", ".png", ".svg"}) {
    std::error_code ec;
    const std::string candidate = base + extension;
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

}  // namespace vossa
