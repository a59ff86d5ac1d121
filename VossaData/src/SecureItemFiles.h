#pragma once
// The keyring's stand-in where the machine has none to keep the secure store's items: one file per
// item, holding exactly what the keyring item would hold, in the application's data folder.
//
// The folder is created with mode 0700 when missing and each file is written whole with mode 0600
// (Foundation's writeFileAtomically), so another user never reads an item and a crash never leaves
// half of one. A file is named "<service>.<account>.json"; any byte of the service other than a
// letter, a digit, '-', '_' or '.' (and a leading '.'), and any byte of the account other than a
// letter, a digit, '-' or '_', is written as "%XX", so a name never leaves the folder and belongs to
// exactly one service and account.

#include <VossaData/SecureStore.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

namespace vossa::data {

class SecureItemFiles {
 public:
  // The most a file may hold; a larger one is not read.
  static constexpr std::size_t maxBytes = 1 << 20;

  SecureItemFiles(std::string folder, std::string service);

  // The file of the account: found with its bytes, noItem when there is none, unavailable when
  // something is there that cannot be read (not a regular file, too large, not permitted). Never
  // waits on a FIFO put in its place.
  SecureData read(std::string_view account) const;
  // Replaces the account's file with `bytes`, creating the folder when missing.
  std::error_code write(std::string_view account, std::string_view bytes) const;
  // Removes the account's file; true when there is none afterwards.
  bool remove(std::string_view account) const;
  // Removes the file of every account of the service.
  void removeAll() const;

  std::string path(std::string_view account) const;

 private:
  std::string folder_;
  std::string service_;
};

}  // namespace vossa::data
