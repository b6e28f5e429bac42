#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QWidget;

namespace sorrel {

// A hover tip attached to one widget: shown while the pointer is over the widget, 20 pixels right
// of its left edge and 4 pixels below its bottom edge. Lives as long as its widget (its child).
class Tooltip : public QObject {
  Q_OBJECT

 public:
  Tooltip(QWidget* widget, const QString& text);

  void _show();
  void _hide();

  QWidget* const _widget;
  const QString _text;
  // The tip window while it is shown; null otherwise.
  QPointer<QLabel> _tip;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace sorrel
