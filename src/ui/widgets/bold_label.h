#pragma once

#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace sorrel {

// The font of `like` in bold; a pixel size above zero replaces its size.
QFont bold_font(const QWidget& like, int pixel_size = 0);

QLabel* bold_label(const QString& text, QWidget* parent, int pixel_size = 0);

}  // namespace sorrel
