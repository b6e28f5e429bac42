#pragma once

#include <QLayout>
#include <QList>

namespace sorrel {

// Lays its widgets out left to right at their preferred sizes and starts a new line when the
// next one would not fit, so a narrow window or large text never makes controls overlap. Widgets
// added as trailing stand at the right end of their line. A widget wider than the whole line is
// narrowed to it, down to its minimum size.
class WrapLayout : public QLayout {
 public:
  explicit WrapLayout(QWidget* parent = nullptr, int spacing = 6);
  ~WrapLayout() override;

  void add_widget(QWidget* widget, bool trailing = false);

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

 private:
  struct Entry {
    QLayoutItem* item;
    bool trailing;
  };
  // Places the items in `rect` (only measures when `apply` is false); gives the height used.
  int arrange(const QRect& rect, bool apply) const;

  QList<Entry> entries_;
  int spacing_;
};

}  // namespace sorrel
