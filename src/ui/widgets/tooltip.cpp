/*
 * Shows a small label window while the pointer is over a widget, driven by an event filter that
 * turns enter, leave and hide events into _show and _hide.
 */
#include "ui/widgets/tooltip.h"

#include <QEvent>
#include <QLabel>
#include <QWidget>

namespace sorrel {

Tooltip::Tooltip(QWidget* widget, const QString& text) : QObject(widget), _widget(widget), _text(text) {
  widget->installEventFilter(this);
}

// Removes an earlier tip first, so repeated calls leave one window.
void Tooltip::_show() {
  _hide();
  const QPoint position = _widget->mapToGlobal(QPoint(0, 0)) + QPoint(20, _widget->height() + 4);
  // A borderless top-level window owned by the widget, so it goes when the widget goes.
  auto* tip = new QLabel(_text, _widget, Qt::ToolTip | Qt::FramelessWindowHint);
  tip->setAttribute(Qt::WA_ShowWithoutActivating);
  tip->setObjectName("sorrelTooltip");
  tip->setStyleSheet("QLabel#sorrelTooltip { background-color: #ffffe0; color: black; border: 1px solid black; }");
  QFont font = tip->font();
  font.setPointSize(9);
  tip->setFont(font);
  tip->adjustSize();
  tip->move(position);
  tip->show();
  _tip = tip;
}

// May be called with no tip shown; the QPointer is also null if the label was destroyed elsewhere.
void Tooltip::_hide() {
  if (_tip) delete _tip.data();
  _tip = nullptr;
}

bool Tooltip::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _widget) {
    switch (event->type()) {
      case QEvent::Enter: _show(); break;
      case QEvent::Leave:
      case QEvent::Hide: _hide(); break;
      default: break;
    }
  }
  // Events are passed on, so the widget still handles its own enter and leave.
  return QObject::eventFilter(watched, event);
}

}  // namespace sorrel
