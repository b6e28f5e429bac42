/*
 * Arranges items in lines that wrap at the available width. Measuring and placing share one
 * routine, arrange: heightForWidth runs it without moving anything and setGeometry runs it to
 * place the items, so the height reported matches the lines drawn. The layout owns its items, and
 * empty ones, such as those of hidden widgets, take no room.
 */
#include "ui/widgets/wrap_layout.h"

#include <QWidget>
#include <algorithm>

namespace sorrel {

WrapLayout::WrapLayout(QWidget* parent, int spacing) : QLayout(parent), spacing_(spacing) {}

// Deletes the items but not their widgets, which belong to their parent widget.
WrapLayout::~WrapLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void WrapLayout::add_widget(QWidget* widget, bool trailing) {
  addChildWidget(widget);
  entries_.append({new QWidgetItem(widget), trailing});
  invalidate();
}

void WrapLayout::addItem(QLayoutItem* item) { entries_.append({item, false}); }

int WrapLayout::count() const { return static_cast<int>(entries_.size()); }

QLayoutItem* WrapLayout::itemAt(int index) const {
  return index >= 0 && index < entries_.size() ? entries_[index].item : nullptr;
}

// The caller owns the item returned; an index out of range gives null, which ends the destructor's
// loop.
QLayoutItem* WrapLayout::takeAt(int index) {
  if (index < 0 || index >= entries_.size()) return nullptr;
  return entries_.takeAt(index).item;
}

Qt::Orientations WrapLayout::expandingDirections() const { return {}; }

bool WrapLayout::hasHeightForWidth() const { return true; }

int WrapLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

// Wide enough for the widest single item, since each can stand on a line of its own.
QSize WrapLayout::minimumSize() const {
  QSize size;
  for (const Entry& entry : entries_) {
    if (!entry.item->isEmpty()) size = size.expandedTo(entry.item->minimumSize());
  }
  const QMargins margins = contentsMargins();
  return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

// The preferred size is that of one unwrapped line.
QSize WrapLayout::sizeHint() const {
  int width = 0;
  int height = 0;
  for (const Entry& entry : entries_) {
    if (entry.item->isEmpty()) continue;
    const QSize hint = entry.item->sizeHint();
    width += (width > 0 ? spacing_ : 0) + hint.width();
    height = std::max(height, hint.height());
  }
  const QMargins margins = contentsMargins();
  return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void WrapLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int WrapLayout::arrange(const QRect& rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  const int line_width = std::max(1, area.width());
  struct Placed {
    QLayoutItem* item;
    bool trailing;
    QSize size;
  };
  std::vector<std::vector<Placed>> lines(1);
  int used = 0;
  for (const Entry& entry : entries_) {
    if (entry.item->isEmpty()) continue;
    QSize size = entry.item->sizeHint().expandedTo(entry.item->minimumSize());
    // Limits the width to the line but never below the minimum. On a line of 200, a hint of 300
    // becomes 200, or 240 if the minimum is 240. The inner max keeps the upper bound from falling
    // below the lower one, as std::clamp requires.
    size.setWidth(std::clamp(size.width(), entry.item->minimumSize().width(),
                             std::max(line_width, entry.item->minimumSize().width())));
    const int needed = (lines.back().empty() ? 0 : spacing_) + size.width();
    // An empty line takes any item, so one that is too wide cannot cause endless new lines. With
    // width 100 and spacing 6, two items of 50 need 106 and wrap.
    if (!lines.back().empty() && used + needed > line_width) {
      lines.emplace_back();
      used = 0;
    }
    used += (lines.back().empty() ? 0 : spacing_) + size.width();
    lines.back().push_back({entry.item, entry.trailing, size});
  }

  int y = area.y();
  for (const auto& line : lines) {
    if (line.empty()) continue;
    int line_height = 0;
    int line_used = 0;
    for (const Placed& placed : line) {
      line_height = std::max(line_height, placed.size.height());
      line_used += (line_used > 0 ? spacing_ : 0) + placed.size.width();
    }
    if (apply) {
      const int slack = std::max(0, line_width - line_used);
      int x = area.x();
      bool pushed = false;
      for (const Placed& placed : line) {
        // Only the first trailing item is pushed; the rest of the line follows it. On a line of
        // 200, items of 60 and 50 with spacing 6 use 116, so the second moves from 66 to 150 and
        // ends at 200.
        if (placed.trailing && !pushed) {
          x += slack;
          pushed = true;
        }
        const int top = y + (line_height - placed.size.height()) / 2;
        placed.item->setGeometry(QRect(QPoint(x, top), placed.size));
        x += placed.size.width() + spacing_;
      }
    }
    y += line_height + spacing_;
  }
  const QMargins margins = contentsMargins();
  // Takes off the spacing added after the last line; with no lines that would be negative, hence
  // the max.
  return std::max(0, y - spacing_ - area.y()) + margins.top() + margins.bottom();
}

}  // namespace sorrel
