// The About box: the product picture, the product title with the program's
// file version (read from the program's own version resource) and the link
// to the maker's home page.
#pragma once

#include "Controls.h"
#include "FileCtrls.h"
#include "Forms.h"
#include "Graphics.h"
#include "StdCtrls.h"

namespace lv {

// The product picture, painted at the control's size and laid over the box
// with its alpha: what lies outside its shapes shows the box behind it.
class TProductPicture : public TGraphicControl {
public:
  explicit TProductPicture(TComponent* owner) : TGraphicControl(owner) {}
  LV_CLASS(TProductPicture, TGraphicControl)

protected:
  void Paint() override;

private:
  TBitmap picture_;  // premultiplied
};

class TFormAbout : public TForm {
public:
  // Throws EVersionInfoError "Unable to load version info resource" when the
  // program carries no version resource, "Key not found" when it has no
  // "FileVersion".
  explicit TFormAbout(TComponent* owner);
  LV_CLASS(TFormAbout, TForm)

  TProductPicture* Image1;
  TLabel* lblVersion;  // its caption is a format: "Lumivarta %s"
  TLinkLabel* lblUrl;
  TButton* btnOk;

private:
  void lblUrlClick(TObject* sender);
};

// Creates the About box, shows it modally and frees it.
void ExecuteAboutBox(TComponent* owner);

}  // namespace lv
