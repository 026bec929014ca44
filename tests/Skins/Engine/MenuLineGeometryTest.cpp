/*
 * Checks the helpers that decide whether a form's main menu is drawn as a skinned line in the
 * form's frame, and compute that line's height, row count and rectangles in the window cache. Each
 * visibility case starts from one baseline form and changes only the flags under test.
 */
#include "MenuLineGeometry.h"

#include <gtest/gtest.h>

namespace {

using lv::PixelRect;
using lv::TMenuLineForm;

// Baseline: a form whose three-item menu has a visible item, which shows and is visible; every
// case below departs from it.
TMenuLineForm FormWithMenu() {
  TMenuLineForm form;
  form.HasMenu = true;
  form.ItemCount = 3;
  form.AnyItemVisible = true;
  return form;
}

TEST(MenuLineGeometry, WhichFormsDrawTheirMenuInTheLine) {
  struct Case {
    const char* name;
    void (*change)(TMenuLineForm&);
    bool shows, visible;
  };
  // The lambdas capture nothing, so they convert to the plain function pointers in `Case`.
  const Case cases[] = {
      {"a form with a menu", [](TMenuLineForm&) {}, true, true},
      {"no menu", [](TMenuLineForm& f) { f.HasMenu = false; }, false, false},
      {"a menu without items",
       [](TMenuLineForm& f) {
         f.ItemCount = 0;
         f.AnyItemVisible = false;
       },
       false, false},
      {"every item hidden", [](TMenuLineForm& f) { f.AnyItemVisible = false; }, true, false},
      {"merged into the MDI parent", [](TMenuLineForm& f) { f.AutoMerge = true; }, false, false},
      {"an MDI child", [](TMenuLineForm& f) { f.MdiChild = true; }, false, false},
      {"a dialog", [](TMenuLineForm& f) { f.DialogBorder = true; }, false, false},
      {"an MDI parent showing its child's items",
       [](TMenuLineForm& f) {
         f.MdiParent = true;
         f.AnyItemVisible = false;
         f.ActiveChildItemVisible = true;
       },
       true, true},
      {"an MDI child's items do not show in a plain form",
       [](TMenuLineForm& f) {
         f.AnyItemVisible = false;
         f.ActiveChildItemVisible = true;
       },
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMenuLineForm form = FormWithMenu();
    c.change(form);
    EXPECT_EQ(lv::ShowsSkinnedMainMenu(form), c.shows);
    EXPECT_EQ(lv::MenuLineVisible(form), c.visible);
  }
}

TEST(MenuLineGeometry, RowHeightAndRows) {
  EXPECT_EQ(lv::MenuLineHeight(true, 20), 19);
  EXPECT_EQ(lv::MenuLineHeight(false, 20), 0);
  // The height is 19 for a row height of 20, and 0 when the menu line is off or the row height is
  // 0.
  EXPECT_EQ(lv::MenuLineHeight(true, 0), 0);
  // A 400 x 300 form at y 100 with a 4-pixel frame and a 262-pixel client:
  // the client starts at 100 + 300 - 262 - 4 = 134.
  const int clientTop = lv::MenuLineClientTop(100, 300, 262, 4, 0, 0);
  EXPECT_EQ(clientTop, 134);
  // The last argument is subtracted from the client top: 134 - 16 = 118.
  EXPECT_EQ(lv::MenuLineClientTop(100, 300, 262, 4, 0, 16), 118);
  struct Case {
    bool known;
    int firstBottom, rows;
  };
  const Case cases[] = {
      {false, 0, 1},                   // no rectangle: one row
      {true, clientTop - 1, 1},        // one row and the line below it
      {true, clientTop - 1 - 19, 2},   // wrapped onto two rows
      {true, clientTop - 1 - 38, 3},   // three
      {true, clientTop + 5, 1},        // below the client's top: one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstBottom);
    // Rows are counted in 19-pixel steps from how far the first row's bottom lies above the client
    // top. A bottom at or below the client, or an unknown rectangle, counts as one row.
    EXPECT_EQ(lv::MenuLineRows(c.known, c.firstBottom, clientTop, 19), c.rows);
  }
  // A row height of 0 also gives one row.
  EXPECT_EQ(lv::MenuLineRows(true, 10, 100, 0), 1);
}

TEST(MenuLineGeometry, LineAndItsBackgroundInTheCache) {
  // Without an extended border: a 400-wide cache, title bottom 34, client at (4, 54).
  EXPECT_EQ(lv::MenuLineRect({}, 34, 400, 1, 19), (PixelRect{0, 34, 400, 54}));
  // The line spans the rows plus one pixel: 34 + 19 + 1 = 54, and for two rows 34 + 38 + 1 = 73.
  EXPECT_EQ(lv::MenuLineRect({}, 34, 400, 2, 19), (PixelRect{0, 34, 400, 73}));
  // The background ends at the client top (54) and reaches up one line height (20) to 34. It
  // starts at the client's x of 4 and is 400 wide.
  EXPECT_EQ(lv::MenuLineBackgroundRect(400, {}, 4, 54, 1, 19, 0), (PixelRect{4, 34, 404, 54}));
  // With shadow margins the line keeps inside the window's part.
  const PixelRect margins{10, 12, 14, 16};
  // The left and right shadow margins narrow the line to 10..410, and it starts at the given title
  // bottom of 48.
  EXPECT_EQ(lv::MenuLineRect(margins, 48, 424, 1, 19), (PixelRect{10, 48, 410, 68}));
  // Two rows reach 2 * 19 + 1 = 39 above the client top, 68 - 39 = 29, and the background runs
  // from x 16 for 400 pixels.
  EXPECT_EQ(lv::MenuLineBackgroundRect(424, margins, 16, 68, 2, 19, 0), (PixelRect{16, 29, 416, 68}));
}

}  // namespace
