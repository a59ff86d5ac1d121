// The list editor on the private X server: the sheet presented over a plain window as every sheet
// is (its picture kept in review/), the keyboard in its name field; two desktop entries put on the X clipboard as file URLs by
// another program (xclip), then Ctrl+V over the apps area adds both applications in the
// clipboard's order; Escape closes the sheet through its `close`.

#include <VossaFeatures/Lists/ListEditorDraft.h>
#include <VossaFeatures/Lists/ListEditorSheet.h>
#include <VossaFeatures/SheetPresentation.h>
#include <VossaFeatures/SheetScaffold.h>

#include <x11/X11Testing.h>

#include "support/DropKit.h"

#include <Platform/FakeWorkspace.h>
#include <VossaAppCore/SystemAppCatalog.h>
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using namespace vossa::design::x11_testing;
namespace modeltest = vossa::appcore::modeltest;
using Strings = std::vector<std::string>;

TEST(ListEditorSheetX11, AppsPastedFromAnotherProgramComeInOrderAndEscapeCloses) {
  modeltest::AppModelKit kit;
  platform::FakeWorkspace workspace;
  drop_kit::DropFolder files;
  const std::string sketch = files.entry("org.example.Sketch.desktop", "Sketch Pad");
  const std::string paper = files.entry("org.example.Paper.desktop", "Paper Notes");
  appcore::AppEnvironment env = kit.environment();
  env.catalog = std::make_shared<appcore::SystemAppCatalog>(
      workspace, kit.exec, appcore::SystemAppCatalogOptions{.root = files.path(), .locale = std::nullopt});
  auto model = kit.makeModel(std::move(env));
  const domain::AppList reading = modeltest::testList({.name = "Reading", .websites = {"news.example"}});
  appcore::AppModelTestAccess::setLists(*model, {reading});

  auto window = std::make_unique<QWidget>();
  window->setWindowTitle(QStringLiteral("Beneath"));
  auto* column = new QVBoxLayout(window.get());
  column->addWidget(new QLabel(QStringLiteral("A plain window"), window.get()));
  window->setGeometry(40, 60, 760, 820);
  window->show();
  ASSERT_TRUE(eventually([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
  ASSERT_TRUE(activate(*window));

  int closes = 0;
  QPointer<SheetPresentation> presentation;
  auto* sheet = new ListEditorSheet(
      *model,
      [&] {
        ++closes;
        if (presentation) presentation->dismiss();
      },
      std::nullopt, std::make_unique<ListEditorDraft>(*model, reading.id, std::nullopt), false);
  presentation = new SheetPresentation(sheet, window.get(), 560, 640, [] {});
  presentation->present();
  ASSERT_TRUE(eventually([&] { return presentation->windowHandle() && presentation->windowHandle()->isExposed(); }));
  ASSERT_TRUE(eventually([&] { return presentation->isActiveWindow(); }));
  EXPECT_TRUE(eventually([&] {
    kit.exec.runUntilIdle();
    return sheet->nameField()->formWidget()->hasFocus();
  })) << "the keyboard does not start in the name field";

  // Another program owns the clipboard, offering the two entries as a file manager copies files.
  QProcess xclip;
  xclip.start(QStringLiteral("xclip"),
              {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
               QStringLiteral("-t"), QStringLiteral("text/uri-list")});
  ASSERT_TRUE(xclip.waitForStarted()) << "xclip is missing (scripts/deps/VossaFeatures.apt)";
  const QByteArray uris = QUrl::fromLocalFile(QString::fromStdString(sketch)).toEncoded() + "\r\n" +
                          QUrl::fromLocalFile(QString::fromStdString(paper)).toEncoded() + "\r\n";
  xclip.write(uris);
  xclip.closeWriteChannel();
  ASSERT_TRUE(eventually([]() -> bool {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasUrls() && data->urls().size() == 2;
  })) << "the clipboard never offered the files";

  // A click on the apps area's title puts the keyboard there, then Ctrl+V as a person pastes.
  const QPoint title = sheet->appsArea()->mapToGlobal(QPoint(20, 8));
  ASSERT_TRUE(xdotool({"mousemove", "--sync", std::to_string(title.x()), std::to_string(title.y())}));
  ASSERT_TRUE(xdotool({"click", "1"}));
  ASSERT_TRUE(eventually([&] { return sheet->appsArea()->hasFocus(); })) << "the click left the focus elsewhere";
  ASSERT_TRUE(xdotool({"key", "ctrl+v"}));
  const auto pumped = [&](const std::function<bool()>& done, std::chrono::milliseconds patience) {
    return eventually(
        [&] {
          kit.exec.runUntilIdle();
          return done();
        },
        patience);
  };
  const auto names = [&] {
    Strings out;
    for (const domain::AppRef& app : sheet->draft().list->apps()) out.push_back(app.name);
    return out;
  };
  EXPECT_TRUE(pumped([&] { return names().size() == 2; }, std::chrono::seconds(20)));
  pumped([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(names(), (Strings{"Sketch Pad", "Paper Notes"}));

  QDir().mkpath(QStringLiteral("review"));
  EXPECT_TRUE(QApplication::primaryScreen()
                  ->grabWindow(presentation->winId())
                  .save(QStringLiteral("review/list-editor-x11.png")));

  ASSERT_TRUE(xdotool({"key", "Escape"}));
  EXPECT_TRUE(eventually([&] { return closes == 1; }));
  EXPECT_TRUE(eventually([&] { return !presentation || !presentation->isVisible(); }));
  EXPECT_EQ(model->list(reading.id), reading) << "nothing stored";

  // Taking the clipboard back ends xclip.
  QApplication::clipboard()->clear();
  if (!xclip.waitForFinished(10000)) xclip.kill();
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
