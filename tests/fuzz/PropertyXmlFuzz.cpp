// The XML form of published properties as read from a stored file: the task
// settings column and "Config.Xml", plus a class with every other property
// kind the reader knows (sets, characters, date-times, collections).
//
// Whatever the input, reading ends normally or with EPropertyXmlError; what
// the writer makes of the object read (whole or in part) always reads again,
// and after one round the text no longer changes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "AVConvertOptions.h"
#include "Configuration.h"
#include "ConversionSettings.h"
#include "FuzzSupport.h"
#include "PropertyXml.h"

namespace lv {

class TFuzzKinds {
public:
  uint16_t Options() const { return options_; }
  void SetOptions(uint16_t value) { options_ = value; }
  char Mark() const { return mark_; }
  void SetMark(char value) { mark_ = value; }
  char16_t Letter() const { return letter_; }
  void SetLetter(char16_t value) { letter_ = value; }
  double Started() const { return started_; }
  void SetStarted(double value) { started_ = value; }
  std::vector<TRational>& Rates() { return rates_; }

private:
  uint16_t options_ = 0;
  char mark_ = '-';
  char16_t letter_ = u'?';
  double started_ = 0;
  std::vector<TRational> rates_;
};

namespace {
constexpr const char* kFuzzOptionNames[] = {"oA", "oB", "oC", "oD"};
}  // namespace

template <>
const TPublishedClass& Published<TFuzzKinds>() {
  using C = TFuzzKinds;
  static const TPublishedClass table{"TFuzzKinds", {
      SetProperty("Options", &C::Options, &C::SetOptions, kFuzzOptionNames, uint16_t{1}),
      CharProperty("Mark", &C::Mark, &C::SetMark, '-'),
      CharProperty("Letter", &C::Letter, &C::SetLetter),
      DateTimeProperty("Started", &C::Started, &C::SetStarted),
      CollectionProperty("Rates", &C::Rates),
  }};
  return table;
}

namespace {

// The object's text, and the object made again from it (a text the writer
// made must always read).
template <class T>
std::string WriteAndReadBack(const T& object, T& back) {
  const std::string written = WritePropertiesToText(object);
  try {
    ReadPropertiesFromText(back, written);
  } catch (const EPropertyXmlError& error) {
    fuzz::Fail("the written document does not read", written + "\n" + error.what());
  }
  return written;
}

template <class T>
void CheckRoundTrip(const std::string& input) {
  T first;
  try {
    ReadPropertiesFromText(first, input);
  } catch (const EPropertyXmlError&) {
    // Refused; what was read before the bad value stays and is written below.
  }
  // A zero 64-bit integer is left out and a reader keeps its own value for
  // it, so the first round may change the text; from then on it holds.
  T second, third, fourth;
  WriteAndReadBack(first, second);
  const std::string written = WriteAndReadBack(second, third);
  const std::string again = WriteAndReadBack(third, fourth);
  if (again != written) fuzz::Fail("the written document reads back differently", written + "\n" + again);
}

}  // namespace
}  // namespace lv

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lv::fuzz::UseQuietMainThread();
  const std::string input(reinterpret_cast<const char*>(data), size);
  lv::CheckRoundTrip<lv::TConversionSettings>(input);
  lv::CheckRoundTrip<lv::TAVConfiguration>(input);
  lv::CheckRoundTrip<lv::TFuzzKinds>(input);
  return 0;
}
