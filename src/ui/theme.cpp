#include "ui/theme.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace sorrel {
namespace {

constexpr const char* STYLE_SHEET = R"(
QWidget#windowPanel, QFrame#panel { background-color: #dbdbdb; border-radius: 6px; }
QFrame#panel { background-color: #e5e5e5; }
QLabel#heading { color: #1a1a1a; }
QPushButton { background-color: #3b8ed0; color: white; border: none; border-radius: 6px; padding: 5px 12px; }
QPushButton:hover { background-color: #36719f; }
QPushButton:disabled { background-color: #9fc4e4; color: #eef4fa; }
QPushButton#viewSummaryButton { background-color: #28a745; }
QPushButton#viewSummaryButton:hover { background-color: #218838; }
QLineEdit, QComboBox, QPlainTextEdit { background-color: #f9f9fa; border: 2px solid #979da2; border-radius: 6px;
  padding: 2px 4px; color: #1a1a1a; }
QLineEdit:focus, QComboBox:focus, QPlainTextEdit:focus { border-color: #3b8ed0; }
QProgressBar { background-color: #939ba2; border: none; border-radius: 4px; max-height: 8px; }
QProgressBar::chunk { background-color: #1f6aa5; border-radius: 4px; }
QTabWidget::pane { border: 1px solid #c6c6c6; border-radius: 6px; background-color: #dbdbdb; top: -1px; }
QTabBar::tab { background-color: #979da2; color: white; padding: 6px 16px; margin-right: 2px;
  border-top-left-radius: 6px; border-top-right-radius: 6px; }
QTabBar::tab:selected { background-color: #3b8ed0; }
QTabBar::tab:hover:!selected { background-color: #36719f; }
QCheckBox::indicator:checked, QRadioButton::indicator:checked { background-color: #3b8ed0; border: 2px solid #3b8ed0; }
QCheckBox::indicator, QRadioButton::indicator { width: 14px; height: 14px; border: 2px solid #3e454a;
  background-color: #f9f9fa; }
QCheckBox::indicator { border-radius: 4px; }
QRadioButton::indicator { border-radius: 9px; }
)";

}  // namespace

void apply_light_blue_theme(QApplication& application) {
  if (QStyle* fusion = QStyleFactory::create("Fusion")) application.setStyle(fusion);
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
  application.setPalette(light);
  application.setStyleSheet(STYLE_SHEET);
}

}  // namespace sorrel
