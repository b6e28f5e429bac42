// Opening a support bundle in the window: "Open Bundle…", a dropped SorrelSupport*.zip, and the
// one message of a bundle that cannot be read, after which the window works as before.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/zip_fixture.h"
#include "ui/log_view/log_text_view.h"
#include "ui/tabs/collect_tab.h"
#include "ui/tabs/log_viewer_tab.h"
#include "window_fixture.h"

namespace sorrel {
namespace {

const std::string kLog =
    "03/14/24 09:00:00 [1](2) [Info] started\r\n"
    "03/14/24 09:00:01 [1](2) [Error] failed\r\n"
    "   at Frame()\r\n";

struct BundleWindow : testing::ControlledWindow {
  std::vector<std::string> dialog_folders;
  std::string write(const std::string& name, const std::string& bytes) const {
    const auto path = dir.path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  void choose_and_click(const std::string& path) {
    shown.window->bundle_file_dialog = [this, path](const std::string& folder) {
      dialog_folders.push_back(folder);
      return std::optional<std::string>(path);
    };
    QTest::mouseClick(shown.window->open_bundle_btn, Qt::LeftButton);
    testing::run_posted();
  }
  // Drops `path` on `target` as a file manager would; whether the drop was taken.
  static bool drop(QWidget* target, const std::string& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    testing::run_posted();
    return dropped.isAccepted();
  }
};

std::string bundle_bytes() {
  return testing::zip_of_parts({{"SorrelSupport.log", "03/07/2025 02:05:09 PM - Hostname: PC-1\r\n"},
                                {"Sorrel.Log", kLog},
                                {"application.evtx", "\x01"}});
}

TEST(OpenBundle, TheButtonOpensTheBundlesLogInTheViewer) {
  BundleWindow window;
  const std::string path = window.write("SorrelSupport2026-12-16-10-00-00.zip", bundle_bytes());
  window.choose_and_click(path);
  EXPECT_EQ(window.shown.window->tabview->currentWidget(), window.shown.window->log_viewer_page);
  EXPECT_EQ(window.tab.log_file_var(), "Sorrel.Log (SorrelSupport2026-12-16-10-00-00.zip)");
  EXPECT_EQ(window.tab.lv_line_count->text(), "3 lines");
  EXPECT_EQ(window.tab.log_file_dropdown->count(), 2);
  EXPECT_TRUE(window.tab.lv_feedback->text().isEmpty());
  // The dialog starts where this computer's bundles land.
  EXPECT_EQ(window.dialog_folders,
            std::vector<std::string>{window.shown.window->collect_tab->output_path->text().toStdString()});
  // Cancelled, nothing changes.
  window.shown.window->tabview->setCurrentIndex(0);
  window.shown.window->bundle_file_dialog = [](const std::string&) { return std::optional<std::string>(); };
  QTest::mouseClick(window.shown.window->open_bundle_btn, Qt::LeftButton);
  EXPECT_EQ(window.shown.window->tabview->currentIndex(), 0);
}

TEST(OpenBundle, ABadBundleGivesOneMessageAndTheWindowGoesOn) {
  BundleWindow window;
  const std::string good = window.write("SorrelSupport-good.zip", bundle_bytes());
  window.choose_and_click(good);
  const QString shown = window.tab.log_file_var();
  window.shown.window->tabview->setCurrentIndex(0);
  const std::string bad = bundle_bytes();
  for (const std::string& bytes :
       {std::string("not a zip"), bad.substr(0, bad.size() / 2), testing::zip_of("other.txt", "x", 0)}) {
    window.tab.show_log_feedback("");
    window.choose_and_click(window.write("SorrelSupport-bad.zip", bytes));
    // The viewer says why, and keeps the log it showed.
    EXPECT_EQ(window.shown.window->tabview->currentWidget(), window.shown.window->log_viewer_page);
    EXPECT_TRUE(window.tab.lv_feedback->text().startsWith("Cannot open the bundle 'SorrelSupport-bad.zip': "))
        << window.tab.lv_feedback->text().toStdString();
    EXPECT_EQ(window.tab.log_file_var(), shown);
    EXPECT_EQ(window.tab.lv_line_count->text(), "3 lines");
  }
  // Still usable: a log file loads as before.
  window.browse(window.write("plain.log", kLog));
  EXPECT_EQ(window.tab.log_file_var(), "plain.log");
}

TEST(OpenBundle, ADroppedSupportZipOpensAsABundleAnywhereOnTheWindow) {
  BundleWindow window;
  const std::string path = window.write("SorrelSupport2026-12-16-10-00-00.zip", bundle_bytes());
  // On the Collect page the window takes it; on the viewer its own drop handling does.
  EXPECT_TRUE(BundleWindow::drop(window.shown.window.get(), path));
  EXPECT_EQ(window.shown.window->tabview->currentWidget(), window.shown.window->log_viewer_page);
  EXPECT_EQ(window.tab.log_file_var(), "Sorrel.Log (SorrelSupport2026-12-16-10-00-00.zip)");
  window.controller->log_viewer().on_log_file_selected("SorrelSupport.log (SorrelSupport2026-12-16-10-00-00.zip)");
  testing::run_posted();
  EXPECT_TRUE(BundleWindow::drop(window.tab.lv_textbox->viewport(), path));
  EXPECT_EQ(window.tab.log_file_var(), "Sorrel.Log (SorrelSupport2026-12-16-10-00-00.zip)");
  // Another ZIP is no bundle to the window, and stays a file to the viewer.
  const std::string other = window.write("photos.zip", bundle_bytes());
  EXPECT_FALSE(BundleWindow::drop(window.shown.window.get(), other));
  EXPECT_TRUE(window.tab.lv_feedback->text().isEmpty());
}

}  // namespace
}  // namespace sorrel
