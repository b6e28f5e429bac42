#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "logs/log_timeline.h"

namespace sorrel {

// A strip of bars above the log's text: one bar per time bucket, stacked by level in the level
// colours (Error at the foot, then Warning, so that problems stand out). Hovering names the
// bucket's time and counts; a click on a bar asks to move to its first shown line.
class LogTimelineStrip : public QWidget {
  Q_OBJECT

 public:
  explicit LogTimelineStrip(QWidget* parent);

  // nullptr clears the strip.
  void set_timeline(std::shared_ptr<const LogTimeline> timeline);
  const LogTimeline* timeline() const { return timeline_.get(); }
  // The bucket under `x`, if it holds any line.
  std::optional<std::size_t> bucket_at(int x) const;
  // What hovering over a bucket shows.
  QString bucket_text(std::size_t bucket) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void row_chosen(std::size_t row);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QRectF bars_area() const;
  QString summary_text() const;
  std::shared_ptr<const LogTimeline> timeline_;
};

}  // namespace sorrel
