/*
 * Tests the bridge between Bitmap32 and GDI. It covers regions that leave out key-colour pixels,
 * copying pixels to and from device contexts, drawing parts of bitmaps with clipping, icons built
 * from alpha or a key colour, system colour resolution, the replaceable UpdateLayeredWindow call,
 * pictures drawn with alpha or stretched, and text with contours or section colours. Most checks
 * mask off the top byte and compare colour only, so alpha kept or lost by a DC does not affect
 * them.
 */
#include "SkinGdi.h"
#include "SkinManager.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

namespace {

using lv::Bitmap32;

TEST(SkinGdi, KeyColourRegionLeavesOutKeyPixels) {
  Bitmap32 b(4, 2);
  b.SetPixel(1, 0, lv::KeyPixel);
  b.SetPixel(2, 0, 0xFFFF00FF);
  b.SetPixel(3, 1, lv::KeyPixel);
  HRGN region = lv::CreateRegionFromKeyColor(b, lv::KeyColor);
  // Row by row, only (1,0), (2,0) and (3,1) are outside the region. The untouched zero pixels are
  // all inside.
  const bool inside[2][4] = {{true, false, false, true}, {true, true, true, false}};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(PtInRegion(region, x, y) != 0, inside[y][x]) << x << "," << y;
  }
  DeleteObject(region);
}

TEST(SkinGdi, BitmapsGoToDeviceContextsAndBack) {
  Bitmap32 b(3, 2);
  b.Fill(0x00102030);
  b.SetPixel(2, 1, 0x00A0B0C0);
  lv::TBitmap canvas(5, 5);
  // Drawn at offset 1,1 and read back from the same rectangle, so each pixel should return to the
  // coordinates it came from.
  lv::DrawToDC(canvas.Canvas().Handle(), 1, 1, b);
  const Bitmap32 back = lv::CopyFromDC(canvas.Canvas().Handle(), 1, 1, 3, 2);
  EXPECT_EQ(back.Pixel(0, 0) & 0xFFFFFF, 0x102030u);
  EXPECT_EQ(back.Pixel(2, 1) & 0xFFFFFF, 0xA0B0C0u);
  const Bitmap32 whole = lv::FromTBitmap(canvas);
  // Pixel (0,0) lies outside the drawn area, so it shows the fresh canvas, which reads as black.
  EXPECT_EQ(whole.Pixel(0, 0) & 0xFFFFFF, 0u);
}

// A part of a bitmap goes to the device context at its place, each pixel
// where it belongs; what lies outside the bitmap is left as it was.
TEST(SkinGdi, BitmapPartsGoWhereTheyBelongClippedToTheBitmap) {
  Bitmap32 b(7, 5);
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) b.SetPixel(x, y, std::uint32_t(0x100000 + y * 0x100 + x * 0x10 + 1));
  struct Case {
    lv::PixelRect part;
    int x, y;
  };
  const Case cases[] = {
      {{2, 1, 5, 4}, 3, 2},     // inside
      {{0, 0, 7, 5}, 0, 0},     // the whole bitmap
      {{-2, -1, 3, 2}, 4, 4},   // over the top left corner
      {{5, 3, 10, 9}, 1, 0},    // over the bottom right corner
      {{6, 0, 7, 5}, 8, 1},     // the last column
      {{8, 0, 10, 5}, 2, 2},    // beside the bitmap: nothing
      {{3, 2, 3, 4}, 2, 2},     // empty: nothing
  };
  // Alpha 0 here is irrelevant, because only the low 24 bits are compared.
  constexpr std::uint32_t kUntouched = 0x00ABCDEF;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.part.Left << "," << c.part.Top << "-" << c.part.Right << ","
                                    << c.part.Bottom << " at " << c.x << "," << c.y);
    lv::TBitmap canvas(16, 12);
    Bitmap32 fill(16, 12);
    fill.Fill(kUntouched);
    lv::DrawToDC(canvas.Canvas().Handle(), 0, 0, fill);
    lv::DrawBitmapPart(canvas.Canvas().Handle(), c.x, c.y, b, c.part);
    const Bitmap32 shown = lv::FromTBitmap(canvas);
    for (int y = 0; y < shown.Height(); ++y)
      for (int x = 0; x < shown.Width(); ++x) {
        // Maps a canvas pixel back to the source pixel that would land there. In the "inside"
        // case, part {2,1,5,4} drawn at 3,2 sends canvas (3,2) back to source (2,1).
        const int sx = c.part.Left + x - c.x, sy = c.part.Top + y - c.y;
        const bool inPart = sx >= c.part.Left && sx < c.part.Right && sy >= c.part.Top && sy < c.part.Bottom;
        // A pixel counts as drawn only if it is inside both the part and the bitmap. In the
        // top-left case, canvas (4,4) maps to source (-2,-1) and must stay untouched, while canvas
        // (6,5) maps to (0,0) and must be drawn.
        const bool drawn = inPart && b.Bounds().Contains(sx, sy);
        ASSERT_EQ(shown.Pixel(x, y) & 0xFFFFFF, drawn ? b.Pixel(sx, sy) : kUntouched) << x << "," << y;
      }
  }
}

