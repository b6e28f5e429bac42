/*
 * Shows a log as rows of equal height that can be scrolled, selected and copied. Rows come from
 * two sources laid end to end, the log lines in `lines_` and the free text in `tail_`, and row
 * numbers run across both. The vertical scroll bar counts rows and the horizontal one pixels;
 * painting and hit testing both start from these values, so drawing decodes only the rows in view.
 * After a change of content the scroll ranges must be updated before a position is set, because a
 * scroll bar clamps a value to its current range.
 */
#include "ui/log_view/log_text_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace sorrel {
namespace {

// Painting adds these margins and position_at takes them off again, so a click finds the row and
// column drawn under it.
constexpr int LEFT_MARGIN = 4;
constexpr int TOP_MARGIN = 2;

QColor selection_colour() { return QColor(0x3b, 0x8e, 0xd0, 90); }
QColor marker_colour() { return QColor(0xe3, 0xee, 0xfb); }
QColor marker_edge_colour() { return QColor(0x1f, 0x6a, 0xa5); }

// The character column whose left half lies under `x` (x measured from the row's start).
int column_at(const QFontMetrics& metrics, const QString& text, int x) {
  if (x <= 0) return 0;
  int low = 0;
  int high = static_cast<int>(text.size());
  // The answer stays within low..high, and `middle` rounds up so that `low = middle` makes
  // progress. With four characters of 7 pixels and x = 10, middle 2 has its centre at (7 + 14) / 2
  // = 10, so low becomes 2; middle 3 has (14 + 21) / 2 = 17, so high becomes 2, and column 2 is
  // returned.
  while (low < high) {
    const int middle = (low + high + 1) / 2;
    const int left = metrics.horizontalAdvance(text.left(middle - 1));
    const int right = metrics.horizontalAdvance(text.left(middle));
    if ((left + right) / 2 <= x) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return low;
}

}  // namespace

LogTextView::LogTextView(QWidget* parent) : QAbstractScrollArea(parent) {
  QFont font("Consolas");
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPixelSize(12);
  // Qt silently substitutes a missing font, so QFontInfo is asked what was really found. The
  // system font brings its own size, which is why the pixel size is set again.
  if (!QFontInfo(font).fixedPitch()) {
    const int pixel_size = font.pixelSize();
    font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixel_size);
  }
  setFont(font);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setAutoFillBackground(true);
  QPalette colours = viewport()->palette();
  // The background is fixed because the text colours are: black rows would vanish on the base
  // colour of a dark theme.
  colours.setColor(QPalette::Base, Qt::white);
  viewport()->setPalette(colours);
  viewport()->setBackgroundRole(QPalette::Base);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

QColor LogTextView::level_colour(LogLevel level) {
  switch (level) {
    case LogLevel::info: return QColor(0x00, 0x66, 0xcc);
    case LogLevel::debug: return QColor(0x55, 0x55, 0x55);
    case LogLevel::warning: return QColor(0xcc, 0x66, 0x00);
    case LogLevel::trace: return QColor(0x99, 0x99, 0x99);
    case LogLevel::error: return QColor(0xcc, 0x00, 0x00);
    case LogLevel::other: break;
  }
  return QColor(0x00, 0x00, 0x00);
}

void LogTextView::set_lines(ShownLogLines lines, const QString& keyword) {
  lines_ = std::move(lines);
  // The mark is a row number in the old lines and means nothing in the new ones.
  marked_row_.reset();
  keyword_ = keyword;
  tail_.clear();
  tail_rows_.clear();
  // Comes last, because it measures the new lines and tail rows; it also drops the selection and
  // scrolls to the start.
  content_changed();
}

void LogTextView::set_text(const QString& text) {
  lines_ = {};
  marked_row_.reset();
  keyword_.clear();
  tail_ = text;
  // Splitting an empty text would give one empty row; the empty list keeps the row count at 0.
  tail_rows_ = text.isEmpty() ? QStringList() : text.split('\n');
  content_changed();
}

void LogTextView::append_text(const QString& text) {
  tail_ += text;
  // The whole tail is split again, since new text may continue its last row: "ab" followed by "c",
  // a line break and "d" gives the rows "abc" and "d".
  tail_rows_ = tail_.isEmpty() ? QStringList() : tail_.split('\n');
  const int first = verticalScrollBar()->value();
  const int left = horizontalScrollBar()->value();
  anchor_.reset();
  update_scroll_bars();
  verticalScrollBar()->setValue(first);
  horizontalScrollBar()->setValue(left);
  viewport()->update();
}

std::size_t LogTextView::row_count() const { return lines_.size() + static_cast<std::size_t>(tail_rows_.size()); }

QString LogTextView::row_text(std::size_t row) const {
  if (row < lines_.size()) {
    const std::string_view raw = lines_.raw(row);
    return QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
  }
  // `value` returns an empty string for an index past the end, so such a row reads as empty.
  return tail_rows_.value(static_cast<qsizetype>(row - lines_.size()));
}

std::optional<LogLevel> LogTextView::row_level(std::size_t row) const {
  if (row < lines_.size()) return lines_.level(row);
  return std::nullopt;
}

std::vector<std::pair<int, int>> LogTextView::keyword_spans(std::size_t row) const {
  std::vector<std::pair<int, int>> spans;
  // An empty keyword has to leave here: it would match with length 0, and the search below would
  // never advance. Rows of the tail are not searched.
  if (keyword_.isEmpty() || row >= lines_.size()) return spans;
  const QString text = row_text(row);
  const auto length = keyword_.size();
  // The search resumes behind each match, so spans do not overlap: "aa" in "aaaa" gives spans at 0
  // and 2.
  for (qsizetype found = text.indexOf(keyword_, 0, Qt::CaseInsensitive); found >= 0;
       found = text.indexOf(keyword_, found + length, Qt::CaseInsensitive)) {
    spans.emplace_back(static_cast<int>(found), static_cast<int>(length));
  }
  return spans;
}

QString LogTextView::text() const {
  QString all;
  for (std::size_t row = 0; row < lines_.size(); ++row) {
    all += row_text(row);
    all += '\n';
  }
  return all + tail_;
}

std::size_t LogTextView::first_visible_row() const { return static_cast<std::size_t>(verticalScrollBar()->value()); }

QString LogTextView::selected_text() const {
  if (!anchor_ || *anchor_ == cursor_) return {};
  // The anchor stays where the selection began while the cursor moves, so either may come first.
  // The code below needs Position to compare rows before columns.
  const Position begin = std::min(*anchor_, cursor_);
  const Position end = std::max(*anchor_, cursor_);
  if (begin.row == end.row) return row_text(begin.row).mid(begin.column, end.column - begin.column);
  QString text = row_text(begin.row).mid(begin.column);
  for (std::size_t row = begin.row + 1; row < end.row; ++row) text += '\n' + row_text(row);
  return text + '\n' + row_text(end.row).left(end.column);
}

void LogTextView::select_all() {
  // With no rows, row_count() - 1 would wrap round to a huge number.
  if (row_count() == 0) return;
  anchor_ = Position{};
  cursor_ = Position{row_count() - 1, static_cast<int>(row_text(row_count() - 1).size())};
  viewport()->update();
}

void LogTextView::copy_selection() const {
  const QString text = selected_text();
  if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void LogTextView::scroll_to_top() {
  verticalScrollBar()->setValue(verticalScrollBar()->minimum());
  horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
}

void LogTextView::scroll_to_bottom() {
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
}

void LogTextView::set_marked_row(std::optional<std::size_t> row) {
  // Only log lines can be marked; a row of the tail or past the end clears the mark.
  marked_row_ = row && *row < lines_.size() ? row : std::nullopt;
  viewport()->update();
}

void LogTextView::scroll_to_row(std::size_t row) {
  const int third = rows_in_view() / 3;
  // Puts the row a third of the way down. With 30 rows in view, row 100 gives a top of 90, and row
  // 4 gives -6, which is clamped to 0; the signed type is needed for that.
  const long long top = static_cast<long long>(row) - third;
  verticalScrollBar()->setValue(static_cast<int>(std::clamp<long long>(top, 0, verticalScrollBar()->maximum())));
  horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
}

bool LogTextView::at_bottom() const { return verticalScrollBar()->value() >= verticalScrollBar()->maximum(); }

void LogTextView::extend_lines(ShownLogLines lines) {
  // Read before the lines change, as the larger range would make the old end look like the middle.
  // A view at the end follows the new lines and another stays at its row. Mark and selection are
  // kept by row number, which holds only if the new lines begin with the old ones.
  const bool was_at_bottom = at_bottom();
  const int first = verticalScrollBar()->value();
  const int left = horizontalScrollBar()->value();
  lines_ = std::move(lines);
  tail_.clear();
  tail_rows_.clear();
  const std::size_t widest = lines_.selection ? lines_.selection->max_line_length : 0;
  // The cap of 1048576 characters keeps the product within an int: at 7 pixels each it comes to
  // 7340032.
  const int width = static_cast<int>(std::min<std::size_t>(widest, 1u << 20)) * QFontMetrics(font()).averageCharWidth();
  content_width_ = std::max(content_width_, width + 2 * LEFT_MARGIN);
  update_scroll_bars();
  verticalScrollBar()->setValue(was_at_bottom ? verticalScrollBar()->maximum() : first);
  horizontalScrollBar()->setValue(left);
  viewport()->update();
}

void LogTextView::content_changed() {
  anchor_.reset();
  cursor_ = {};
  const QFontMetrics metrics(font());
  // Bytes bound characters from above, so the width never cuts a line short.
  std::size_t widest = lines_.selection ? lines_.selection->max_line_length : 0;
  int width = static_cast<int>(std::min<std::size_t>(widest, 1u << 20)) * metrics.averageCharWidth();
  for (const QString& row : tail_rows_) width = std::max(width, metrics.horizontalAdvance(row));
  content_width_ = width + 2 * LEFT_MARGIN;
  update_scroll_bars();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  viewport()->update();
}

int LogTextView::row_height() const { return QFontMetrics(font()).lineSpacing(); }

// A row cut off at the bottom is not counted: 100 pixels at 15 a row give 98 / 15 = 6. The minimum
// of 1 keeps the page step usable in a viewport lower than one row.
int LogTextView::rows_in_view() const { return std::max(1, (viewport()->height() - TOP_MARGIN) / row_height()); }

void LogTextView::update_scroll_bars() {
  const auto rows = static_cast<long long>(row_count());
  const int page = rows_in_view();
  // The value is the first visible row, so the last page starts at rows - page: 100 rows with 30
  // in view give the range 0 to 70.
  verticalScrollBar()->setRange(0, static_cast<int>(std::clamp<long long>(rows - page, 0, INT32_MAX)));
  verticalScrollBar()->setPageStep(page);
  verticalScrollBar()->setSingleStep(1);
  const int width = viewport()->width();
  horizontalScrollBar()->setRange(0, std::max(0, content_width_ - width));
  horizontalScrollBar()->setPageStep(width);
  horizontalScrollBar()->setSingleStep(QFontMetrics(font()).averageCharWidth() * 4);
}

// When all rows fit, the value and maximum are both 0 and at_bottom is true, though the view is
// also at the top. The extra test on the maximum keeps such a view from jumping to the end when it
// shrinks.
void LogTextView::resizeEvent(QResizeEvent* event) {
  // A view at the end stays at the end (a followed log, a scroll bar coming or going).
  const bool was_at_bottom = verticalScrollBar()->maximum() > 0 && at_bottom();
  QAbstractScrollArea::resizeEvent(event);
  update_scroll_bars();
  if (was_at_bottom) verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

// Gives the columns from first to one past the last, or {0, 0} for none. A selection from row 2
// column 5 to row 4 column 3 gives {5, length + 1} for row 2, {0, length + 1} for row 3 and {0, 3}
// for row 4.
std::pair<int, int> LogTextView::selected_columns(std::size_t row, int row_length) const {
  if (!anchor_ || *anchor_ == cursor_) return {0, 0};
  const Position begin = std::min(*anchor_, cursor_);
  const Position end = std::max(*anchor_, cursor_);
  if (row < begin.row || row > end.row) return {0, 0};
  const int from = row == begin.row ? begin.column : 0;
  // A selected line break shows as one character's width past the row's end.
  const int to = row == end.row ? end.column : row_length + 1;
  return {from, to};
}

void LogTextView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.setFont(font());
  const QFontMetrics metrics(font());
  const int height = row_height();
  const int left = LEFT_MARGIN - horizontalScrollBar()->value();
  const std::size_t first = first_visible_row();
  // One row more than fit whole, because rows_in_view leaves out the one partly visible at the
  // bottom.
  const std::size_t end = std::min(row_count(), first + static_cast<std::size_t>(rows_in_view()) + 1);
  for (std::size_t row = first; row < end; ++row) {
    const int top = TOP_MARGIN + static_cast<int>(row - first) * height;
    const QString text = row_text(row);
    // The fills go down in the order mark, keyword, selection, and the text is drawn last so that
    // none of them covers it. The selection colour is translucent and lets the others show
    // through.
    if (marked_row_ == row) {
      painter.fillRect(QRect(0, top, viewport()->width(), height), marker_colour());
      painter.fillRect(QRect(0, top, 3, height), marker_edge_colour());
    }
    // A column may lie one past the text, where a selected line break is shown. There is no
    // character to measure there, so the average width stands in.
    const auto advance_to = [&](int column) {
      if (column <= text.size()) return metrics.horizontalAdvance(text.left(column));
      return metrics.horizontalAdvance(text) + metrics.averageCharWidth() * (column - static_cast<int>(text.size()));
    };
    for (const auto& [start, length] : keyword_spans(row)) {
      const int x = left + advance_to(start);
      painter.fillRect(QRect(x, top, advance_to(start + length) - advance_to(start), height), highlight_colour());
    }
    const auto [from, to] = selected_columns(row, static_cast<int>(text.size()));
    if (to > from) {
      painter.fillRect(QRect(left + advance_to(from), top, advance_to(to) - advance_to(from), height),
                       selection_colour());
    }
    const auto level = row_level(row);
    painter.setPen(level ? level_colour(*level) : QColor(Qt::black));
    painter.drawText(left, top + metrics.ascent(), text);
  }
}

LogTextView::Position LogTextView::position_at(const QPoint& point) const {
  // With no rows the upper bound of the clamp below would be -1, under its lower bound of 0.
  if (row_count() == 0) return {};
  // Dividing by the row height gives rows below the first visible one, and a point far enough
  // above the viewport gives a negative step. The clamp then holds the result to existing rows.
  const long long row = static_cast<long long>(first_visible_row()) + (point.y() - TOP_MARGIN) / row_height();
  const auto clamped = static_cast<std::size_t>(std::clamp<long long>(row, 0, static_cast<long long>(row_count()) - 1));
  const QString text = row_text(clamped);
  return {clamped, column_at(QFontMetrics(font()), text, point.x() - LEFT_MARGIN + horizontalScrollBar()->value())};
}

void LogTextView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  cursor_ = position_at(event->position().toPoint());
  // With Shift the old anchor stays and the click extends the selection. A plain click puts both
  // ends together, which counts as no selection.
  if (!(event->modifiers() & Qt::ShiftModifier) || !anchor_) anchor_ = cursor_;
  viewport()->update();
}

void LogTextView::mouseMoveEvent(QMouseEvent* event) {
  // The anchor can disappear in the middle of a drag, since new content and appended text both
  // reset it.
  if (!(event->buttons() & Qt::LeftButton) || !anchor_) return;
  const QPoint point = event->position().toPoint();
  // Dragging past an edge scrolls that way, so a selection can run beyond the view.
  if (point.y() < 0) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  if (point.y() > viewport()->height()) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  // Taken after the scroll step, because position_at counts from the first visible row.
  cursor_ = position_at(point);
  viewport()->update();
}

void LogTextView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) QAbstractScrollArea::mouseReleaseEvent(event);
}

void LogTextView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) return copy_selection();
  if (event->matches(QKeySequence::SelectAll)) return select_all();
  if (event->matches(QKeySequence::MoveToStartOfDocument)) return scroll_to_top();
  if (event->matches(QKeySequence::MoveToEndOfDocument)) return scroll_to_bottom();
  // End only scrolls; following starts from its own button.
  if (event->key() == Qt::Key_End && event->modifiers() == Qt::NoModifier) return scroll_to_bottom();
  QAbstractScrollArea::keyPressEvent(event);
}

void LogTextView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* copy = menu.addAction("Copy", this, [this] { copy_selection(); });
  // A right click leaves the selection alone, as mousePressEvent acts on the left button only, so
  // it can still be copied from here.
  copy->setEnabled(!selected_text().isEmpty());
  menu.addAction("Select All", this, [this] { select_all(); });
  menu.exec(event->globalPos());
}

}  // namespace sorrel
