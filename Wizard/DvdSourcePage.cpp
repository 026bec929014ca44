/*
 * Builds the DVD page's controls on a given sheet and turns the chosen drive, title, angle and
 * chapter range into a conversion source. Choosing a drive reads the disc into a TDvdInfo while
 * the sheet is disabled and a wait cursor shows, then fills the title list. Changing the title
 * refills the angle and chapter lists and raises OnSourceChange. GetSourceUrl opens a new stream
 * only when the choice has changed, and FillSettings passes that stream, its key and the volume
 * label to the conversion settings.
 */
#include "DvdSourcePage.h"

#include <windows.h>

#include <cstdio>

#include "ChoiceCtrls.h"
#include "ConversionSettings.h"
#include "DvdComboBox.h"
#include "ShellServices.h"
#include "StdCtrls.h"
#include "avlib.h"
#include "dvd.h"

namespace lv {

namespace {

constexpr int kRowHeight = 23;

// The hour-glass cursor while a disc is read.
class TWaitCursor {
public:
  // SetCursor returns the cursor it replaced, and the destructor puts that cursor back.
  TWaitCursor() : previous_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  ~TWaitCursor() { SetCursor(previous_); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
  HCURSOR previous_;
};

TComboBox* AddList(TComponent* owner, TWinControl* parent, int left, int top, int width) {
  auto* box = new TComboBox(owner);
  box->SetParent(parent);
  box->SetStyle(TComboBoxStyle::csDropDownList);
  box->SetBounds(left, top, width, kRowHeight);
  return box;
}

// "1" .. "count".
void FillNumbers(TComboBox* box, int count) {
  box->Items().BeginUpdate();
  box->Items().Clear();
  // A count of 0 or less leaves the box empty.
  for (int i = 1; i <= count; ++i) box->Items().Add(std::to_string(i));
  box->Items().EndUpdate();
}

std::string TitleText(int position, const TDvdTitle& title) {
  char text[64];
  // %.2d pads to two digits; for example, position 3 with 1 h 2 min 5 s gives "3(01:02:05)".
  std::snprintf(text, sizeof text, "%d(%.2d:%.2d:%.2d)", position, title.GetHours(), title.GetMinutes(),
                title.GetSeconds());
  return text;
}

}  // namespace

TDvdSourcePage::TDvdSourcePage(TComponent* owner, TWinControl* sheet, int left, int fieldLeft, int width)
    : sheet_(sheet) {
  constexpr int kTop = 6;
  AddLabel(sheet, left, kTop + 4, "光驱:");
  cbbDvd_ = new TDvdCombo(owner);
  cbbDvd_->SetParent(sheet);
  cbbDvd_->SetBounds(fieldLeft, kTop, width - fieldLeft, kRowHeight);
  cbbDvd_->OnSelect = [this](TObject*) { ScanDvdDrive(); };

  // One row of four lists: title (wide enough for its time), angle, first
  // and last chapter.
  const int top = kTop + kRowHeight + 8;
  // For example, with width 400 and left 8, the title cell is 392*3/8 = 147 and each other cell is
  // (392-147)/3 = 81.
  const int titleCell = (width - left) * 3 / 8;
  const int cell = (width - left - titleCell) / 3;
  const char* captions[] = {"标题:", "视角:", "开始节:", "终了节:"};
  TComboBox** boxes[] = {&cbbTitle_, &cbbAngle_, &cbbChapter_, &cbbThrough_};
  // x moves on by the title cell after the first list and by the shared cell after each later one;
  // each list starts 48 pixels after its label.
  for (int i = 0, x = left; i < 4; x += i == 0 ? titleCell : cell, ++i) {
    AddLabel(sheet, x, top + 4, captions[i]);
    *boxes[i] = AddList(owner, sheet, x + 48, top, (i == 0 ? titleCell : cell) - 56);
  }
  cbbTitle_->SetDropDownCount(16);
  cbbTitle_->OnChange = [this](TObject*) { TitleChange(); };
}

TDvdSourcePage::~TDvdSourcePage() = default;

void TDvdSourcePage::ScanDvdDrive() {
  const int index = cbbDvd_->ItemIndex();
  // Choosing the drive already read, or having no selection, does nothing.
  if (index < 0 || index == dvdIndex_) return;
  const int previous = dvdIndex_;
  dvdIndex_ = index;
  if (OnScanStart) OnScanStart();
  const char letter = cbbDvd_->Drive();
  sheet_->SetEnabled(false);
  std::unique_ptr<TDvdInfo> info;
  {
    TWaitCursor wait;
    try {
      // A disc that cannot be read raises EAVError and leaves info empty.
      info = std::make_unique<TDvdInfo>(std::string(1, letter));
    } catch (const EAVError&) {
    }
  }
  sheet_->SetEnabled(true);
  if (!info) {
    // The title lists still show the disc read before: the drive box goes
    // back to its drive, and the drive that failed may be chosen again.
    dvdIndex_ = previous;
    cbbDvd_->SetItemIndex(previous);
    if (IUserMessages* messages = ShellServices().messages) messages->ErrorBox(kCanNotOpenDvd);
    return;
  }
  // The old disc's information goes only now that the new one is read.
  dvdInfo_ = std::move(info);
  drive_ = letter;
  volumeLabel_ = TDvdCombo::GetDriveVolumeLabel(letter);
  cbbTitle_->Items().BeginUpdate();
  cbbTitle_->Items().Clear();
  for (int i = 0; i < dvdInfo_->GetTitleCount(); ++i)
    cbbTitle_->Items().Add(TitleText(i + 1, dvdInfo_->GetTitle(i)));
  cbbTitle_->Items().EndUpdate();
  // The first title is selected; TitleChange also runs for a disc with no titles and then empties
  // the other lists.
  if (cbbTitle_->Items().Count() > 0) cbbTitle_->SetItemIndex(0);
  TitleChange();
}

const TDvdTitle* TDvdSourcePage::CurrentTitle() const {
  const int index = cbbTitle_->ItemIndex();
  // Gives nullptr when no disc has been read or no valid title is selected.
  if (!dvdInfo_ || index < 0 || index >= dvdInfo_->GetTitleCount()) return nullptr;
  return &dvdInfo_->GetTitle(index);
}

void TDvdSourcePage::TitleChange() {
  // scanning_ stays true while the lists are refilled and OnSourceChange runs.
  scanning_ = true;
  const TDvdTitle* title = CurrentTitle();
  FillNumbers(cbbAngle_, title != nullptr ? title->GetAngleCount() : 0);
  if (cbbAngle_->Items().Count() > 0) cbbAngle_->SetItemIndex(0);
  const int chapters = title != nullptr ? title->GetChapterCount() : 0;
  FillNumbers(cbbChapter_, chapters);
  FillNumbers(cbbThrough_, chapters);
  if (chapters > 0) {
    cbbChapter_->SetItemIndex(0);
    // The default range is the whole title; for example, 12 chapters select 1 through 12.
    cbbThrough_->SetItemIndex(chapters - 1);
  }
  if (OnSourceChange) OnSourceChange();
  scanning_ = false;
}

bool TDvdSourcePage::IsSourceValid() const {
  // Valid only when the first chapter does not come after the last one.
  return CurrentTitle() != nullptr && cbbChapter_->ItemIndex() >= 0 &&
         cbbChapter_->ItemIndex() <= cbbThrough_->ItemIndex();
}

TDvdSourceKey TDvdSourcePage::SourceKey() const {
  const TDvdTitle* title = CurrentTitle();
  // The list indices start at 0 and the key counts from 1; a list with no selection gives 0.
  return {std::string(1, drive_), title != nullptr ? title->GetIndex() : 0, cbbChapter_->ItemIndex() + 1,
          cbbThrough_->ItemIndex() + 1, cbbAngle_->ItemIndex() + 1};
}

std::string TDvdSourcePage::GetSourceUrl() {
  const TDvdSourceKey key = SourceKey();
  // An open stream is reused as long as the key of the current choice is unchanged.
  if (!source_ || !(key == sourceKey_)) {
    // The stream of the previous source goes when nothing else holds it.
    source_.reset();
    source_ = OpenDvdSource(key);
    sourceKey_ = key;
  }
  return source_->Name();
}

// Each call opens a new stream, and that stream is not kept in source_.
std::shared_ptr<TStreamSource> TDvdSourcePage::OpenSeparateSource() const { return OpenDvdSource(SourceKey()); }

std::string TDvdSourcePage::SuggestedName() const {
  const TDvdTitle* title = CurrentTitle();
  char text[300];
  // For example, label "MOVIE" and title index 3 give "MOVIE_3".
  std::snprintf(text, sizeof text, "%s_%d", volumeLabel_.c_str(), title != nullptr ? title->GetIndex() : 0);
  return text;
}

void TDvdSourcePage::FillSettings(TConversionSettings& settings) {
  // GetSourceUrl runs first so source_ and sourceKey_ match the current choice before they are
  // read below.
  settings.SetSourceFile(GetSourceUrl());
  settings.SetSourceType(stDvd);
  settings.SetSourceStream(source_);
  settings.SetDvdDriver(sourceKey_.drive);
  settings.SetDvdTitle(sourceKey_.title);
  settings.SetDvdChapter(sourceKey_.chapter);
  settings.SetDvdThrough(sourceKey_.through);
  settings.SetDvdAngle(sourceKey_.angle);
  settings.SetDvdVolume(volumeLabel_);
}

}  // namespace lv