TEST(SkinGdi, AlphaIconsKeepTheirAlpha) {
  Bitmap32 image(4, 4);
  image.Fill(0x800000FF);
  image.SetPixel(0, 0, 0);
  image.SetPixel(3, 3, 0xFFFF0000);
  HICON icon = lv::CreateAlphaIconFromPng(image);
  ASSERT_NE(icon, nullptr);
  const Bitmap32 back = lv::IconToBitmap(icon);
  DestroyIcon(icon);
  ASSERT_EQ(back.Width(), 4);
  // A fully transparent pixel keeps alpha 0 through the icon round trip.
  EXPECT_EQ(back.Pixel(0, 0) >> 24, 0u);
  // Semi-transparent and opaque pixels come back with exactly their colour and alpha.
  EXPECT_EQ(back.Pixel(1, 1), 0x800000FFu);
  EXPECT_EQ(back.Pixel(3, 3), 0xFFFF0000u);
  // A picture without alpha: transparent where it is the key colour.
  image.PixelFormat = lv::TPixelFormat::pf24bit;
  image.Fill(0x00336699);
  image.SetPixel(1, 2, lv::KeyPixel);
  icon = lv::CreateAlphaIconFromPng(image);
  const Bitmap32 opaque = lv::IconToBitmap(icon);
  DestroyIcon(icon);
  // A non-key pixel in the 24-bit case comes back fully opaque.
  EXPECT_EQ(opaque.Pixel(0, 0), 0xFF336699u);
  EXPECT_EQ(opaque.Pixel(1, 2) >> 24, 0u);
}

TEST(SkinGdi, KeyedIconsAreTransparentWhereTheTopLeftPixelIs) {
  Bitmap32 image(3, 3);
  image.Fill(0x00336699);
  image.SetPixel(0, 0, 0x00FF00FF);
  image.SetPixel(2, 2, 0x00FF00FF);
  image.PixelFormat = lv::TPixelFormat::pf24bit;
  for (bool force : {false, true}) {
    SCOPED_TRACE(force);
    HICON icon = lv::CreateIconFromPng(image, force);
    const Bitmap32 back = lv::IconToBitmap(icon);
    DestroyIcon(icon);
    // Pixel (2,2) has the same value as the top-left pixel, so it must be transparent. Pixel (1,1)
    // does not, so it must be opaque. Both values of force must give this result.
    EXPECT_EQ(back.Pixel(2, 2) >> 24, 0u);
    EXPECT_EQ(back.Pixel(1, 1) >> 24, 0xFFu);
  }
}

TEST(SkinGdi, SystemColoursAndLayeredWindows) {
  lv::InstallSystemColorResolver();
  // After the resolver is installed, a system colour resolves to GetSysColor's value, while a
  // plain RGB value passes through unchanged.
  EXPECT_EQ(lv::ResolveColor(lv::clWindow), static_cast<lv::TColor>(GetSysColor(COLOR_WINDOW)));
  EXPECT_EQ(lv::ResolveColor(0x123456), 0x123456);
  EXPECT_TRUE(lv::LayeredWindowsAvailable());
  EXPECT_NE(lv::LayeredAttributes(), nullptr);
}

// What a stand-in for UpdateLayeredWindow was handed: the source bitmap's
// pixels, the size and the blend.
struct LayeredCall {
  // Each field keeps one argument of the last recorded call. The pixels are copied out of the
  // source DC so they can be checked after the DC is freed.
  HWND window = nullptr;
  SIZE size{};
  lv::Bitmap32 pixels;
  BYTE alpha = 0;
};
// Global because a plain function pointer cannot carry a capture.
LayeredCall g_layered;

BOOL WINAPI RecordLayeredUpdate(HWND window, HDC, POINT*, SIZE* size, HDC source, POINT* from, COLORREF,
                                BLENDFUNCTION* blend, DWORD) {
  g_layered.window = window;
  g_layered.size = *size;
  // A null source point is read as the origin.
  g_layered.pixels = lv::CopyFromDC(source, from ? from->x : 0, from ? from->y : 0, size->cx, size->cy);
  // A null blend is recorded as alpha 0.
  g_layered.alpha = blend ? blend->SourceConstantAlpha : 0;
  return TRUE;
}

