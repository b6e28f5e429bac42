#pragma once

#include <QLabel>

namespace sorrel {

// A one-line label that asks for `preferred_width` (its text's width when negative) but may be narrowed: then it ends
// its text with "…" and shows the whole text as its tooltip. `text()` stays the whole text.
class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  ElidedLabel(const QString& text, int preferred_width, QWidget* parent = nullptr);

  // True when the width shown cannot hold the whole text.
  bool is_elided() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void update_tooltip();
  int preferred_width_;
};

}  // namespace sorrel
