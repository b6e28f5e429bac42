/*
 * Draws the counts of a log's entries over time as a row of stacked bars and turns pointer
 * positions back into buckets. set_timeline swaps in a shared, read-only timeline, which may be
 * null; painting, tool tips and clicks then read that one pointer. Painting and hit testing take
 * their geometry from bars_area, so a bar answers where it is drawn. A left click on a bucket that
 * holds lines emits row_chosen with its first row, and the receiver does the scrolling.
 */
#include "ui/log_view/log_timeline_strip.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

#include "logs/log_navigation.h"
#include "ui/log_view/log_text_view.h"

namespace sorrel {
namespace {

constexpr int STRIP_HEIGHT = 32;
constexpr int MARGIN = 3;
// Bottom to top: problems first, where the eye looks.
constexpr LogLevel STACK_ORDER[] = {LogLevel::error, LogLevel::warning, LogLevel::info,
                                    LogLevel::debug, LogLevel::trace,   LogLevel::other};

// Takes the largest unit that divides the length evenly: 7200 gives "2 hours", while 5400 is no
// whole number of hours and gives "90 minutes". It expects whole minutes, since the last division
// drops a remainder.
QString length_text(std::int64_t seconds) {
  if (seconds % 86400 == 0) return seconds == 86400 ? "1 day" : QString("%1 days").arg(seconds / 86400);
  if (seconds % 3600 == 0) return seconds == 3600 ? "1 hour" : QString("%1 hours").arg(seconds / 3600);
  return seconds == 60 ? "1 minute" : QString("%1 minutes").arg(seconds / 60);
}

QString thousands(std::uint64_t count) { return QString::fromStdString(with_thousands(count)); }

}  // namespace

LogTimelineStrip::LogTimelineStrip(QWidget* parent) : QWidget(parent) {
  setObjectName("lv_timeline");
  // Without tracking, move events arrive only while a button is held, and the tip could not follow
  // the pointer.
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
}

QSize LogTimelineStrip::sizeHint() const { return {400, STRIP_HEIGHT}; }
QSize LogTimelineStrip::minimumSizeHint() const { return {100, STRIP_HEIGHT}; }

void LogTimelineStrip::set_timeline(std::shared_ptr<const LogTimeline> timeline) {
  timeline_ = std::move(timeline);
  setToolTip(summary_text());
  update();
}

// Both sides are at least 1, because bucket_at divides by the width. A 400 by 32 strip has a bar
// area of 394 by 26.
QRectF LogTimelineStrip::bars_area() const {
  return QRectF(MARGIN, MARGIN, std::max(1, width() - 2 * MARGIN), std::max(1, height() - 2 * MARGIN));
}

std::optional<std::size_t> LogTimelineStrip::bucket_at(int x) const {
  if (!timeline_ || timeline_->buckets.empty()) return std::nullopt;
  const QRectF area = bars_area();
  const double at = (x - area.left()) / area.width() * static_cast<double>(timeline_->buckets.size());
  // Tested before the cast, as converting a negative double to an unsigned type is undefined. With
  // 100 buckets on a 400-pixel strip, x = 200 gives 197 / 394 * 100 = bucket 50, and x = 397 gives
  // 100, which the next check turns away.
  if (at < 0) return std::nullopt;
  const auto bucket = static_cast<std::size_t>(at);
  if (bucket >= timeline_->buckets.size() || timeline_->buckets[bucket].total() == 0) return std::nullopt;
  return bucket;
}

QString LogTimelineStrip::summary_text() const {
  if (!timeline_) return {};
  QString text = "Shown log entries over time, ";
  text += timeline_->buckets.empty() ? QString("none dated")
                                     : QString("one bar per %1").arg(length_text(timeline_->bucket_seconds));
  text += ". Click a bar to go to its first line.";
  if (timeline_->undated != 0)
    text +=
        QString("\n%1 header line(s) without a readable date-time are left out.").arg(thousands(timeline_->undated));
  return text;
}

// Reads timeline_ unchecked: the caller passes an index that bucket_at returned for the current
// timeline.
QString LogTimelineStrip::bucket_text(std::size_t bucket) const {
  const LogTimeline::Bucket& counts = timeline_->buckets[bucket];
  const std::int64_t start = timeline_->bucket_start(bucket);
  // The shown end is the bucket's last second, so that neighbouring buckets do not seem to share a
  // moment.
  QString text = QString("%1 – %2")
                     .arg(QString::fromStdString(header_form(start)))
                     .arg(QString::fromStdString(header_form(start + timeline_->bucket_seconds - 1)));
  for (const LogLevel level :
       {LogLevel::error, LogLevel::warning, LogLevel::info, LogLevel::debug, LogLevel::trace, LogLevel::other}) {
    const std::uint32_t count = counts.counts[static_cast<std::size_t>(level)];
    if (count == 0) continue;
    QString name =
        QString::fromLatin1(log_level_name(level).data(), static_cast<qsizetype>(log_level_name(level).size()));
    name[0] = name[0].toUpper();
    text += QString("\n%1: %2").arg(name, thousands(count));
  }
  return text;
}

void LogTimelineStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0xfa, 0xfa, 0xfa));
  painter.setPen(QColor(0xd0, 0xd0, 0xd0));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  if (!timeline_ || timeline_->buckets.empty()) {
    painter.setPen(QColor(0x88, 0x88, 0x88));
    painter.drawText(rect(), Qt::AlignCenter, timeline_ ? "No dated lines shown" : "");
    return;
  }
  const QRectF area = bars_area();
  const double largest = std::max<std::uint32_t>(1, timeline_->largest_total());
  // 100 buckets on 394 pixels give a step of 3.94 and bars 2.94 wide; with 200 buckets the step is
  // 1.97 and the bars touch.
  const double step = area.width() / static_cast<double>(timeline_->buckets.size());
  // A bar always leaves a gap when there is room for one; a one-line bucket is still visible.
  const double bar_width = step >= 3 ? step - 1 : step;
  for (std::size_t bucket = 0; bucket < timeline_->buckets.size(); ++bucket) {
    const LogTimeline::Bucket& counts = timeline_->buckets[bucket];
    const std::uint32_t total = counts.total();
    if (total == 0) continue;
    // Heights are relative to the fullest bucket: with 26 pixels and a largest total of 200, 50
    // lines give 6.5 pixels, and a single line is raised from 0.13 to 2.
    const double full = std::max(2.0, area.height() * total / largest);
    double bottom = area.bottom();
    const double left = area.left() + step * static_cast<double>(bucket);
    for (const LogLevel level : STACK_ORDER) {
      const std::uint32_t count = counts.counts[static_cast<std::size_t>(level)];
      if (count == 0) continue;
      // Problems keep at least two pixels however many other lines share the bucket.
      double piece = full * count / total;
      if (level == LogLevel::error || level == LogLevel::warning) piece = std::max(piece, 2.0);
      // The raised pieces can add up to more than the bar. In a full bar of 26 pixels with 1
      // error, 1 warning and 998 info lines, the first two take 4, so info is cut from 25.9 to the
      // 22 left.
      piece = std::min(piece, bottom - area.top());
      painter.fillRect(QRectF(left, bottom - piece, bar_width, piece), LogTextView::level_colour(level));
      bottom -= piece;
    }
  }
}

// Tool tips are answered here because the text depends on the bucket under the pointer; over an
// empty bucket or the margin the summary is shown instead.
bool LogTimelineStrip::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const auto bucket = bucket_at(help->pos().x());
    const QString text = bucket ? bucket_text(*bucket) : summary_text();
    if (text.isEmpty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos(), text, this);
    }
    return true;
  }
  return QWidget::event(event);
}

void LogTimelineStrip::mouseMoveEvent(QMouseEvent* event) {
  // The tip follows the pointer from bar to bar without waiting for a new hover.
  if (QToolTip::isVisible()) {
    const auto bucket = bucket_at(event->position().toPoint().x());
    QToolTip::showText(event->globalPosition().toPoint(), bucket ? bucket_text(*bucket) : summary_text(), this);
  }
  QWidget::mouseMoveEvent(event);
}

void LogTimelineStrip::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  if (const auto bucket = bucket_at(event->position().toPoint().x()))
    emit row_chosen(timeline_->buckets[*bucket].first_row);
}

}  // namespace sorrel
