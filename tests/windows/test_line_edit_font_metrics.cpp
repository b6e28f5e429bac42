// A line edit in a font whose Windows metrics (what GDI's tmHeight gives) are far taller than its
// typographic ones, which the font asks to be used: "DejaVu Math TeX Gyre" (tmHeight 51 against a
// line height of 12 at 12 pixels). Qt 6.4's GDI engine once boxed text by tmHeight, and a line edit
// centred that box on itself and drew its text above the field, where nothing of it showed.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QTest>

namespace {

const char* const TALL_FONT = "DejaVu Math TeX Gyre";  // Debian's fonts-dejavu-extra (scripts/windows-stage.sh)

// The rows in which two pictures of the same size differ.
std::pair<int, int> changed_rows(const QImage& a, const QImage& b) {
  int first = -1, last = -1;
  for (int y = 0; y < qMin(a.height(), b.height()); ++y) {
    for (int x = 0; x < qMin(a.width(), b.width()); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) {
        if (first < 0) first = y;
        last = y;
        break;
      }
    }
  }
  return {first, last};
}

TEST(LineEditFont, TextBoxIsTheLineAndTheTextShowsInTheField) {
  QFont font(TALL_FONT);
  font.setPixelSize(12);
  ASSERT_EQ(QFontInfo(font).family(), TALL_FONT) << "the font this test needs is not installed";

  // The engine's box of a run of text is the line's height, not GDI's.
  const QFontMetrics metrics(font);
  EXPECT_LE(metrics.boundingRect("C:\\Users\\support").height(), metrics.height() + 1);

  QLineEdit edit;
  edit.setFont(font);
  edit.setText("C:\\Users\\support");
  edit.resize(300, edit.sizeHint().height());
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  const QImage with_text = edit.grab().toImage();
  edit.clear();
  const QImage empty = edit.grab().toImage();

  const auto [first, last] = changed_rows(with_text, empty);
  ASSERT_GE(first, 0) << "the text is not drawn inside the field";
  // The text's rows sit about the field's middle, not against its top edge, cut off.
  const double middle = (first + last) / 2.0;
  EXPECT_NEAR(middle, with_text.height() / 2.0, with_text.height() / 4.0)
      << "text rows " << first << "-" << last << " in a field " << with_text.height() << " pixels tall";
  EXPECT_GE(last - first + 1, metrics.ascent() / 2 * with_text.devicePixelRatio());
}

}  // namespace
