/*
 * Measures laid-out Qt widgets, so that UI tests can report cut texts and colliding controls in
 * words. text_cut judges one widget by its present size. band_faults takes the controls that
 * band_controls finds, maps them into the band's coordinates and compares their rectangles, naming
 * each culprit through describe. An empty result means that no fault was found, so a test can
 * print whatever comes back. Sizes are read as they stand, so the layout must have run before the
 * calls.
 */
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace sorrel::testing {

// Why `widget` cannot show its whole text at its present size; empty when it can.
inline QString text_cut(const QWidget* widget) {
  const QFontMetrics metrics = widget->fontMetrics();
  const auto too_narrow = [&](const QString& text, int room) {
    const int needed = metrics.horizontalAdvance(text);
    return needed > room ? QString("'%1' needs %2 px, has %3").arg(text).arg(needed).arg(room) : QString();
  };
  if (const auto* label = qobject_cast<const QLabel*>(widget)) {
    const QRect room = label->contentsRect();
    // A wrapped label is judged by height: its width is given, and a longer text only adds lines.
    if (label->wordWrap()) {
      const int needed = label->heightForWidth(label->width());
      return needed > label->height()
                 ? QString("'%1' needs %2 px of height, has %3").arg(label->text()).arg(needed).arg(label->height())
                 : QString();
    }
    return too_narrow(label->text(), room.width());
  }
  if (const auto* check = qobject_cast<const QCheckBox*>(widget)) {
    // The size hint also counts the indicator and the gap beside it, which the text's own width
    // would leave out.
    const int needed = check->sizeHint().width();
    return needed > check->width()
               ? QString("'%1' needs %2 px, has %3").arg(check->text()).arg(needed).arg(check->width())
               : QString();
  }
  if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
    // 2 pixels of border and at least 2 of padding each side.
    return too_narrow(button->text(), button->width() - 8);
  }
  if (const auto* entry = qobject_cast<const QLineEdit*>(widget)) {
    // An empty entry shows its placeholder, so that is the text which has to fit.
    const QString shown = entry->text().isEmpty() ? entry->placeholderText() : entry->text();
    return too_narrow(shown, entry->width() - 12);
  }
  // Other kinds, combo boxes among them, are not measured: an empty answer for them says nothing
  // about their text.
  return {};
}

// The visible controls inside `band`, outside any nested control.
inline QList<QWidget*> band_controls(QWidget* band) {
  QList<QWidget*> controls;
  for (QWidget* child : band->findChildren<QWidget*>()) {
    // Asks whether the child would show if the band did, so a band that is not on screen can be
    // checked too.
    if (!child->isVisibleTo(band)) continue;
    if (qobject_cast<QLabel*>(child) || qobject_cast<QAbstractButton*>(child) || qobject_cast<QLineEdit*>(child) ||
        qobject_cast<QComboBox*>(child) || qobject_cast<QProgressBar*>(child)) {
      // The parts of a combo box or line edit lie on top of their parent by design and would be
      // reported as overlaps.
      if (qobject_cast<QComboBox*>(child->parentWidget()) || qobject_cast<QLineEdit*>(child->parentWidget())) continue;
      controls << child;
    }
  }
  return controls;
}

inline QString describe(const QWidget* widget) {
  if (const auto* label = qobject_cast<const QLabel*>(widget)) return "label '" + label->text() + "'";
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return "button '" + button->text() + "'";
  if (const auto* entry = qobject_cast<const QLineEdit*>(widget)) return "entry '" + entry->placeholderText() + "'";
  return widget->metaObject()->className() + QString(" ") + widget->objectName();
}

// Each pair of controls of `band` that intersect, and each control that leaves the band.
inline QStringList band_faults(QWidget* band) {
  QStringList faults;
  const QList<QWidget*> controls = band_controls(band);
  QList<QRect> rects;
  for (QWidget* control : controls) {
    // A control's own position is relative to its direct parent, which may be a nested container,
    // so it is mapped to the band first.
    const QRect rect(control->mapTo(band, QPoint(0, 0)), control->size());
    if (!band->rect().contains(rect)) faults << describe(control) + " leaves its band";
    // Added for faulty controls as well, because rects[i] must belong to controls[i] below.
    rects << rect;
  }
  for (qsizetype i = 0; i < controls.size(); ++i) {
    for (qsizetype j = i + 1; j < controls.size(); ++j) {
      // Touching is allowed: a control covering x 0 to 99 and one that starts at x 100 share no
      // pixel.
      if (rects[i].intersects(rects[j])) faults << describe(controls[i]) + " overlaps " + describe(controls[j]);
    }
  }
  return faults;
}

}  // namespace sorrel::testing
