// The symbols at the start of the window's buttons ("📊 View Summary", "📅", ...) as the Windows
// build draws them: each from a font that has it (not the empty box of a missing glyph), about as
// tall as the button's text, and inside its button. Once the only emoji font under Wine was a
// colour bitmap font drawn unscaled, and its emoji filled whole buttons.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>
#include <algorithm>

#include "window_fixture.h"

namespace sorrel {
namespace {

using testing::ShownWindow;

// The rectangle of the pixels that `text` inks in `font` (pixel size), drawn alone on white. Any
// visible mark counts: GDI draws the thin lines of a detailed symbol (a calendar's grid) in light
// grey at text size.
QRect ink_of(const QString& text, const QFont& font) {
  const int size = QFontInfo(font).pixelSize();
  QImage image(size * 8, size * 5, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QPoint(size * 2, size * 3), text);
  painter.end();
  QRect ink;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(line[x]) < 224) ink |= QRect(x, y, 1, 1);
    }
  }
  return ink;
}

// Glyph 0 is a font's "missing glyph" box: what is drawn where no font has the character.
bool every_glyph_found(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  const QList<QGlyphRun> runs = layout.glyphRuns();
  if (runs.isEmpty()) return false;
  for (const QGlyphRun& run : runs) {
    const QList<quint32> glyphs = run.glyphIndexes();
    if (glyphs.isEmpty() || std::count(glyphs.begin(), glyphs.end(), 0u) > 0) return false;
  }
  return true;
}

TEST(ButtonSymbols, DrawnFromAFontAtTextSizeInsideTheButton) {
  ShownWindow shown;
  int checked = 0;
  for (QPushButton* button : shown.window->findChildren<QPushButton*>()) {
    const QString text = button->text();
    if (text.isEmpty() || text.front().unicode() < 0x2000) continue;  // starts with a letter, not a symbol
    const QString symbol = text.section(' ', 0, 0);
    SCOPED_TRACE(text.toStdString());
    ++checked;

    const QFont font = button->font();
    EXPECT_TRUE(every_glyph_found(symbol, font)) << "no font has the symbol: it shows as an empty box";
    const QRect symbol_ink = ink_of(symbol, font);
    const QRect text_ink = ink_of("Hg", font);
    ASSERT_FALSE(text_ink.isEmpty());
    if (symbol_ink.isEmpty()) {
      ADD_FAILURE() << "the symbol draws nothing";
      continue;
    }
    EXPECT_LE(symbol_ink.height(), text_ink.height() * 3 / 2)
        << "symbol " << symbol_ink.height() << " px tall beside text of " << text_ink.height() << " px";
    EXPECT_GE(symbol_ink.height(), text_ink.height() / 3)  // "👁" is wide and low
        << "symbol " << symbol_ink.height() << " px tall beside text of " << text_ink.height() << " px";
    EXPECT_LE(symbol_ink.width(), button->contentsRect().width())
        << "symbol " << symbol_ink.width() << " px wide in a button of " << button->contentsRect().width();
  }
  // The Collect tab's result buttons, the date pickers and the viewer's bottom row.
  EXPECT_GE(checked, 8);
}

}  // namespace
}  // namespace sorrel
