// DVD titles as task sources: a title stream registered under an input name
// for as long as someone reads it, and the reopening of a stored DVD task's
// disc.
//
// The wizard makes one TStreamSource per chosen source (drive, title,
// chapters, angle) and hands it to the task's settings with the input name;
// whoever holds the shared pointer (the wizard while the source is shown,
// the task while it may convert) keeps the stream alive, and the last one to
// let go unregisters and frees it. Main thread only; the stream itself is
// read by one converter's worker at a time.
#pragma once

#include <memory>
#include <string>

#include "AVInput.h"

namespace lv {

class TConversionSettings;

class TStreamSource {
public:
  explicit TStreamSource(std::unique_ptr<TAVStream> stream);
  // Unregisters the name, then frees the stream.
  ~TStreamSource();
  TStreamSource(const TStreamSource&) = delete;
  TStreamSource& operator=(const TStreamSource&) = delete;

  // "stream:<id>", the input name that reads the stream.
  const std::string& Name() const { return name_; }
  TAVStream& Stream() const { return *stream_; }

private:
  std::unique_ptr<TAVStream> stream_;
  int id_;
  std::string name_;
};

// Which part of which disc a DVD source reads.
struct TDvdSourceKey {
  std::string drive;
  int title = 0, chapter = 0, through = 0, angle = 0;
  bool operator==(const TDvdSourceKey&) const = default;
};

// A title stream (TDvdStream) of key, registered. Throws EAVError as
// TDvdStream does.
std::shared_ptr<TStreamSource> OpenDvdSource(const TDvdSourceKey& key);

// The volume label of the disc in drive (a letter, or on the host a disc
// folder, whose label is its ".windows-label" file as under Wine); "" when
// there is no disc or no label.
std::string DvdVolumeLabel(const std::string& drive);

// Opens again the disc of a stored DVD task (its DVD fields) and gives its
// settings the new input name and the source. Throws EAVError naming the
// volume label when that disc is not in the drive.
void ReopenDvdSource(TConversionSettings& settings);

}  // namespace lv
