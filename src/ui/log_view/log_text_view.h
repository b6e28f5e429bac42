#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "logs/log_view_texts.h"

namespace sorrel {

// The viewer's read-only text area over a loaded log index: it draws only the rows in view, each
// in its level's colour with every keyword occurrence marked, without wrapping (long rows scroll
// sideways). Plain text (a message, an appended error) can replace the lines or follow them.
// The user can select with the mouse and copy (Ctrl+C, context menu); Ctrl+A selects all.
class LogTextView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit LogTextView(QWidget* parent);

  static QColor level_colour(LogLevel level);
  static QColor highlight_colour() { return QColor(0xff, 0xf5, 0x9d); }

  // Replaces the whole content with these lines, each ending in a line break, and marks `keyword`
  // (plain text, any letter case) wherever it occurs in them; an empty keyword marks nothing.
  void set_lines(ShownLogLines lines, const QString& keyword);
  // Replaces the whole content with `text` / appends `text` after it, without colour or marks.
  void set_text(const QString& text);
  void append_text(const QString& text);

  // The content row by row: the lines first, then the rows of the plain text.
  std::size_t row_count() const;
  QString row_text(std::size_t row) const;
  // The level of a line row; nullopt for plain text.
  std::optional<LogLevel> row_level(std::size_t row) const;
  // The keyword occurrences of a row as (start, length) in characters, left to right, not overlapping.
  std::vector<std::pair<int, int>> keyword_spans(std::size_t row) const;
  // The whole content as text.
  QString text() const;
  // The first row in view.
  std::size_t first_visible_row() const;

  QString selected_text() const;
  void select_all();
  void copy_selection() const;

  void scroll_to_top();
  void scroll_to_bottom();

  // The lines shown now (empty after plain text replaced them).
  const ShownLogLines& shown_lines() const { return lines_; }
  // The current-line marker that problem steps, time jumps and timeline clicks set; a new content
  // takes it away.
  void set_marked_row(std::optional<std::size_t> row);
  std::optional<std::size_t> marked_row() const { return marked_row_; }
  // Scrolls so that `row` stands a third down the view (or as near as the ends allow).
  void scroll_to_row(std::size_t row);
  bool at_bottom() const;
  // The same lines grown at their end (a followed log): view, selection and marker stay, and a
  // view that was at the bottom stays there.
  void extend_lines(ShownLogLines lines);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  struct Position {
    std::size_t row = 0;
    int column = 0;
    auto operator<=>(const Position&) const = default;
  };

  void content_changed();
  void update_scroll_bars();
  int row_height() const;
  int rows_in_view() const;
  Position position_at(const QPoint& point) const;
  // The selected columns of `row` as [begin, end); empty when the row has no selection.
  std::pair<int, int> selected_columns(std::size_t row, int row_length) const;

  ShownLogLines lines_;
  QString keyword_;
  QString tail_;           // plain text after the lines
  QStringList tail_rows_;  // its rows
  int content_width_ = 0;
  std::optional<Position> anchor_;
  Position cursor_;
  std::optional<std::size_t> marked_row_;
};

}  // namespace sorrel
