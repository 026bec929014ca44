// The DVD page of the new-conversion wizard: the drive box, the titles of the
// disc in it ("%d(%.2d:%.2d:%.2d)": position, hours, minutes, seconds), the
// angle and the chapter range; and the source they make, a DVD title stream
// read as the input "stream:<id>".
//
// One source at a time: the page keeps the stream of the source last asked
// for and hands the same one out while drive, title, chapters and angle stay
// as they are; the settings it fills share it, so that the stream lives as
// long as the task that converts it (DvdSource.h). The preview reads a
// stream of its own, which its filter keeps until it closes its input. Main thread only; a scan
// runs on it with the page disabled and the hour-glass cursor.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "DvdSource.h"

namespace lv {

class TComboBox;
class TComponent;
class TConversionSettings;
class TDvdCombo;
class TDvdInfo;
class TDvdTitle;
class TWinControl;

class TDvdSourcePage {
public:
  static constexpr char kCanNotOpenDvd[] = "打不开DVD 请弹出光驱关闭光驱重试";

  // Places the page's controls on sheet, the fields from fieldLeft to width.
  TDvdSourcePage(TComponent* owner, TWinControl* sheet, int left, int fieldLeft, int width);
  ~TDvdSourcePage();
  TDvdSourcePage(const TDvdSourcePage&) = delete;
  TDvdSourcePage& operator=(const TDvdSourcePage&) = delete;

  // Before a scan (the preview lets go of the old source) and after a title
  // change (the form updates the preview and suggests the target).
  std::function<void()> OnScanStart;
  std::function<void()> OnSourceChange;

  // The drive chosen in the drive box is scanned, unless it is the one
  // scanned last. A disc that cannot be read shows the error box; the lists
  // then keep the disc they showed, and the drive box goes back to its drive.
  void ScanDvdDrive();
  // Fills the angle and chapter lists for the chosen title.
  void TitleChange();
  // A title is chosen and its chapter range does not end before it begins.
  bool IsSourceValid() const;
  // The chosen title; nullptr when none.
  const TDvdTitle* CurrentTitle() const;
  // The input name of the chosen source; opens its stream when the source
  // changed since the last call. Throws EAVError when the disc cannot be read.
  std::string GetSourceUrl();
  const std::shared_ptr<TStreamSource>& Source() const { return source_; }
  // A stream of its own on the chosen source, for a reader besides the
  // conversion (the preview): one stream is read by one thread only. Throws
  // EAVError when the disc cannot be read.
  std::shared_ptr<TStreamSource> OpenSeparateSource() const;
  // "%s_%d" of the disc's volume label and the title's number.
  std::string SuggestedName() const;
  // The source and its DVD fields (drive, title, chapters, angle, label).
  void FillSettings(TConversionSettings& settings);
  bool Scanning() const { return scanning_; }

  TDvdCombo* DriveBox() const { return cbbDvd_; }
  TComboBox* TitleBox() const { return cbbTitle_; }
  TComboBox* AngleBox() const { return cbbAngle_; }
  TComboBox* ChapterBox() const { return cbbChapter_; }
  TComboBox* ThroughBox() const { return cbbThrough_; }

private:
  TDvdSourceKey SourceKey() const;

  TWinControl* sheet_;
  TDvdCombo* cbbDvd_ = nullptr;
  TComboBox* cbbTitle_ = nullptr;
  TComboBox* cbbAngle_ = nullptr;
  TComboBox* cbbChapter_ = nullptr;
  TComboBox* cbbThrough_ = nullptr;
  int dvdIndex_ = -1;  // the drive box entry last scanned
  std::unique_ptr<TDvdInfo> dvdInfo_;
  char drive_ = 0;           // of dvdInfo_
  std::string volumeLabel_;  // of dvdInfo_'s disc
  std::shared_ptr<TStreamSource> source_;
  TDvdSourceKey sourceKey_;
  bool scanning_ = false;
};

}  // namespace lv
