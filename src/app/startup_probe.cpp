/*
 * Samples the process's memory once the window has first painted. An event filter on the window
 * catches the paint, a queued callback then writes the figure and ends the event loop. With the
 * environment variable unset or empty, no filter is installed.
 */
#include "app/startup_probe.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include "platform/process_memory.h"

namespace sorrel {
namespace {

class FirstPaintWatch : public QObject {
 public:
  FirstPaintWatch(QWidget& window, QString report) : QObject(&window), report_(std::move(report)) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      // Set before queuing, so a repaint arriving before the timer fires cannot queue a second
      // write.
      seen_ = true;
      // A zero timer fires once the event loop has nothing else to do.
      QTimer::singleShot(0, this, [this] {
        QFile out(report_);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
          out.write(QByteArray::number(platform::resident_memory_kib()) + "\n");
        QCoreApplication::exit(0);
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QString report_;
  bool seen_ = false;
};

}  // namespace

void watch_first_paint(QWidget& window) {
  const QString report = qEnvironmentVariable("SORREL_STARTUP_PROBE");
  // The window is the watch's QObject parent and deletes it.
  if (!report.isEmpty()) new FirstPaintWatch(window, report);
}

}  // namespace sorrel