TEST(SkinGdi, TheLayeredWindowCallCanBeReplacedToSeeItsBitmap) {
  const auto system = lv::LayeredUpdate();
  // ReplaceLayeredUpdate returns the function it replaces, which at this point is the system's
  // own.
  EXPECT_EQ(lv::ReplaceLayeredUpdate(&RecordLayeredUpdate), system);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 3);
  HGDIOBJ old = SelectObject(memory, bitmap);
  lv::Bitmap32 green(4, 3);
  green.Fill(0xFF00FF00);
  lv::DrawToDC(memory, 0, 0, green);
  POINT origin{0, 0};
  SIZE size{4, 3};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 200, AC_SRC_ALPHA};
  HWND window = reinterpret_cast<HWND>(0x1234);
  // Calls through LayeredUpdate, so the recorder runs instead of the system call. The window
  // handle is only compared, never used.
  EXPECT_TRUE(lv::LayeredUpdate()(window, nullptr, nullptr, &size, memory, &origin, 0, &blend, ULW_ALPHA));
  EXPECT_EQ(g_layered.window, window);
  EXPECT_EQ(g_layered.size.cx, 4);
  EXPECT_EQ(g_layered.alpha, 200);
  // The bottom-right pixel shows that the full 4 x 3 source area was copied.
  EXPECT_EQ(g_layered.pixels.Pixel(3, 2) & 0x00FFFFFF, 0x0000FF00u);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  // Put back, the system's own serves again.
  EXPECT_EQ(lv::ReplaceLayeredUpdate(system), &RecordLayeredUpdate);
  EXPECT_EQ(lv::LayeredUpdate(), system);
}

