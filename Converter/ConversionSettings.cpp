/*
 * Publishes the conversion settings as one table of named properties, built on the first call.
 * Each entry pairs a stored name with its getter and setter, so the property XML code can write a
 * settings object and read it back field by field in this order. ConvertOptions is published as a
 * nested object with only a getter, and SourceStream is not listed, so it is never stored.
 */
#include "ConversionSettings.h"

namespace lv {

namespace {
// Names for TAVSourceType in enum order: index 0 is stFile and index 1 is stDvd.
constexpr const char* kSourceTypeNames[] = {"stFile", "stDvd"};
}  // namespace

// In the order they are written.
template <>
const TPublishedClass& Published<TConversionSettings>() {
  using C = TConversionSettings;
  // A function-local static, so the table is built once and every caller shares it.
  static const TPublishedClass table{"TConversionSettings", {
      StringProperty("SourceFile", &C::SourceFile, &C::SetSourceFile),
      EnumProperty("SourceType", &C::SourceType, &C::SetSourceType, kSourceTypeNames),
      StringProperty("DvdDriver", &C::DvdDriver, &C::SetDvdDriver),
      IntegerProperty("DvdTitle", &C::DvdTitle, &C::SetDvdTitle),
      IntegerProperty("DvdChapter", &C::DvdChapter, &C::SetDvdChapter),
      IntegerProperty("DvdThrough", &C::DvdThrough, &C::SetDvdThrough),
      IntegerProperty("DvdAngle", &C::DvdAngle, &C::SetDvdAngle),
      StringProperty("DvdVolume", &C::DvdVolume, &C::SetDvdVolume),
      StringProperty("TargetFile", &C::TargetFile, &C::SetTargetFile),
      StringProperty("Profile", &C::Profile, &C::SetProfile),
      IntegerProperty("CategoryId", &C::CategoryId, &C::SetCategoryId),
      ObjectProperty("ConvertOptions", &C::ConvertOptions),
      FloatProperty("Duration", &C::Duration, &C::SetDuration),
      Int64Property("SourceFileSize", &C::SourceFileSize, &C::SetSourceFileSize),
      StringProperty("TemporaryFile", &C::TemporaryFile, &C::SetTemporaryFile),
  }};
  return table;
}

}  // namespace lv
