// A window that shows every section of a skin, each in its four states
// (normal, hot, pressed, disabled), painted by the section pipeline over the
// skin's window colour, for looking at.
//   SkinGallery.exe [--skin <name>]                 shows it until closed
//   SkinGallery.exe [--skin <name>] --shot a.png    shows it, captures it to a.png, ends
// The skin is looked for in the program's "Skins" folder; without --skin it
// is "Lumivarta Dark".
#include <windows.h>

#include <algorithm>
#include <string>

#include "Forms.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinMaskPaint.h"
#include "SkinPaintGdi.h"
#include "SkinSectionPaint.h"
#include "SkinWindows.h"
#include "TextWin32.h"
#include "WindowCapture.h"

namespace {

using namespace lv;

// Sections are laid out six to a row, one cell each. Every cell holds a name line above four
// samples, one per state.
constexpr int kColumns = 6;
constexpr int kSampleWidth = 64, kSampleHeight = 26, kStates = 4, kGap = 6, kNameHeight = 16;
// The cell width is four samples, each followed by a gap, plus a gap on each side: 4 * (64 + 6) +
// 2 * 6 = 292 pixels.
constexpr int kCellWidth = kStates * (kSampleWidth + kGap) + 2 * kGap;
// The cell height is the name line, the sample and a gap above and below: 16 + 26 + 12 = 54
// pixels.
constexpr int kCellHeight = kNameHeight + kSampleHeight + 2 * kGap;
// The header line is drawn inside this band, at y 7.
constexpr int kHeaderHeight = 28;

class TSectionSheet : public TCustomControl {
public:
  TSectionSheet(TComponent* owner, const TsSkinManager& manager) : TCustomControl(owner), manager_(manager) {}
  LV_CLASS(TSectionSheet, TCustomControl)

  static int RowsFor(const TsSkinManager& manager) {
    // Rounds up, so a partly filled last row still counts. For example, 13 sections give (13 + 5)
    // / 6 = 3 rows.
    return (int(manager.SectionTable().size()) + kColumns - 1) / kColumns;
  }

protected:
  // Composes all samples in one off-screen bitmap and copies it to the DC once. The text is then
  // written with GDI directly over the copy.
  void Paint() override {
    HDC dc = Canvas().Handle();
    Bitmap32 sheet(Width(), Height());
    // The background gets the skin's window colour with its alpha forced to 255, so the copy to
    // the DC shows it opaque.
    sheet.Fill(ColorToPixel(manager_.GetGlobalColor()) | 0xFF000000u);
    // The parent cache filled with the same window colour is what each section is painted over.
    TParentCacheRef behind;
    behind.FillColor = manager_.GetGlobalColor();
    const auto& sections = manager_.SectionTable();
    for (size_t i = 0; i < sections.size(); ++i) {
      // The cell of section i is at column i % 6 and row i / 6. For example, i = 7 gives x0 = 292
      // + 6 = 298 and y0 = 28 + 54 = 82.
      const int x0 = int(i % kColumns) * kCellWidth + kGap, y0 = kHeaderHeight + int(i / kColumns) * kCellHeight;
      for (int state = 0; state < kStates; ++state) {
        Bitmap32 sample(kSampleWidth, kSampleHeight);
        // Each sample starts from the window colour, so what a state leaves unpainted looks like
        // the sheet behind it.
        sample.Fill(ColorToPixel(manager_.GetGlobalColor()) | 0xFF000000u);
        PaintSectionItem(int(i), sections[i].SectionName, behind, -1, -1, &manager_, sample, {}, sample.Bounds(),
                         state);
        // Samples sit side by side, 70 pixels apart, below the name line of their cell.
        BlitRect(sheet, x0 + state * (kSampleWidth + kGap), y0 + kNameHeight, sample, sample.Bounds());
      }
    }
    DrawToDC(dc, 0, 0, sheet);
    SetBkMode(dc, TRANSPARENT);
    // Only the low 24 bits of the resolved colour are passed to GDI as a COLORREF.
    SetTextColor(dc, COLORREF(ResolveColor(manager_.GetGlobalFontColor()) & 0xFFFFFF));
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    const std::wstring header = Utf8ToWide("Skin \"" + manager_.SkinName() + "\": " +
                                           std::to_string(sections.size()) +
                                           " sections, each normal, hot, pressed, disabled");
    TextOutW(dc, kGap, 7, header.c_str(), int(header.size()));
    // Uses the same cell arithmetic as the painting loop, so each name lands above its own
    // samples.
    for (size_t i = 0; i < sections.size(); ++i) {
      const int x0 = int(i % kColumns) * kCellWidth + kGap, y0 = kHeaderHeight + int(i / kColumns) * kCellHeight;
      const std::wstring name = Utf8ToWide(sections[i].SectionName);
      TextOutW(dc, x0, y0, name.c_str(), int(name.size()));
    }
    // Puts back the DC's previous font after the stock font was used for the text.
    SelectObject(dc, oldFont);
  }

private:
  // Held by reference, so the manager must outlive the sheet. In wWinMain the manager is a local
  // that outlives the form.
  const TsSkinManager& manager_;
};

class TFormSkinGallery : public TForm {
public:
  TFormSkinGallery(TComponent* owner, const TsSkinManager& manager) : TForm(owner) {
    SetCaption("Skin gallery");
    SetPosition(TPosition::poScreenCenter);
    // The client area is sized to fit every cell: 6 * 292 + 6 = 1758 pixels wide, and the header
    // plus rows * 54 + 6 high.
    SetClientSize(kColumns * kCellWidth + kGap, kHeaderHeight + TSectionSheet::RowsFor(manager) * kCellHeight + kGap);
    // The form owns the sheet, and alClient makes it fill the whole client area.
    auto* sheet = new TSectionSheet(this, manager);
    sheet->SetParent(this);
    sheet->SetAlign(TAlign::alClient);
  }
  LV_CLASS(TFormSkinGallery, TForm)
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  TApplication application;
  application.SetTitle("Skin gallery");
  std::string shot, skin = "Lumivarta Dark";
  // Options are read in pairs. An option left without a value at the end is ignored, and an
  // unknown option is skipped together with the word that follows it.
  for (int i = 1; i + 1 < __argc; i += 2) {
    const std::wstring option = __wargv[i];
    if (option == L"--shot") shot = WideToUtf8(__wargv[i + 1]);
    if (option == L"--skin") skin = WideToUtf8(__wargv[i + 1]);
  }
  TsSkinManager manager;
  PrepareProgramSkinManager(manager);
  InstallTriangleGradientPainter();
  manager.SetSkinDirectory(ProgramFolder() + "Skins");
  manager.SetSkinName(skin);
  // Exit code 2 means the requested skin did not become the loaded one.
  if (manager.SkinName() != skin) return 2;
  auto* form = new TFormSkinGallery(nullptr, manager);
  // Without --shot, the gallery stays open until the user closes it.
  if (shot.empty()) {
    form->Show();
    application.Run();
    delete form;
    return 0;
  }
  form->Show();
  // Pumps messages for 1.5 seconds so the window has been painted before it is captured.
  const DWORD until = GetTickCount() + 1500;
  while (GetTickCount() < until) {
    application.ProcessMessages();
    Sleep(10);
  }
  const bool captured = CaptureWindowToPng(form->Handle(), shot);
  delete form;
  // Exit code 1 means the capture could not be written.
  return captured ? 0 : 1;
}