TEST(SkinGdi, PicturesAreDrawnWithTheirAlphaOrCopied) {
  lv::TBitmap canvas(6, 6);
  Bitmap32 background(6, 6);
  background.Fill(0x00000000);
  lv::DrawToDC(canvas.Canvas().Handle(), 0, 0, background);
  Bitmap32 picture(2, 2);
  // Red at alpha 0x80 over black is expected to show 0x7F red.
  picture.Fill(0x80FF0000);  // half red
  picture.SetPixel(1, 1, 0x00FFFFFF);  // invisible
  lv::DrawPicture(canvas.Canvas().Handle(), {1, 1, 3, 3}, picture);
  // Drawn into a 4 x 2 rectangle, the 2 x 2 picture is stretched. Its alpha is ignored, so even
  // the invisible white pixel shows.
  picture.PixelFormat = lv::TPixelFormat::pf24bit;  // no alpha: copied, stretched
  lv::DrawPicture(canvas.Canvas().Handle(), {2, 4, 6, 6}, picture);
  const Bitmap32 shown = lv::FromTBitmap(canvas);
  EXPECT_EQ(shown.Pixel(1, 1) & 0xFFFFFF, 0x7F0000u);
  // The alpha-0 pixel of the first drawing leaves the black background at (2,2).
  EXPECT_EQ(shown.Pixel(2, 2) & 0xFFFFFF, 0u);
  EXPECT_EQ(shown.Pixel(0, 0) & 0xFFFFFF, 0u);
  EXPECT_EQ(shown.Pixel(2, 4) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(shown.Pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
}

// At another size a picture's colours are stretched block-wise, never mixed
// with their neighbours, and its alpha on its own.
TEST(SkinGdi, PicturesAtAnotherSizeStretchColourAndAlphaApart) {
  // Each call draws onto a black canvas of the target size and returns what the canvas shows.
  const auto drawn = [](const Bitmap32& picture, int width, int height) {
    lv::TBitmap canvas(width, height);
    lv::DrawToDC(canvas.Canvas().Handle(), 0, 0, Bitmap32(width, height));
    lv::DrawPicture(canvas.Canvas().Handle(), {0, 0, width, height}, picture);
    return lv::FromTBitmap(canvas);
  };
  Bitmap32 quarters(2, 2);
  quarters.SetPixel(0, 0, 0xFFFF0000);
  quarters.SetPixel(1, 0, 0xFF00FF00);
  quarters.SetPixel(0, 1, 0xFF0000FF);
  quarters.SetPixel(1, 1, 0xFFFFFFFF);
  const Bitmap32 wide = drawn(quarters, 6, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      // A 2 x 2 picture drawn at 6 x 4 fills 3 x 2 blocks, so canvas (x, y) shows source (x / 3, y
      // / 2). For example, (4,3) shows (1,1).
      const std::uint32_t p = quarters.Pixel(x / 3, y / 2);  // alpha 255 blends 255 as 254
      EXPECT_EQ(wide.Pixel(x, y) & 0xFFFFFF, p & 0xFEFEFE) << x << "," << y;
    }
  }
  // White, opaque on the left and invisible on the right: the alpha goes
  // with its half.
  Bitmap32 halves(2, 2);
  halves.Fill(0x00FFFFFF);
  halves.SetPixel(0, 0, 0xFFFFFFFF);
  halves.SetPixel(0, 1, 0xFFFFFFFF);
  const Bitmap32 wideHalves = drawn(halves, 6, 4);
  for (int y = 0; y < 4; ++y) {
    // The left column keeps the opaque white, blended as 254. The right column comes from the
    // invisible half and stays black.
    EXPECT_EQ(wideHalves.Pixel(0, y) & 0xFFFFFF, 0xFEFEFEu) << y;
    EXPECT_EQ(wideHalves.Pixel(5, y) & 0xFFFFFF, 0u) << y;
  }
}

// Counts exact matches of the full value, alpha included.
int CountColour(const Bitmap32& b, std::uint32_t pixel) {
  int n = 0;
  for (std::size_t i = 0; i < b.PixelCount(); ++i) n += b.Data()[i] == pixel;
  return n;
}

TEST(SkinGdi, TextTakesItsColourAndContours) {
  // Non-antialiased text makes glyph pixels take exactly the requested colours, so they can be
  // counted.
  HFONT font = CreateFontW(24, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0, L"Tahoma");
  const lv::TTextEffectColors colours{0xFF0000, 0x0000FF, -1, -1, -1};  // blue text, red left contour
  struct Case {
    bool contour;
    bool redSeen;
  } cases[] = {{false, false}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contour);
    Bitmap32 b(40, 30);
    b.Fill(0x00FFFFFF);
    lv::DrawTextWithContours(b, L"H", colours, c.contour, DT_CENTER | DT_VCENTER | DT_SINGLELINE, {0, 0, 40, 30},
                             font);
    EXPECT_GT(CountColour(b, 0xFF0000FF), 10);  // the text's own pixels: blue, alpha 255
    EXPECT_EQ(CountColour(b, 0xFFFF0000) > 0, c.redSeen);
    // The corner lies outside the text and keeps the fill, including its zero alpha.
    EXPECT_EQ(b.Pixel(0, 0), 0x00FFFFFFu);
  }
  // A rectangle reaching outside the bitmap draws only what is inside.
  Bitmap32 small(10, 10);
  // These two calls assert nothing. They must only complete: one with a rectangle larger than the
  // bitmap on every side, one with an empty string.
  lv::DrawTextWithEffectsCore(small, L"HHHH", 0, DT_SINGLELINE, {-20, -5, 30, 25}, font);
  lv::DrawTextWithEffectsCore(small, L"", 0, DT_SINGLELINE, {0, 0, 10, 10}, font);
  DeleteObject(font);
}

// A section's text colour comes from the skin; a section the skin does not
// have takes the caller's colour.
TEST(SkinGdi, SectionTextTakesTheSkinsColours) {
  // Any skin error reported during the load fails the test.
  struct Quiet : lv::ISkinNotices {
    void Broadcast(lv::TSkinCommand, lv::TsSkinManager&) override {}
    void ShowSkinError(const std::string& text) override { ADD_FAILURE() << text; }
  } notices;
  lv::TsSkinManager manager(&notices);
  manager.SetSkinDirectory(std::string(lv::test::SkinsFolder()) + "/Shipped");
  manager.SetSkinName("Lumivarta Dark");
  const int button = manager.FindSectionIndex("BUTTON");
  ASSERT_TRUE(manager.IsValidSectionIndex(button));
  HFONT font = CreateFontW(24, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0, L"Tahoma");
  const struct {
    int section;
    std::uint32_t pixel;
  } cases[] = {{button, 0xFFF2F2F2}, {-1, 0xFFFF0000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.section);
    Bitmap32 b(40, 30);
    b.Fill(0x00000000);
    lv::DrawTextWithSectionEffects(b, L"H", true, &manager, true, c.section, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                                   {0, 0, 40, 30}, font, 0x0000FF);
    EXPECT_GT(CountColour(b, c.pixel), 10);
  }
  DeleteObject(font);
}

}  // namespace
