// A file dialog that has been used leaves nothing in the user's registry. Qt's own dialog keeps its
// history, last folder and view under HKCU\Software\QtProject whenever one is destroyed, also
// behind the static functions the window calls; our Qt leaves that out, and the tool keeps nothing
// unless started with --remember-settings.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QSettings>
#include <QTest>

#include "support/temp_dir.h"

namespace {

TEST(FileDialog, LeavesNoSettingsInTheRegistry) {
  // Where the dialog would write, a write shows: the check below is not vacuous.
  QSettings qt_project(QSettings::UserScope, "QtProject");
  qt_project.setValue("FileDialog/probe", 1);
  qt_project.sync();
  ASSERT_TRUE(QSettings(QSettings::UserScope, "QtProject").childGroups().contains("FileDialog"));
  qt_project.remove("FileDialog");
  qt_project.sync();
  ASSERT_FALSE(QSettings(QSettings::UserScope, "QtProject").childGroups().contains("FileDialog"));

  sorrel::testing::TempDir folder;
  {
    QFileDialog dialog(nullptr, "Open Support Bundle", QString::fromStdString(folder.path().string()));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.reject();
  }

  QSettings after(QSettings::UserScope, "QtProject");
  EXPECT_FALSE(after.childGroups().contains("FileDialog")) << after.allKeys().join(", ").toStdString();
}

}  // namespace
