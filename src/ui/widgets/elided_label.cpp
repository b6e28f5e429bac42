#include "ui/widgets/elided_label.h"

#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <QTextDocument>

namespace sorrel {
namespace {

constexpr int NARROWEST = 48;

}  // namespace

ElidedLabel::ElidedLabel(const QString& text, int preferred_width, QWidget* parent)
    : QLabel(text, parent), preferred_width_(preferred_width) {
  // Cells may show outside input (a bundle's reports): never read as markup, nor in the tooltip.
  setTextFormat(Qt::PlainText);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

bool ElidedLabel::is_elided() const { return fontMetrics().horizontalAdvance(text()) > contentsRect().width(); }

QSize ElidedLabel::sizeHint() const {
  const QSize natural = QLabel::sizeHint();
  return {preferred_width_ >= 0 ? preferred_width_ : natural.width(), natural.height()};
}

QSize ElidedLabel::minimumSizeHint() const {
  return {std::min(sizeHint().width(), NARROWEST), QLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
  if (!is_elided()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  const QRect area = contentsRect();
  const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
  style()->drawItemText(&painter, area, static_cast<int>(alignment()), palette(), isEnabled(), shown, foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  update_tooltip();
}

void ElidedLabel::update_tooltip() {
  if (!is_elided()) return setToolTip(QString());
  // A tooltip reads markup-like text as markup; such a text is shown escaped.
  setToolTip(Qt::mightBeRichText(text()) ? "<qt>" + text().toHtmlEscaped() + "</qt>" : text());
}

}  // namespace sorrel
