/*
 * Builds the Summary page's widgets and the blocks its sections are made of. A sidebar click goes
 * to the controller; drawing enters through render_section, which sets the bundle band and picks
 * the section's operation from SECTIONS. Headers, cards, tables and notes all end in add_block, so
 * they stand on the page in the order of the calls. Blocks belong to content_ and live until
 * clear_content deletes them, so pointers to them must not be kept beyond that.
 */
#include "ui/tabs/summary_tab.h"

#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "controller/summary_controller.h"
#include "ui/ui_thread.h"
#include "ui/widgets/elided_label.h"

namespace sorrel {
namespace {

constexpr int SIDEBAR_WIDTH = 200;
constexpr int SECTION_BUTTON_HEIGHT = 35;
constexpr const char* HIGHLIGHT_COLOUR = "#bfbfbf";  // gray75
constexpr const char* SECONDARY_TEXT = "gray";

using SectionRenderer = void (*)(SummaryTab&, const Value&, const SummaryContext&);

// The id is both what a click hands to the controller and what render_section looks up. render is
// a plain function pointer, so the lambdas below capture nothing and get the tab as an argument.
struct SectionEntry {
  const char* id;
  const char* text;
  SectionRenderer render;
};

// The sidebar's sections, in its order.
const SectionEntry SECTIONS[] = {
    {"overview", "\U0001F4CA Overview",
     [](SummaryTab& tab, const Value& data, const SummaryContext& context) {
       // A bundle wins over the collector. Without one the collector is dereferenced, so the
       // context must carry at least one of the two.
       if (context.bundle) return tab.render_overview(data, *context.bundle);
       tab.render_overview(data, *context.collector);
     }},
    {"registry_info", "\U0001F4DD Registry Settings",
     [](SummaryTab& tab, const Value& data, const SummaryContext& context) {
       if (context.bundle) return tab.render_registry(data, *context.bundle);
       tab.render_registry(data, *context.collector);
     }},
    {"network_info", "\U0001F50C Network Info",
     [](SummaryTab& tab, const Value& data, const SummaryContext& context) {
       tab.render_network(data, context.export_tls);
     }},
    {"cred_providers", "\U0001F511 Credential Providers",
     [](SummaryTab& tab, const Value& data, const SummaryContext&) { tab.render_cred_providers(data); }},
    {"policy_info", "\u2699\ufe0f Policy Settings",
     [](SummaryTab& tab, const Value& data, const SummaryContext&) { tab.render_policy(data); }},
};

QFont sized_font(const QWidget* widget, int size, bool bold = false, bool italic = false) {
  QFont font = widget->font();
  font.setPixelSize(size);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

// setStyleSheet replaces a widget's whole sheet, so a change of background needs all the rules
// again. The text colour is given because the application's sheet makes button text white, and the
// transparent border holds the 2 pixels that focus colours, so the text does not shift.
QString section_button_style(const QString& background) {
  return QString(
             "QPushButton { background: %1; color: #1a1a1a; border: 2px solid transparent; text-align: left;"
             " padding-left: 6px; }"
             "QPushButton:hover { background: #b3b3b3; }"
             "QPushButton:focus { border: 2px solid #1a1a1a; }")
      .arg(background);
}

constexpr int KEY_WIDTH = 250;

// A card's key: 250 wide where the view allows; on a narrow view it wraps rather than push the
// value out of sight.
class KeyLabel : public QLabel {
 public:
  using QLabel::QLabel;
  QSize sizeHint() const override { return {KEY_WIDTH, heightForWidth(KEY_WIDTH)}; }
  QSize minimumSizeHint() const override { return {KEY_WIDTH / 2, QLabel::minimumSizeHint().height()}; }
};

}  // namespace

// The band is set before the lookup, so it is updated even when the id matches no section. Old
// content is not cleared here.
void SummaryTab::render_section(const std::string& section_id, const Value& data, const SummaryContext& context) {
  show_bundle_band(context.bundle.get());
  for (const SectionEntry& entry : SECTIONS) {
    if (section_id == entry.id) return entry.render(*this, data, context);
  }
}

// Matching is exact; other words, the default "normal" among them, get white on grey.
std::pair<QString, QString> badge_colours(const QString& status_type) {
  if (status_type == "success") return {"#28a745", "#ffffff"};
  if (status_type == "warning") return {"#ffc107", "#000000"};
  if (status_type == "error") return {"#dc3545", "#ffffff"};
  return {"#6c757d", "#ffffff"};
}

// The frame must come without a layout, as the grid is installed on it. Column 1 and row 1 take
// the spare room, and the content sits where they cross.
SummaryTab::SummaryTab(QWidget* frame_) : frame(frame_) {
  auto* grid = new QGridLayout(frame);
  grid->setContentsMargins(5, 5, 5, 5);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(1, 1);

  sidebar = new QFrame(frame);
  sidebar->setObjectName("summarySidebar");
  sidebar->setFixedWidth(SIDEBAR_WIDTH);
  auto* side = new QVBoxLayout(sidebar);
  side->setContentsMargins(0, 0, 0, 0);
  side->setSpacing(0);
  auto* title = new QLabel("\U0001F4CB Sections", sidebar);
  title->setFont(sized_font(title, 16, true));
  title->setAlignment(Qt::AlignCenter);
  title->setContentsMargins(10, 15, 10, 10);
  side->addWidget(title);
  for (const SectionEntry& entry : SECTIONS) {
    auto* button = new QPushButton(QString::fromUtf8(entry.text), sidebar);
    button->setFixedHeight(SECTION_BUTTON_HEIGHT);
    button->setStyleSheet(section_button_style("transparent"));
    auto* holder = new QHBoxLayout;
    holder->setContentsMargins(10, 2, 10, 2);
    holder->addWidget(button);
    side->addLayout(holder);
    // The controller is read at the click, not now, since it is null until set after construction.
    // The id is copied, and the connection ends with the button; this object must outlive the
    // button's last click.
    QObject::connect(button, &QPushButton::clicked, button, [this, id = std::string(entry.id)] {
      if (controller) controller->show_section(id);
    });
    section_buttons.emplace_back(entry.id, button);
  }
  side->addStretch(1);
  grid->addWidget(sidebar, 0, 0, 2, 1);
  grid->setColumnMinimumWidth(0, SIDEBAR_WIDTH + 5);

  content_frame = new QScrollArea(frame);
  content_frame->setObjectName("summaryContent");
  content_frame->setWidgetResizable(true);
  // The content follows the view's width: long texts wrap or end in "…", nothing scrolls sideways.
  content_frame->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  content_ = new QWidget;
  content_layout_ = new QVBoxLayout(content_);
  content_layout_->setContentsMargins(0, 0, 0, 0);
  content_layout_->setSpacing(0);
  // This stretch must stay the last item: it takes the free height and so keeps the blocks
  // together at the top.
  content_layout_->addStretch(1);
  content_frame->setWidget(content_);
  grid->addWidget(content_frame, 1, 1);

  build_bundle_band(grid);

  show_placeholder();
}

// Only direct children are deleted, and what lies inside them goes along. Deleting a widget also
// takes its item out of the layout, so just the final stretch is left for add_block to insert
// before.
void SummaryTab::clear_content() {
  // Deleted now, not later, so that the status lines drawn last read as gone at once.
  for (QWidget* child : content_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
  QScrollBar* bar = content_frame->verticalScrollBar();
  // Queued, so it runs after the current call has finished adding blocks. The bar is the context,
  // so Qt drops the call if the bar is destroyed first.
  if (bar) post_to_ui_thread(bar, [bar] { bar->setValue(bar->minimum()); });
}

void SummaryTab::highlight_section(const std::string& section_id) {
  for (const auto& [id, button] : section_buttons) {
    button->setStyleSheet(section_button_style(id == section_id ? HIGHLIGHT_COLOUR : "transparent"));
  }
}

void SummaryTab::show_placeholder() {
  show_bundle_band(nullptr);
  clear_content();
  auto* label = new QLabel("Run 'Collect Diagnostics' to view results");
  label->setObjectName("placeholder");
  label->setFont(sized_font(label, 14, false, true));
  label->setStyleSheet(QString("color: %1;").arg(SECONDARY_TEXT));
  label->setAlignment(Qt::AlignCenter);
  label->setContentsMargins(0, 100, 0, 100);
  add_block(label);
}

// The parent is what clear_content searches by, and it owns the block from here on. The index is
// the place just before the stretch: with two blocks and the stretch the count is 3, so the new
// block goes in at 2.
void SummaryTab::add_block(QWidget* block) {
  block->setParent(content_);
  content_layout_->insertWidget(content_layout_->count() - 1, block);
}

// The content layout has no spacing, so the gap comes from a wrapper's margins; two neighbours
// with margin 5 stand 10 pixels apart. The widget is deleted with its wrapper.
void SummaryTab::add_spaced_block(QWidget* widget, int margin) {
  auto* spaced = new QWidget;
  auto* spacing = new QVBoxLayout(spaced);
  spacing->setContentsMargins(0, margin, 0, margin);
  spacing->addWidget(widget);
  add_block(spaced);
}

void SummaryTab::add_empty_note(const QString& text, int margin) {
  auto* label = new QLabel(text);
  label->setObjectName("emptyNote");
  label->setStyleSheet(QString("color: %1;").arg(SECONDARY_TEXT));
  label->setContentsMargins(0, margin, 0, margin);
  add_block(label);
}

QWidget* SummaryTab::create_section_header(const QString& title, const QString& icon) {
  auto* row = new QWidget;
  row->setObjectName("sectionHeader");
  auto* column = new QVBoxLayout(row);
  column->setContentsMargins(0, 0, 0, 15);
  column->setSpacing(5);
  auto* label = new QLabel(icon + " " + title, row);
  label->setObjectName("sectionTitle");
  label->setFont(sized_font(label, 20, true));
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  column->addWidget(label);
  auto* rule = new QFrame(row);
  rule->setFixedHeight(2);
  rule->setStyleSheet("background: #b3b3b3; border: none;");
  column->addWidget(rule);
  add_block(row);
  return row;
}

// An empty status leaves out the badge and empty rows leave out the grid. The card is already on
// the page when it is returned; its layout is vertical, so whatever a caller appends lands below
// the rows.
QFrame* SummaryTab::create_info_card(const QString& title, const CardRows& rows, const QString& status,
                                     const QString& status_type) {
  auto* card = new QFrame;
  card->setObjectName("infoCard");
  card->setProperty("card_title", title);
  card->setStyleSheet("QFrame#infoCard { background: #ebebeb; border-radius: 10px; }");
  auto* outer = new QVBoxLayout;
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  card->setLayout(outer);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(15, 10, 15, 5);
  auto* title_label = new QLabel(title, card);
  title_label->setObjectName("cardTitle");
  title_label->setFont(sized_font(title_label, 14, true));
  header->addWidget(title_label);
  header->addStretch(1);
  if (!status.isEmpty()) {
    const auto [background, text] = badge_colours(status_type);
    auto* badge = new QLabel(status, card);
    badge->setObjectName("statusBadge");
    badge->setTextFormat(Qt::PlainText);
    badge->setProperty("status_type", status_type);
    badge->setFont(sized_font(badge, 11, true));
    badge->setStyleSheet(
        QString("background: %1; color: %2; border-radius: 5px; padding: 2px 10px;").arg(background, text));
    header->addWidget(badge);
  }
  outer->addLayout(header);

  if (!rows.empty()) {
    auto* block = new QGridLayout;
    block->setContentsMargins(15, 0, 15, 10);
    block->setVerticalSpacing(2);
    block->setColumnStretch(1, 1);
    int line = 0;
    for (const auto& [key, value] : rows) {
      auto* key_label = new KeyLabel(key + ":", card);
      key_label->setObjectName("rowKey");
      key_label->setTextFormat(Qt::PlainText);
      QFont bold = key_label->font();
      bold.setBold(true);
      key_label->setFont(bold);
      key_label->setMaximumWidth(KEY_WIDTH);
      key_label->setWordWrap(true);
      key_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      auto* value_label = new QLabel(value, card);
      value_label->setObjectName("rowValue");
      // Values may come from a bundle, which is outside input: never read as markup.
      value_label->setTextFormat(Qt::PlainText);
      value_label->setWordWrap(true);
      // The Ignored policy below takes the text's own width out of the reckoning, so a long value
      // cannot widen the card. The label gets what the column has, from 80 to 400 pixels: in a
      // column of 300 it wraps at 300, in one of 600 at 400.
      value_label->setMaximumWidth(400);
      value_label->setMinimumWidth(80);
      value_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      value_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      value_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
      block->addWidget(key_label, line, 0);
      block->addWidget(value_label, line, 1);
      ++line;
    }
    outer->addLayout(block);
  }

  add_spaced_block(card, 5);
  return card;
}

// Header and rows are separate horizontal layouts, not one grid, so the columns line up only
// because each cell takes its width from width_of. The widths are settled first, on the function's
// own copy.
QFrame* SummaryTab::create_table(const QStringList& headers, const std::vector<QStringList>& rows,
                                 std::vector<int> column_widths, const std::vector<int>& whole_columns) {
  if (column_widths.empty()) {
    // Three headers give 150, 250 and 250. A list that is given but too short is not filled up;
    // width_of answers 150 for the columns beyond it.
    for (qsizetype i = 0; i < headers.size(); ++i) column_widths.push_back(i == 0 ? 150 : 250);
  }
  // A whole column is as wide as its widest text needs, at least its given width.
  const QFontMetrics metrics(content_frame->font());
  QFont bold_font = content_frame->font();
  bold_font.setBold(true);
  for (const int whole : whole_columns) {
    if (whole < 0 || static_cast<std::size_t>(whole) >= column_widths.size()) continue;
    // The header is measured in bold because it is drawn so. Of the 24 added pixels, 20 are the
    // label's side margins. A column given as 150 whose widest text is 190 becomes 214; with a
    // widest text of 100 it stays 150.
    int needed = QFontMetrics(bold_font).horizontalAdvance(headers.value(whole)) + 24;
    for (const QStringList& cells : rows) needed = std::max(needed, metrics.horizontalAdvance(cells.value(whole)) + 24);
    column_widths[static_cast<std::size_t>(whole)] = std::max(column_widths[static_cast<std::size_t>(whole)], needed);
  }
  const auto is_whole = [&whole_columns](qsizetype column) {
    return std::find(whole_columns.begin(), whole_columns.end(), static_cast<int>(column)) != whole_columns.end();
  };
  const auto width_of = [&column_widths](qsizetype column) {
    return column < static_cast<qsizetype>(column_widths.size()) ? column_widths[static_cast<std::size_t>(column)]
                                                                 : 150;
  };
  auto [table, column] = create_panel("summaryTable", "#ebebeb");

  auto* header = new QFrame(table);
  header->setObjectName("tableHeader");
  header->setStyleSheet("QFrame#tableHeader { background: #cccccc; }");
  auto* header_row = new QHBoxLayout(header);
  header_row->setContentsMargins(2, 2, 2, 2);
  header_row->setSpacing(0);
  for (qsizetype i = 0; i < headers.size(); ++i) {
    auto* label = new ElidedLabel(headers[i], width_of(i), header);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setMaximumWidth(width_of(i));
    // Minimum and maximum are now equal, so the layout cannot squeeze this column and the others
    // shrink instead.
    if (is_whole(i)) label->setMinimumWidth(width_of(i));
    // Headers start where their cells start.
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setContentsMargins(10, 5, 10, 5);
    header_row->addWidget(label);
  }
  // Takes the width left over, so that the columns stay packed at the left as in the rows.
  header_row->addStretch(1);
  column->addWidget(header);

  for (const QStringList& cells : rows) {
    auto* row = new QFrame(table);
    row->setObjectName("tableRow");
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(2, 0, 2, 0);
    line->setSpacing(0);
    for (qsizetype i = 0; i < cells.size(); ++i) {
      // The column's width where the view allows it; narrower, the cell ends in "…" and its
      // tooltip holds the whole text.
      auto* label = new ElidedLabel(cells[i], width_of(i), row);
      label->setObjectName("tableCell");
      label->setMaximumWidth(width_of(i));
      if (is_whole(i)) label->setMinimumWidth(width_of(i));
      label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      label->setContentsMargins(10, 3, 10, 3);
      label->setTextInteractionFlags(Qt::TextSelectableByMouse);
      line->addWidget(label);
    }
    line->addStretch(1);
    column->addWidget(row);
  }

  add_spaced_block(table, 5);
  return table;
}

// The panel has no parent yet: the caller must put it on the page, as create_table does with
// add_spaced_block, or delete it. Naming it in the selector keeps the background off frames inside
// it.
std::pair<QFrame*, QVBoxLayout*> SummaryTab::create_panel(const QString& object_name, const QString& background) {
  auto* panel = new QFrame;
  panel->setObjectName(object_name);
  panel->setStyleSheet(QString("QFrame#%1 { background: %2; border-radius: 10px; }").arg(object_name, background));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  return {panel, column};
}

// A positive wrap_width is the widest the text may run before it wraps; zero or less turns
// wrapping off.
QFrame* SummaryTab::create_note_panel(const QString& text, int wrap_width) {
  auto [panel, layout] = create_panel("notePanel", "#fff3cd");
  layout->setContentsMargins(15, 10, 15, 10);
  auto* label = new QLabel(text, panel);
  label->setObjectName("noteText");
  label->setFont(sized_font(label, 11));
  label->setStyleSheet("color: #856404;");
  label->setAlignment(Qt::AlignLeft);
  if (wrap_width > 0) {
    // Centred by stretches, not by alignment: an aligned label is given the height of the whole
    // row's width and loses its last lines.
    label->setWordWrap(true);
    label->setMaximumWidth(wrap_width);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    // The label takes nearly everything until it reaches its maximum, then the stretches share the
    // rest evenly. With wrap_width 400 a row of 600 leaves 100 on each side; a row of 306 gives
    // the label 300 and each side 3.
    row->addWidget(label, 100);
    row->addStretch(1);
    layout->addLayout(row);
  } else {
    layout->addWidget(label, 0, Qt::AlignHCenter);
  }
  add_spaced_block(panel, 10);
  return panel;
}

}  // namespace sorrel
