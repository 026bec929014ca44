// Everything that describes one conversion task apart from its progress:
// where the media comes from (a file or a DVD title), where it goes, the
// chosen profile and category, and the converter's complete option set.
//
// The wizard fills one, the task keeps it for its whole life, and the task
// database stores it in the XML form of its published properties
// (PropertyXml.h), which are exactly these fields.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "AVConvertOptions.h"
#include "Published.h"

namespace lv {

class TStreamSource;

enum TAVSourceType { stFile, stDvd };
// The status of a task object.
enum TAVTaskStatus { stRunning, stPaused, stError, stFinished };

class TConversionSettings {
public:
  TConversionSettings() = default;
  TConversionSettings(const TConversionSettings&) = delete;
  TConversionSettings& operator=(const TConversionSettings&) = delete;

  // The source file; for a DVD source the "stream:%d" input made for the task.
  std::string SourceFile() const { return sourceFile_; }
  void SetSourceFile(std::string value) { sourceFile_ = std::move(value); }
  TAVSourceType SourceType() const { return sourceType_; }
  void SetSourceType(TAVSourceType value) { sourceType_ = value; }

  // The DVD fields mean something only for stDvd; chapters count from 1.
  std::string DvdDriver() const { return dvdDriver_; }
  void SetDvdDriver(std::string value) { dvdDriver_ = std::move(value); }
  int DvdTitle() const { return dvdTitle_; }
  void SetDvdTitle(int value) { dvdTitle_ = value; }
  int DvdChapter() const { return dvdChapter_; }
  void SetDvdChapter(int value) { dvdChapter_ = value; }
  int DvdThrough() const { return dvdThrough_; }
  void SetDvdThrough(int value) { dvdThrough_ = value; }
  int DvdAngle() const { return dvdAngle_; }
  void SetDvdAngle(int value) { dvdAngle_ = value; }
  std::string DvdVolume() const { return dvdVolume_; }
  void SetDvdVolume(std::string value) { dvdVolume_ = std::move(value); }

  std::string TargetFile() const { return targetFile_; }
  void SetTargetFile(std::string value) { targetFile_ = std::move(value); }
  // The Description of the chosen output profile.
  std::string Profile() const { return profile_; }
  void SetProfile(std::string value) { profile_ = std::move(value); }
  // ID of the target category in the task database.
  int CategoryId() const { return categoryId_; }
  void SetCategoryId(int value) { categoryId_ = value; }

  // Owned; the setter copies with Assign, so the caller keeps its own set.
  TAVConvertOptions& ConvertOptions() { return convertOptions_; }
  const TAVConvertOptions& ConvertOptions() const { return convertOptions_; }
  void SetConvertOptions(const TAVConvertOptions& value) { convertOptions_.Assign(value); }

  // The temporary file the task's conversion writes beside its target while
  // it runs; "" when no conversion of the task is under way. One that is
  // still named when the task starts again or is deleted was left by a run
  // cut short (a crash, a kill) and is removed then.
  std::string TemporaryFile() const { return temporaryFile_; }
  void SetTemporaryFile(std::string value) { temporaryFile_ = std::move(value); }

  // Seconds, the converter's duration of the source.
  double Duration() const { return duration_; }
  void SetDuration(double value) { duration_ = value; }
  // Bytes.
  int64_t SourceFileSize() const { return sourceFileSize_; }
  void SetSourceFileSize(int64_t value) { sourceFileSize_ = value; }

  // The stream a DVD source's input name reads (DvdSource.h), kept alive
  // with the settings; not stored: a task read back opens its disc again.
  const std::shared_ptr<TStreamSource>& SourceStream() const { return sourceStream_; }
  void SetSourceStream(std::shared_ptr<TStreamSource> value) { sourceStream_ = std::move(value); }

private:
  std::string sourceFile_;
  TAVSourceType sourceType_ = stFile;
  std::string dvdDriver_;
  int dvdTitle_ = 0;
  int dvdChapter_ = 0;
  int dvdThrough_ = 0;
  int dvdAngle_ = 0;
  std::string dvdVolume_;
  std::string targetFile_;
  std::string profile_;
  int categoryId_ = 0;
  TAVConvertOptions convertOptions_;
  std::string temporaryFile_;
  double duration_ = 0.0;
  int64_t sourceFileSize_ = 0;
  std::shared_ptr<TStreamSource> sourceStream_;
};

template <>
const TPublishedClass& Published<TConversionSettings>();

}  // namespace lv
