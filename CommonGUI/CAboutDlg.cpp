/*
 * Builds the About box in code and paints its product picture. TProductPicture renders the program
 * image once, at the control's width, into a cached bitmap, converts it to premultiplied alpha and
 * blends it over what the form has already drawn beneath. TFormAbout lays out its controls first
 * and fills the version label last, putting the file version in place of the caption's "%s".
 * ExecuteAboutBox holds the form in a unique_ptr, so the form is freed when the modal loop
 * returns.
 */
#include "CAboutDlg.h"

#include <windows.h>

#include <cstdint>
#include <memory>

#include "FMain.h"
#include "Graphics.h"
#include "ProgramImages.h"
#include "ShellServices.h"
#include "VersionInfo.h"

namespace lv {

void TProductPicture::Paint() {
  // The bitmap is rendered only while it is empty, so later paints reuse it; a width change after
  // the first paint does not render it again.
  if (picture_.Empty()) {
    PaintProgramImage(TProgramImage::ProductPicture, Width(), picture_);
    // The picture has straight alpha; AlphaBlend takes premultiplied colours.
    GdiFlush();
    for (int y = 0; y < picture_.Height(); ++y) {
      std::uint32_t* row = picture_.ScanLine(y);
      for (int x = 0; x < picture_.Width(); ++x) {
        const std::uint32_t p = row[x], a = p >> 24;
        // Each colour channel is scaled by alpha/255 and alpha itself stays. For example, p =
        // 0x80FF4000 gives a = 128, red 255*128/255 = 128 (0x80), green 64*128/255 = 32 (0x20) and
        // blue 0, so the result is 0x80802000.
        row[x] = a << 24 | ((p >> 16 & 0xFF) * a / 255) << 16 | ((p >> 8 & 0xFF) * a / 255) << 8 | (p & 0xFF) * a / 255;
      }
    }
  }
  // If painting left the bitmap empty, nothing is drawn, and the next Paint tries to render it
  // again.
  if (picture_.Empty()) return;
  // A constant alpha of 255 leaves the per-pixel alpha as it is, and AC_SRC_ALPHA makes AlphaBlend
  // use that alpha, which expects premultiplied colours.
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ::AlphaBlend(Canvas().Handle(), 0, 0, picture_.Width(), picture_.Height(), picture_.Canvas().Handle(), 0, 0,
               picture_.Width(), picture_.Height(), blend);
}

namespace {

// The version label's caption as designed: the file version goes into it.
std::string VersionCaption(const std::string& format, const std::string& version) {
  // Only the first "%s" is replaced, and a format without one comes back unchanged. "Lumivarta %s"
  // with version v gives "Lumivarta v".
  const size_t at = format.find("%s");
  return at == std::string::npos ? format : format.substr(0, at) + version + format.substr(at + 2);
}

}  // namespace

TFormAbout::TFormAbout(TComponent* owner) : TForm(owner) {
  SetName("FormAbout");
  SetCaption("About...");
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poScreenCenter);
  SetClientSize(320, 132);
  Font().SetName("Tahoma");

  Image1 = new TProductPicture(this);
  Image1->SetParent(this);
  Image1->SetBounds(16, 16, 64, 64);

  lblVersion = new TLabel(this);
  lblVersion->SetName("lblVersion");
  lblVersion->SetParent(this);
  lblVersion->SetAutoSize(false);
  lblVersion->SetBounds(96, 24, 210, 16);
  lblVersion->Font().SetStyle(fsBold);
  lblVersion->SetCaption("Lumivarta %s");

  lblUrl = new TLinkLabel(this);
  lblUrl->SetName("lblUrl");
  lblUrl->SetParent(this);
  lblUrl->SetBounds(96, 52, 210, 16);
  lblUrl->SetCaption(kHomePageUrl);
  lblUrl->SetUrl(kHomePageUrl);
  // The click handler opens kHomePageUrl through the explorer shell service.
  lblUrl->OnClick = [this](TObject* sender) { lblUrlClick(sender); };

  btnOk = new TButton(this);
  btnOk->SetName("btnOk");
  btnOk->SetParent(this);
  btnOk->SetBounds(230, 96, 75, 25);
  btnOk->SetCaption("OK");
  btnOk->SetDefault(true);
  btnOk->SetModalResult(mrOk);

  // This runs after the caption was set to the format, so the designed format is the one filled
  // in. Going by its declaration, the constructor throws here when the version resource or its
  // "FileVersion" is missing.
  lblVersion->SetCaption(VersionCaption(lblVersion->Caption(), GetFileVersionString()));
}

void TFormAbout::lblUrlClick(TObject*) {
  // With no explorer service registered, the click does nothing.
  if (IExplorerShell* explorer = ShellServices().explorer) explorer->ShellOpen(kHomePageUrl);
}

void ExecuteAboutBox(TComponent* owner) {
  std::unique_ptr<TFormAbout> form = MakeForm<TFormAbout>(owner);
  form->ShowModal();
}

}  // namespace lv
