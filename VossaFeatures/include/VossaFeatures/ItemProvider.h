#pragma once
// What a dragged or pasted item offers: one file URL, loaded later.
//
// A drag or the clipboard hands its items over as providers. A provider tells at once whether its
// item carries a file URL; the URL itself comes later, through a callback on the main thread that
// never runs before loadFileURL has returned, and at most once (a provider may never answer).
// urlFrom() turns that answer into a path the app catalogue may read.
//
// Dropped and pasted URLs come from any program: only a local file URL counts, and urlFrom gives
// a path only for a regular file or a folder, which it merely stat()s. Nothing an item names is
// opened here, let alone run; a FIFO or a device, whose opening would block the main thread, never
// reaches the catalogue.
//
// Main thread only, apart from the provider's own loading, which is its business.

#include <Foundation/MainExecutor.h>

#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMimeData;

namespace vossa::features {

class ItemProvider {
 public:
  using Delivery = std::function<void(std::optional<QUrl>)>;

  virtual ~ItemProvider() = default;

  // Whether the item carries a file URL: a "file:" URL of this computer. A web address or plain
  // text does not.
  virtual bool offersFileURL() const = 0;
  // Calls `done` later on the main thread with the item's URL, or with none when it has none.
  // The provider need not outlive the call: whatever the answer needs travels with `done`.
  virtual void loadFileURL(Delivery done) = 0;
};

// Whether `url` names a file of this computer: the "file" scheme and no other host.
bool isLocalFileURL(const QUrl& url);

// The live provider of one URL read out of a drag's or the clipboard's data. It keeps its own copy
// of the URL (a drag's data ends with the drag) and delivers it through the executor.
class MimeItemProvider final : public ItemProvider {
 public:
  MimeItemProvider(QUrl url, MainExecutor& executor) : url_(std::move(url)), executor_(executor) {}

  bool offersFileURL() const override { return isLocalFileURL(url_); }
  void loadFileURL(Delivery done) override;

 private:
  QUrl url_;
  MainExecutor& executor_;
};

// The items of `data`: one live provider per URL of its "text/uri-list", in its order; none for
// data without one (plain text, an image).
std::vector<std::shared_ptr<ItemProvider>> itemProviders(const QMimeData& data, MainExecutor& executor);

// Loads `provider`'s URL and hands `done`, later on the main thread, the path it names when that is
// a local file URL of a regular file or a folder (following symbolic links); none for no URL,
// another scheme or host, a missing path, a FIFO, a device or a socket. `done` is called at most
// once, and never when the provider never answers.
void urlFrom(ItemProvider& provider, std::function<void(std::optional<std::string>)> done);

}  // namespace vossa::features
