// One QApplication for the whole program, on Qt's offscreen platform unless told otherwise.
// The offscreen screen is a 1920 x 1080 laptop display (of device pixel ratio SORREL_TEST_DPR,
// default 1), and settings go to a folder of this run, never the user's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

namespace {

class QtApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Made here, not when registered: with Qt linked statically (the Windows build), nothing orders
    // Qt's own static initialisation before this program's.
    scratch_ = std::make_unique<QTemporaryDir>();
    // SORREL_TEST_QPA names the platform where QT_QPA_PLATFORM cannot reach the program (Wine
    // passes no QT_* variable to Windows programs).
    if (qEnvironmentVariableIsSet("SORREL_TEST_QPA")) qputenv("QT_QPA_PLATFORM", qgetenv("SORREL_TEST_QPA"));
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
      const double dpr = qEnvironmentVariableIsSet("SORREL_TEST_DPR") ? qgetenv("SORREL_TEST_DPR").toDouble() : 1.0;
      // SORREL_TEST_PHYSICAL_SCREEN: 1920 x 1080 device pixels, as a scaled laptop display;
      // SORREL_TEST_SCREEN ("1366x768") another size of device pixels.
      const double size_scale = qEnvironmentVariableIsSet("SORREL_TEST_PHYSICAL_SCREEN") ? 1.0 : dpr;
      int screen_width = 1920;
      int screen_height = 1080;
      if (const QList<QByteArray> size = qgetenv("SORREL_TEST_SCREEN").split('x'); size.size() == 2) {
        screen_width = size[0].toInt();
        screen_height = size[1].toInt();
      }
      const QString config = scratch_->filePath("offscreen.json");
      QFile file(config);
      if (file.open(QIODevice::WriteOnly)) {
        // Physical pixels: the logical screen stays 1920 x 1080 at every ratio.
        file.write(QString(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": %1, "height": %2,)"
                           R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": %3}]})")
                       .arg(qRound(screen_width * size_scale))
                       .arg(qRound(screen_height * size_scale))
                       .arg(dpr)
                       .toUtf8());
      }
      file.close();
      qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(config));
    }
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, scratch_->filePath("settings"));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, scratch_->filePath("settings-system"));
    application_ = new QApplication(argc_, argv_);
    QCoreApplication::setOrganizationName("Sorrel Security Tests");
    QCoreApplication::setApplicationName("tests_ui");
  }
  void TearDown() override {
    delete application_;
    application_ = nullptr;
    scratch_.reset();
  }

 private:
  std::unique_ptr<QTemporaryDir> scratch_;
  int argc_ = 1;
  char name_[16] = "tests_ui";
  char* argv_[2] = {name_, nullptr};
  QApplication* application_ = nullptr;
};

[[maybe_unused]] const auto* const registered = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace
