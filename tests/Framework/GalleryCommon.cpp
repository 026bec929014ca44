// The common controls in the gallery: a tool bar with images, captions, a
// drop-down button, a separator and a label, a status bar with panels, and a page
// control below a splitter with track bars and an image list drawn with its
// alpha.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>

#include "ComCtrls.h"
#include "Forms.h"
#include "ImgList.h"
#include "Menus.h"

namespace {

using namespace lv;

// A soft-edged disc of one colour on a transparent ground, a square of half
// transparency behind it.
void PaintImage(TBitmap& image, std::uint32_t rgb, bool square) {
  // The width is used for both sides, so the bitmap is taken to be square. With size 24, centre is
  // 11.5 and radius is 10. A pixel whose centre lies 9.5 or less from the middle gets full cover.
  // One at 10 gets cover 0.5. One at 10.5 or more gets none.
  const int size = image.Width();
  const double centre = (size - 1) / 2.0, radius = size / 2.0 - 2;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double distance = std::hypot(x - centre, y - centre);
      double cover = std::clamp(radius - distance + 0.5, 0.0, 1.0);
      // The cast truncates: a cover of 0.5 gives 127.5, which becomes 127. The colour bits are
      // written as given whatever the alpha, so only the alpha byte softens the edge.
      std::uint32_t alpha = static_cast<std::uint32_t>(cover * 255);
      // The square fills only pixels outside the disc (alpha 0) past the middle on both axes. For
      // a 24-pixel image that is x and y from 13 to 23, the lower-right corner.
      if (square && alpha == 0 && x > size / 2 && y > size / 2) {
        // The alpha byte is 0x80, about half, and each colour channel is 0x40: a dark grey.
        image.ScanLine(y)[x] = 0x80000000u | 0x404040u;
        continue;
      }
      image.ScanLine(y)[x] = alpha << 24 | rgb;
    }
}

// Draws the list's images on a striped ground, enabled and disabled.
class TImageShelf : public TCustomControl {
public:
  // The shelf keeps a reference to the image list, not a copy, so the list must live as long as
  // the shelf. In AddCommonControls both have the same owner.
  TImageShelf(TComponent* owner, TCustomImageList& images) : TCustomControl(owner), images_(images) {}
  LV_CLASS(TImageShelf, TCustomControl)

protected:
  void Paint() override {
    TCanvas& canvas = Canvas();
    RECT client = ClientRect();
    // Stripes 8 pixels wide alternate, with x = 0 white, x = 8 silver and x = 16 white.
    // Transparent parts of the images let the stripes show through.
    for (int x = 0; x < client.right; x += 8) {
      canvas.Brush().SetColor(x / 8 % 2 == 0 ? clWhite : clSilver);
      canvas.FillRect({x, 0, x + 8, client.bottom});
    }
    // Image i goes in a 32-pixel column at x = 8 + 32·i. The first row (y = 8) draws it enabled
    // and the second row (y = 40) passes false to draw it disabled.
    for (int i = 0; i < images_.Count(); ++i) {
      images_.Draw(canvas, 8 + i * 32, 8, i);
      images_.Draw(canvas, 8 + i * 32, 40, i, false);
    }
  }

private:
  TCustomImageList& images_;
};

}  // namespace

void AddCommonControls(lv::TWinControl* parent) {
  // Every component below is owned by the parent, so all of them are freed with it.
  TComponent* owner = parent;
  // Room for the tool bar, the splitter and the page control.
  parent->SetClientSize(parent->ClientWidth(), parent->ClientHeight() + 240);

  auto* images = new TImageList(owner);
  images->SetSize(24, 24);
  const std::uint32_t colours[] = {0x2E7D32, 0x1565C0, 0xF9A825, 0xC62828, 0x6A1B9A};
  // There are five colours. Only the last one (i == 4) gets the grey square, and its image is the
  // one used by the drop-down button.
  for (size_t i = 0; i < std::size(colours); ++i) {
    // The bitmap is 24 by 24, the same as the list's SetSize; PaintImage reads the size from the
    // bitmap.
    TBitmap image(24, 24);
    PaintImage(image, colours[i], i == 4);
    images->Add(image);
  }

  auto* menu = new TPopupMenu(owner);
  for (const char* caption : {"New Standard Filters", "New Logo Filter", "New Overlay Text Filter"}) {
    auto* item = new TMenuItem(owner);
    item->SetCaption(caption);
    menu->Items().Add(item);
  }

  auto* bar = new TToolBar(owner);
  bar->SetParent(parent);
  bar->SetTop(1000);  // below the tool bars already there
  bar->SetHeight(58);
  bar->SetImages(images);
  bar->SetShowCaptions(true);
  bar->SetButtonWidth(67);
  bar->SetButtonHeight(52);
  struct Entry {
    const char* caption;
    TToolButtonStyle style;
    int image;
    bool enabled;
  };
  // An image index of -1 gives a button without a picture. Only the third button starts disabled.
  const Entry entries[] = {
      {"添加任务", TToolButtonStyle::tbsButton, 0, true},  {"转换", TToolButtonStyle::tbsButton, 1, true},
      {"暂停", TToolButtonStyle::tbsButton, 2, false},     {"停止", TToolButtonStyle::tbsButton, 3, true},
      {"", TToolButtonStyle::tbsSeparator, -1, true},      {"New Filter", TToolButtonStyle::tbsDropDown, 4, true},
      {"列表", TToolButtonStyle::tbsCheck, -1, true},
  };
  for (const Entry& entry : entries) {
    auto* button = new TToolButton(owner);
    button->SetStyle(entry.style);
    button->SetCaption(entry.caption);
    button->SetImageIndex(entry.image);
    button->SetEnabled(entry.enabled);
    // The separator's caption is empty, so its hint is just "Tool button ".
    button->SetHint(std::string("Tool button ") + entry.caption);
    button->SetShowHint(true);
    // Only the drop-down button gets the popup menu, and only the check button starts pressed.
    if (entry.style == TToolButtonStyle::tbsDropDown) button->SetDropdownMenu(menu);
    if (entry.style == TToolButtonStyle::tbsCheck) button->SetDown(true);
    button->SetParent(bar);
  }
  // The label is parented after the buttons, so it comes last on the bar.
  auto* start = new TLabel(owner);
  start->SetCaption(" 起点[00:00:00] ");
  start->SetParent(bar);

  auto* pages = new TPageControl(owner);
  pages->SetParent(parent);
  pages->SetAlign(TAlign::alBottom);
  pages->SetHeight(170);
  pages->SetTop(50000);
  auto* splitter = new TSplitter(owner);
  splitter->SetAlign(TAlign::alBottom);
  splitter->SetHeight(5);
  splitter->SetBeveled(true);
  // This reads pages->Top() after the page control has been parented and aligned, and puts the
  // splitter one pixel above it. The splitter is parented only after that.
  splitter->SetTop(pages->Top() - 1);  // just above the page control
  splitter->SetParent(parent);

  auto* status = new TStatusBar(owner);
  status->SetParent(parent);
  status->SetTop(100000);  // at the very bottom
  const char* texts[] = {"就绪", "3 个任务", "owner-drawn"};
  for (const char* text : texts) {
    TStatusPanel* panel = status->Panels().Add();
    panel->SetText(text);
    panel->SetWidth(120);
  }
  // Only the third panel (index 2) is owner-drawn; the other two show their text.
  status->Panels()[2]->SetStyle(TStatusPanelStyle::psOwnerDraw);
  // The rectangle is shrunk by 2 pixels at each side and 3 at top and bottom, and filled white.
  // Then its left two thirds are filled green. For a rectangle 120 wide, the fill is 116 wide and
  // the green part is 116·2/3 = 77, by integer division.
  status->OnDrawPanel = [](TStatusBar* sender, TStatusPanel*, const RECT& rect) {
    TCanvas& canvas = sender->Canvas();
    RECT fill = rect;
    InflateRect(&fill, -2, -3);
    canvas.Brush().SetColor(clWhite);
    canvas.FillRect(fill);
    fill.right = fill.left + (fill.right - fill.left) * 2 / 3;
    canvas.Brush().SetColor(clGreen);
    canvas.FillRect(fill);
  };

  auto* trackPage = new TTabSheet(owner);
  trackPage->SetCaption("线程速度 (TTrackBar)");
  trackPage->SetPageControl(pages);
  auto* imagePage = new TTabSheet(owner);
  imagePage->SetCaption("TImageList");
  imagePage->SetPageControl(pages);
  // The second tab shows image 1 of the same list that the tool bar uses.
  imagePage->SetImageIndex(1);
  pages->SetImages(images);

  auto* low = new TLabel(owner);
  low->SetParent(trackPage);
  low->SetBounds(10, 16, 20, 17);
  low->SetCaption("低");
  auto* priority = new TTrackBar(owner);
  priority->SetParent(trackPage);
  priority->SetBounds(30, 8, 200, 40);
  // The range 0..5 gives six positions, and the thumb starts on the third.
  priority->SetRange(0, 5);
  priority->SetPosition(2);
  priority->SetPositionToolTip(TPositionToolTip::ptTop);
  auto* high = new TLabel(owner);
  high->SetParent(trackPage);
  high->SetBounds(236, 16, 20, 17);
  high->SetCaption("高");
  auto* seek = new TTrackBar(owner);
  seek->SetParent(trackPage);
  seek->SetBounds(10, 60, 300, 40);
  seek->SetRange(0, 120);
  // Ticks every 10 over 0..120 give 13 marks. The position 40 lies inside the selection 10..70.
  seek->SetFrequency(10);
  seek->SetSelStart(10);
  seek->SetSelEnd(70);
  seek->SetPosition(40);
  auto* range = new TLabel(owner);
  range->SetParent(trackPage);
  range->SetBounds(320, 70, 200, 17);
  range->SetCaption("selection 10 .. 70");

  auto* shelf = new TImageShelf(owner, *images);
  shelf->SetParent(imagePage);
  shelf->SetAlign(TAlign::alClient);
}
