/*
 * Derives bold fonts and labels from a widget's own font, so family and, without a positive pixel
 * size, text size stay as they were.
 */
#include "ui/widgets/bold_label.h"

#include <QLabel>
#include <QWidget>

namespace sorrel {

QFont bold_font(const QWidget& like, int pixel_size) {
  QFont font = like.font();
  font.setBold(true);
  if (pixel_size > 0) font.setPixelSize(pixel_size);
  return font;
}

QLabel* bold_label(const QString& text, QWidget* parent, int pixel_size) {
  auto* label = new QLabel(text, parent);
  label->setFont(bold_font(*label, pixel_size));
  return label;
}

}  // namespace sorrel
