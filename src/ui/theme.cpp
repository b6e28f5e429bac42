/*
 * Gives the application its look in three layers: a style derived from Fusion that draws check
 * boxes itself, a palette of base colours, and a style sheet over both. apply_light_blue_theme
 * installs them in that order. The sheet's rules with a # name or a [property] reach only widgets
 * that carry that object name or property; a widget with a sheet of its own can override them.
 */
#include "ui/theme.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace sorrel {
namespace {

// Among rules of equal weight the later one wins, so a QFrame named panel ends as #e5e5e5 while
// its radius still comes from the first rule. Transparent borders hold the 2 pixels that focus
// then colours, which keeps controls from shifting. Qt does not restyle a widget by itself when
// recording or invalid changes: it must be polished again. A QCheckBox::indicator rule here would
// take the drawing away from TickedBoxStyle.
constexpr const char* STYLE_SHEET = R"(
QWidget#windowPanel, QFrame#panel { background-color: #dbdbdb; border-radius: 6px; }
QFrame#panel { background-color: #e5e5e5; }
QLabel#heading { color: #1a1a1a; }
QPushButton { background-color: #3b8ed0; color: white; border: 2px solid transparent; border-radius: 6px;
  padding: 3px 10px; }
QPushButton:hover { background-color: #36719f; }
QPushButton:focus { border: 2px solid #1a1a1a; }
QPushButton:disabled { background-color: #9fc4e4; color: #eef4fa; }
QPushButton#viewSummaryButton { background-color: #28a745; }
QPushButton#viewSummaryButton:hover { background-color: #218838; }
QPushButton#recordButton[recording="true"] { background-color: #c0392b; }
QPushButton#recordButton[recording="true"]:hover { background-color: #a93226; }
QLineEdit, QComboBox, QPlainTextEdit { background-color: #f9f9fa; border: 2px solid #979da2; border-radius: 6px;
  padding: 2px 4px; color: #1a1a1a; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 18px; border: none; }
QComboBox::down-arrow { image: url(:/theme/down-arrow.png); width: 10px; height: 6px; }
QComboBox::down-arrow:disabled { image: url(:/theme/down-arrow-disabled.png); }
QLineEdit:focus, QComboBox:focus, QPlainTextEdit:focus { border: 2px solid #1f6aa5; background-color: #ffffff; }
QLineEdit:disabled, QComboBox:disabled, QPlainTextEdit:disabled { background-color: #ececec; color: #8c9196;
  border-color: #c4c8cb; }
QLineEdit[invalid="true"] { border: 2px solid #cc0000; background-color: #fdecec; }
QAbstractScrollArea#lv_textbox { border: 2px solid #979da2; border-radius: 2px; }
QAbstractScrollArea#lv_textbox:focus { border: 2px solid #1f6aa5; }
QProgressBar { background-color: #939ba2; border: none; border-radius: 4px; max-height: 8px; }
QProgressBar::chunk { background-color: #1f6aa5; border-radius: 4px; }
QTabWidget::pane { border: 1px solid #c6c6c6; border-radius: 6px; background-color: #dbdbdb; top: -1px; }
QTabBar::tab { background-color: #979da2; color: white; padding: 4px 14px; margin-right: 2px;
  border: 2px solid transparent; border-top-left-radius: 6px; border-top-right-radius: 6px; }
QTabBar::tab:selected { background-color: #3b8ed0; }
QTabBar::tab:hover:!selected { background-color: #36719f; }
QTabBar::tab:focus { border: 2px solid #1a1a1a; text-decoration: underline; }
QCheckBox:focus, QRadioButton:focus { color: #0b3d66; text-decoration: underline; }
QRadioButton::indicator:checked { background-color: #3b8ed0; border: 2px solid #3b8ed0; }
QRadioButton::indicator { width: 14px; height: 14px; border: 2px solid #3e454a; background-color: #f9f9fa;
  border-radius: 9px; }
QRadioButton::indicator:disabled { border-color: #b0b5b9; background-color: #ececec; }
QRadioButton::indicator:checked:disabled { border-color: #9fc4e4; background-color: #9fc4e4; }
QRadioButton::indicator:checked:focus, QRadioButton::indicator:focus { border-color: #0b3d66; }
QScrollBar:vertical { background: #d9dcdf; width: 14px; margin: 0; }
QScrollBar:horizontal { background: #d9dcdf; height: 14px; margin: 0; }
QScrollBar::handle:vertical { background: #5f666c; min-height: 28px; border-radius: 4px; margin: 2px; }
QScrollBar::handle:horizontal { background: #5f666c; min-width: 28px; border-radius: 4px; margin: 2px; }
QScrollBar::handle:hover { background: #3e454a; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
)";

// Matches the radio button's circle in the sheet: 14 pixels inside plus a border of 2 on either
// side.
constexpr int INDICATOR_SIZE = 18;

// Check boxes are drawn here rather than by the style sheet, which can only fill the box: a
// ticked box is the theme's blue with a white tick, so its state reads at a glance, focus or not.
class TickedBoxStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight) return INDICATOR_SIZE;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element != PE_IndicatorCheckBox) {
      QProxyStyle::drawPrimitive(element, option, painter, widget);
      return;
    }
    const bool enabled = (option->state & State_Enabled) != 0;
    const bool ticked = (option->state & State_On) != 0;
    const bool partly = (option->state & State_NoChange) != 0;
    const bool focused = (option->state & State_HasFocus) != 0;
    const QColor blue = enabled ? QColor("#3b8ed0") : QColor("#9fc4e4");
    const QColor idle_edge = enabled ? QColor("#3e454a") : QColor("#b0b5b9");
    const QColor edge = focused ? QColor("#0b3d66") : (ticked || partly ? blue : idle_edge);

    // The largest square that fits, centred: a rectangle 24 wide and 18 high gives a side of 18
    // placed 3 pixels in. Dividing by 2.0 keeps half pixels.
    const int side = std::min(option->rect.width(), option->rect.height());
    const QRectF box(option->rect.x() + (option->rect.width() - side) / 2.0,
                     option->rect.y() + (option->rect.height() - side) / 2.0, side, side);
    // The painter belongs to the caller, so the pen, brush and render hint set below must be
    // undone; a return before restore() would leave them changed.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(edge, 2));
    painter->setBrush(ticked || partly ? blue : (enabled ? QColor("#f9f9fa") : QColor("#ececec")));
    // The 2-pixel pen is centred on the path, so the path is moved in by 1: in a box of 18 it runs
    // from 1 to 17 and the stroke reaches from 0 to 18.
    painter->drawRoundedRect(box.adjusted(1, 1, -1, -1), 4, 4);
    if (ticked) {
      // The corners are fractions of the side, so the tick scales with the box. At 18 it runs from
      // (4.3, 9.4) down to (7.7, 12.8) and up to (13.9, 5.6).
      QPainterPath tick;
      tick.moveTo(box.left() + side * 0.24, box.top() + side * 0.52);
      tick.lineTo(box.left() + side * 0.43, box.top() + side * 0.71);
      tick.lineTo(box.left() + side * 0.77, box.top() + side * 0.31);
      // One seventh of the side, about 2.6 at 18; for sides below 14 the floor of 2 pixels
      // applies.
      painter->setPen(QPen(Qt::white, std::max(2.0, side / 7.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      painter->setBrush(Qt::NoBrush);
      painter->drawPath(tick);
    } else if (partly) {
      painter->setPen(QPen(Qt::white, std::max(2.0, side / 7.0), Qt::SolidLine, Qt::RoundCap));
      painter->drawLine(QPointF(box.left() + side * 0.28, box.center().y()),
                        QPointF(box.right() - side * 0.28, box.center().y()));
    }
    painter->restore();
  }
};

}  // namespace

void apply_light_blue_theme(QApplication& application) {
  // Without Fusion the factory returns null and the present style stays, with its own check boxes.
  // TickedBoxStyle owns fusion, and the application owns TickedBoxStyle. This comes before the
  // palette, because setting a style can reset the colours.
  if (QStyle* fusion = QStyleFactory::create("Fusion")) application.setStyle(new TickedBoxStyle(fusion));
  QPalette light;
  light.setColor(QPalette::Window, QColor("#ebebeb"));
  light.setColor(QPalette::WindowText, QColor("#1a1a1a"));
  light.setColor(QPalette::Base, QColor("#f9f9fa"));
  light.setColor(QPalette::AlternateBase, QColor("#e5e5e5"));
  light.setColor(QPalette::Text, QColor("#1a1a1a"));
  light.setColor(QPalette::Button, QColor("#3b8ed0"));
  light.setColor(QPalette::ButtonText, Qt::white);
  light.setColor(QPalette::Highlight, QColor("#3b8ed0"));
  light.setColor(QPalette::HighlightedText, Qt::white);
  light.setColor(QPalette::ToolTipBase, QColor("#ffffe0"));
  light.setColor(QPalette::ToolTipText, Qt::black);
  // A control that waits must look it: its texts turn gray, labels included.
  const QColor waiting("#8c9196");
  // The calls above name no group and so write all groups, Disabled included; these must follow
  // them or be overwritten.
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    light.setColor(QPalette::Disabled, role, waiting);
  }
  light.setColor(QPalette::Disabled, QPalette::Base, QColor("#ececec"));
  application.setPalette(light);
  application.setStyleSheet(STYLE_SHEET);
}

}  // namespace sorrel
