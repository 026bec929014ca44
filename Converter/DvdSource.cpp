/*
 * Wraps a DVD title stream as a registered input and reopens a stored task's disc: the drive's
 * label is checked against the stored one, the title is opened, and the settings get the source's
 * input name and the shared source.
 */
#include "DvdSource.h"

#include <algorithm>
#include <cctype>

#include "ConversionSettings.h"
#include "avlib.h"
#include "dvd.h"

namespace lv {

TStreamSource::TStreamSource(std::unique_ptr<TAVStream> stream)
    : stream_(std::move(stream)), id_(RegisterAVStream(stream_.get())), name_("stream:" + std::to_string(id_)) {}

TStreamSource::~TStreamSource() { UnregisterAVStream(id_); }

std::shared_ptr<TStreamSource> OpenDvdSource(const TDvdSourceKey& key) {
  return std::make_shared<TStreamSource>(
      std::make_unique<TDvdStream>(key.drive, key.through, key.chapter, key.angle, key.title));
}

namespace {

bool SameLabel(const std::string& a, const std::string& b) {
  // Compares byte by byte, ignoring case; the lengths must match, so "Movie" equals "MOVIE" but
  // not "MOVIE ".
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](unsigned char x, unsigned char y) { return std::toupper(x) == std::toupper(y); });
}

}  // namespace

void ReopenDvdSource(TConversionSettings& settings) {
  const std::string drive = settings.DvdDriver();
  const std::string wanted = settings.DvdVolume();
  const std::string missing = "Insert the DVD \"" + wanted + "\" into drive " + drive +
                              (drive.size() == 1 ? ":" : "") + " and start the task again.";
  if (!SameLabel(DvdVolumeLabel(drive), wanted)) throw EAVError(missing);
  std::shared_ptr<TStreamSource> source;
  try {
    source = OpenDvdSource({drive, settings.DvdTitle(), settings.DvdChapter(), settings.DvdThrough(),
                            settings.DvdAngle()});
  } catch (const EAVError& error) {
    // If the open fails even with the right disc in, the user still gets the insert message, with
    // the stream's error in brackets.
    throw EAVError(missing + " (" + error.what() + ")");
  }
  settings.SetSourceFile(source->Name());
  settings.SetSourceStream(std::move(source));
}

}  // namespace lv
