// The band above the Summary's content while a bundle is shown.
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "controller/summary_controller.h"
#include "ui/tabs/summary_tab.h"

namespace sorrel {

// Builds the band once and leaves it hidden in row 0, column 1 of `grid`. `show_bundle_band` later
// fills and shows the same widgets, so this has to run before it.
void SummaryTab::build_bundle_band(QGridLayout* grid) {
  // Above the content while a bundle is shown: which bundle, whose computer, when.
  bundle_band = new QFrame(frame);
  bundle_band->setObjectName("bundleBand");
  bundle_band->setStyleSheet("QFrame#bundleBand { background: #d6e9f8; border-radius: 6px; }");
  auto* band_row = new QHBoxLayout(bundle_band);
  band_row->setContentsMargins(10, 6, 10, 6);
  bundle_band_text = new QLabel(bundle_band);
  bundle_band_text->setObjectName("bundleBandText");
  bundle_band_text->setWordWrap(true);
  // Names and notes come out of the bundle, so plain text keeps any markup characters in them
  // literal.
  bundle_band_text->setTextFormat(Qt::PlainText);
  // Ignoring the label's width hint lets a long bundle name wrap instead of widening the page.
  bundle_band_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  bundle_band_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  band_row->addWidget(bundle_band_text, 1);
  close_bundle_btn = new QPushButton("Close Bundle", bundle_band);
  close_bundle_btn->setObjectName("closeBundleButton");
  // `controller` is read through `this` at the click, so it may be set after the band is built.
  QObject::connect(close_bundle_btn, &QPushButton::clicked, close_bundle_btn, [this] {
    if (controller) controller->close_bundle();
  });
  band_row->addWidget(close_bundle_btn, 0, Qt::AlignTop);
  bundle_band->hide();
  grid->addWidget(bundle_band, 0, 1);
}

// A null `bundle` hides the band and leaves its old text, which the next bundle replaces whole.
void SummaryTab::show_bundle_band(const report::BundleSummary* bundle) {
  if (!bundle) {
    bundle_band->hide();
    return;
  }
  const auto text = [](const std::string& value) { return QString::fromStdString(value); };
  QString band = "\U0001F4E6 Bundle " + text(bundle->bundle_name) + " \u2014 computer " + text(bundle->computer) +
                 ", collected " + text(bundle->collected_at);
  if (bundle->redacted) band += "\nRedacted: names, addresses and accounts are shown as tokens (host-1, user-1, ...).";
  // Each note gets a line of its own, below the redaction line if there is one.
  for (const std::string& note : bundle->notes) band += "\n" + text(note);
  bundle_band_text->setText(band);
  bundle_band->show();
}

}  // namespace sorrel
