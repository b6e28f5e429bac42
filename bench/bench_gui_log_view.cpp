// What the user interface thread spends on the log view of a huge log: replacing its content
// with a full selection, drawing one screen at the top, in the middle and at the end, and drawing
// the timeline strip of the whole file.
// Uses the same generated log as bench_log_viewer (SORREL_BENCH_LOG, SORREL_BENCH_LOG_MB).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <memory>

#include "logs/log_filter.h"
#include "logs/log_index.h"
#include "logs/log_timeline.h"
#include "product_log_generator.h"
#include "ui/log_view/log_text_view.h"
#include "ui/log_view/log_timeline_strip.h"

namespace {

QApplication& application() {
  static int argc = 1;
  static char name[] = "bench_gui_log_view";
  static char* argv[] = {name, nullptr};
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

sorrel::ShownLogLines all_lines() {
  static const auto index = sorrel::LogIndex::load(sorrel::bench::log_path());
  static const auto selection = std::make_shared<const sorrel::LogSelection>(*sorrel::filter_log(*index, {}));
  return {index, selection};
}

struct SizedView {
  QApplication& app = application();  // before any widget
  sorrel::LogTextView view{nullptr};
  QImage canvas{1000, 600, QImage::Format_ARGB32_Premultiplied};
  SizedView() {
    view.resize(canvas.size());
    view.show();  // a hidden widget gets its size only when shown
  }
  void draw() { view.viewport()->render(&canvas); }
};

void BM_ViewReplacesContent(benchmark::State& state) {
  SizedView sized;
  const auto lines = all_lines();
  for (auto _ : state) sized.view.set_lines(lines, "error");
  state.counters["rows"] = static_cast<double>(sized.view.row_count());
}

void BM_ViewDrawsOneScreen(benchmark::State& state) {
  SizedView sized;
  sized.view.set_lines(all_lines(), "error");
  QScrollBar* bar = sized.view.verticalScrollBar();
  const int positions[] = {0, bar->maximum() / 2, bar->maximum()};
  bar->setValue(positions[state.range(0)]);
  for (auto _ : state) sized.draw();
}

void BM_TimelineDraws(benchmark::State& state) {
  application();
  sorrel::LogTimelineStrip strip(nullptr);
  strip.resize(1000, strip.sizeHint().height());
  strip.set_timeline(std::make_shared<const sorrel::LogTimeline>(*sorrel::compute_timeline(all_lines(), 160)));
  QImage canvas(strip.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) strip.render(&canvas);
  state.counters["buckets"] = static_cast<double>(strip.timeline()->buckets.size());
}

BENCHMARK(BM_TimelineDraws)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewReplacesContent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewDrawsOneScreen)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
