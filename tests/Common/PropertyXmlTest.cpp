// The XML form of published properties, on a small class that has one
// property of every kind the settings use.
#include "PropertyXml.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>
#include <vector>

#include "AVConvertOptions.h"

namespace lv {

// The names in kColourNames follow this order; EnumProperty writes and reads them by index.
enum TSampleColour { scRed, scGreen, scBlue };

// One property of every kind. Limit and Enabled start at their declared defaults, so a fresh
// object writes neither of them.
class TSample {
public:
  static constexpr int kDefaultLimit = 7;

  int Count() const { return count_; }
  void SetCount(int value) { count_ = value; }
  int Limit() const { return limit_; }
  void SetLimit(int value) { limit_ = value; }
  bool Flag() const { return flag_; }
  void SetFlag(bool value) { flag_ = value; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value) { enabled_ = value; }
  TSampleColour Colour() const { return colour_; }
  void SetColour(TSampleColour value) { colour_ = value; }
  int64_t Size() const { return size_; }
  void SetSize(int64_t value) { size_ = value; }
  double Ratio() const { return ratio_; }
  void SetRatio(double value) { ratio_ = value; }
  std::string Name() const { return name_; }
  void SetName(std::string value) { name_ = std::move(value); }
  const TStrings& Lines() const { return lines_; }
  void SetLines(const TStrings& value) { lines_.Assign(value); }
  // Returns a reference: ObjectProperty only has a getter, and reading fills the object in place.
  TRational& Rate() { return rate_; }

private:
  int count_ = 0;
  int limit_ = kDefaultLimit;
  bool flag_ = false;
  bool enabled_ = true;
  TSampleColour colour_ = scRed;
  int64_t size_ = 0;
  double ratio_ = 0;
  std::string name_;
  TStrings lines_;
  TRational rate_;
};

namespace {
// Index i names enumerator i, so scBlue is written as "scBlue".
constexpr const char* kColourNames[] = {"scRed", "scGreen", "scBlue"};
}  // namespace

// The table is a function-local static built on first use. Elements are written in entry order, as
// the first writing test shows. A fourth argument is the declared default: a value equal to it is
// not written, and an absent element restores it.
template <>
const TPublishedClass& Published<TSample>() {
  using C = TSample;
  static const TPublishedClass table{"TSample", {
      IntegerProperty("Count", &C::Count, &C::SetCount),
      IntegerProperty("Limit", &C::Limit, &C::SetLimit, C::kDefaultLimit),
      BooleanProperty("Flag", &C::Flag, &C::SetFlag),
      BooleanProperty("Enabled", &C::Enabled, &C::SetEnabled, true),
      EnumProperty("Colour", &C::Colour, &C::SetColour, kColourNames),
      Int64Property("Size", &C::Size, &C::SetSize),
      FloatProperty("Ratio", &C::Ratio, &C::SetRatio),
      StringProperty("Name", &C::Name, &C::SetName),
      StringListProperty("Lines", &C::Lines, &C::SetLines),
      ObjectProperty("Rate", &C::Rate),
  }};
  return table;
}

// A class with no properties. The writer then gives only a self-closed data element.
class TEmpty {};
template <>
const TPublishedClass& Published<TEmpty>() {
  static const TPublishedClass table{"TEmpty", {}};
  return table;
}

// The kinds the settings classes do not use: a set, characters of both
// widths, date-times (as a double and as a type holding one) and a
// collection.
struct TStamp {
  // Holds a date-time as days, so DateTimeProperty can be tested on a type that wraps a double as
  // well as on a plain double.
  double value = 0;
  TStamp() = default;
  explicit TStamp(double days) : value(days) {}
};

class TKinds {
public:
  uint8_t Options() const { return options_; }
  void SetOptions(uint8_t value) { options_ = value; }
  char Mark() const { return mark_; }
  void SetMark(char value) { mark_ = value; }
  char16_t Letter() const { return letter_; }
  void SetLetter(char16_t value) { letter_ = value; }
  double Started() const { return started_; }
  void SetStarted(double value) { started_ = value; }
  TStamp Finished() const { return finished_; }
  void SetFinished(TStamp value) { finished_ = value; }
  // Returns a reference: CollectionProperty replaces the whole vector when reading.
  std::vector<TRational>& Rates() { return rates_; }

private:
  uint8_t options_ = 0;
  char mark_ = '-';
  char16_t letter_ = u'?';
  double started_ = 0;
  TStamp finished_;
  std::vector<TRational> rates_;
};

namespace {
// Bit i is named by entry i: 0b011 is written as [a,b] and 0b101 reads from "[a,c]".
constexpr const char* kOptionNames[] = {"a", "b", "c"};
}  // namespace

// The defaults for Options, Mark and Letter equal the fields' initial values, and date-times of
// zero are not written. A fresh TKinds therefore writes an empty data element.
template <>
const TPublishedClass& Published<TKinds>() {
  using C = TKinds;
  static const TPublishedClass table{"TKinds", {
      SetProperty("Options", &C::Options, &C::SetOptions, kOptionNames, uint8_t{0}),
      CharProperty("Mark", &C::Mark, &C::SetMark, '-'),
      CharProperty("Letter", &C::Letter, &C::SetLetter, u'?'),
      DateTimeProperty("Started", &C::Started, &C::SetStarted),
      DateTimeProperty("Finished", &C::Finished, &C::SetFinished),
      CollectionProperty("Rates", &C::Rates),
  }};
  return table;
}

namespace {

// Wraps a property body in a node-form document for TSample.
std::string Document(const std::string& sampleBody) {
  return "<data PropFormat=\"node\"><TSample>" + sampleBody + "</TSample></data>";
}

// Reading text into a new T fails with message.
template <class T>
void ExpectReadError(const std::string& text, const char* message) {
  // A fresh T for each call. The test fails if nothing throws; an EPropertyXmlError must carry
  // exactly the given message, and other exception types are not caught here.
  T object;
  try {
    ReadPropertiesFromText(object, text);
    ADD_FAILURE() << "no error for " << text;
  } catch (const EPropertyXmlError& error) {
    EXPECT_STREQ(error.what(), message);
  }
}

TEST(PropertyXml, WritesTheNodeFormLeavingDefaultsOut) {
  TSample sample;
  sample.SetCount(3);
  sample.SetColour(scBlue);
  sample.SetRatio(1.5);
  sample.SetName("a<b");
  // The '<' in Name is written as "&lt;". List entries are written as l<index> under a Count
  // attribute, and the empty entry at index 1 is left out.
  sample.SetLines({"x", "", "z"});
  // Limit and Enabled hold their declared defaults, Size is 0, Rate is 25/1:
  // none is written. Flag declares no default and is written.
  EXPECT_EQ(WritePropertiesToText(sample),
            "<data PropFormat=\"node\"><TSample><Count>3</Count><Flag>0</Flag><Colour>scBlue</Colour>"
            "<Ratio>1.5</Ratio><Name>a&lt;b</Name><Lines Count=\"3\"><l0>x</l0><l2>z</l2></Lines></TSample></data>");
}

TEST(PropertyXml, WritesNoClassElementWhenNothingIsWritten) {
  // Nothing is written, so no TSample element appears and data closes itself.
  EXPECT_EQ(WritePropertiesToText(TEmpty{}), "<data PropFormat=\"node\"/>");
}

TEST(PropertyXml, RoundTripKeepsEveryValue) {
  TSample sample;
  sample.SetCount(-12);
  sample.SetLimit(0);
  sample.SetFlag(true);
  sample.SetEnabled(false);
  sample.SetColour(scGreen);
  // The extremes cover the sign and the full 64-bit range. Name has blanks at both ends and UTF-8
  // bytes, and Lines has empty entries at both ends that only Count keeps.
  sample.SetSize(INT64_MIN);
  sample.SetRatio(-0.125);
  sample.SetName("  blanks & \xE4\xB8\xAD\xE6\x96\x87 ");
  sample.SetLines({"", "b", ""});
  sample.Rate().SetNum(30000);
  sample.Rate().SetDen(1001);

  // Default-constructed, so every checked value must come from the text.
  TSample back;
  ReadPropertiesFromText(back, WritePropertiesToText(sample));
  EXPECT_EQ(back.Count(), -12);
  EXPECT_EQ(back.Limit(), 0);
  EXPECT_TRUE(back.Flag());
  EXPECT_FALSE(back.Enabled());
  EXPECT_EQ(back.Colour(), scGreen);
  EXPECT_EQ(back.Size(), INT64_MIN);
  EXPECT_EQ(back.Ratio(), -0.125);
  EXPECT_EQ(back.Name(), sample.Name());
  EXPECT_EQ(back.Lines(), sample.Lines());
  EXPECT_EQ(back.Rate().num(), 30000);
  EXPECT_EQ(back.Rate().den(), 1001);
}

TEST(PropertyXml, AbsentValuesTakeDefaultsZeroOrEmpty) {
  TSample sample;
  sample.SetCount(4);
  sample.SetLimit(99);
  sample.SetEnabled(false);
  sample.SetSize(5);
  sample.SetRatio(2);
  sample.SetName("n");
  sample.SetLines({"a"});
  sample.Rate().SetNum(50);
  // An empty TSample element: declared defaults come back, the float becomes zero and the string
  // and the list become empty. Size, Count (which has no declared default) and Rate keep their
  // earlier values.
  ReadPropertiesFromText(sample, Document(""));
  EXPECT_EQ(sample.Limit(), TSample::kDefaultLimit);  // declared default
  EXPECT_TRUE(sample.Enabled());                       // declared default
  EXPECT_EQ(sample.Ratio(), 0.0);
  EXPECT_EQ(sample.Name(), "");
  EXPECT_TRUE(sample.Lines().Empty());
  // Kept: a 64-bit value, an integer without a declared default, an object.
  EXPECT_EQ(sample.Size(), 5);
  EXPECT_EQ(sample.Count(), 4);
  EXPECT_EQ(sample.Rate().num(), 50);
}

TEST(PropertyXml, MissingClassElementReadsNothing) {
  TSample sample;
  sample.SetName("kept");
  // Only the element named for the class is read, so a TOther element changes nothing.
  ReadPropertiesFromText(sample, "<data PropFormat=\"node\"><TOther><Name>x</Name></TOther></data>");
  EXPECT_EQ(sample.Name(), "kept");
}

TEST(PropertyXml, NamesMatchIgnoringCaseAndAttrFormIsRead) {
  TSample sample;
  // Class, property and enum names match without regard to case. Rate's den is absent from the
  // text and stays at 1.
  ReadPropertiesFromText(sample, "<data PropFormat=\"node\"><tsample><enabled>0</enabled><COUNT>5</COUNT>"
                                 "<colour>SCGREEN</colour><rate><NUM>30</NUM></rate></tsample></data>");
  EXPECT_FALSE(sample.Enabled());
  EXPECT_EQ(sample.Count(), 5);
  EXPECT_EQ(sample.Colour(), scGreen);
  EXPECT_EQ(sample.Rate().num(), 30);
  EXPECT_EQ(sample.Rate().den(), 1);

  TSample attr;
  // In ATTR form, values are attributes of the class element, list entries are l<i> attributes on
  // Lines, and Rate's fields are attributes on its own element. Count="2" with only l1 gives {"",
  // "q"}.
  ReadPropertiesFromText(attr, "<data PropFormat=\"ATTR\"><TSample count=\"6\" Flag=\"1\" Name=\"n\">"
                               "<Lines Count=\"2\" l1=\"q\"/><Rate den=\"2\"/></TSample></data>");
  EXPECT_EQ(attr.Count(), 6);
  EXPECT_TRUE(attr.Flag());
  EXPECT_EQ(attr.Name(), "n");
  EXPECT_EQ(attr.Lines(), (TStrings{"", "q"}));
  EXPECT_EQ(attr.Rate().den(), 2);
}

TEST(PropertyXml, StringListEntriesFollowCount) {
  struct Case {
    const char* lines;
    TStrings expected;
  } cases[] = {
      {"<Lines Count=\"3\"><l2>c</l2><l0>a</l0><l0>ignored</l0></Lines>", {"a", "", "c"}},
      {"<Lines Count=\"1\"><l0>a</l0><l1>beyond</l1><l00>x</l00><L0>y</L0></Lines>", {"a"}},
      {"<Lines Count=\"many\"><l0>a</l0></Lines>", {}},
      {"<Lines Count=\"-4\"><l0>a</l0></Lines>", {}},
      {"<Lines><l0>a</l0></Lines>", {}},
  };
  for (const Case& c : cases) {
    TSample sample;
    sample.SetLines({"old"});
    ReadPropertiesFromText(sample, Document(c.lines));
    EXPECT_EQ(sample.Lines(), c.expected) << c.lines;
  }
}

TEST(PropertyXml, BadValuesFailWithTheirTexts) {
  struct Case {
    const char* body;
    const char* message;
  } cases[] = {
      {"<Count>12x</Count>", "Invalid integer value (12x)."},
      {"<Count>4294967296</Count>", "Invalid integer value (4294967296)."},
      {"<Count></Count>", "Invalid integer value ()."},
      {"<Flag>true</Flag>", "Invalid boolean value (true)."},
      {"<Enabled>2</Enabled>", "Invalid boolean value (2)."},
      {"<Colour>scPink</Colour>", "Invalid property element: scPink"},
      {"<Size>1.5</Size>", "Invalid int64 value (1.5)."},
      {"<Size>9223372036854775808</Size>", "Invalid int64 value (9223372036854775808)."},
      {"<Lines Count=\"2000000000\"/>", "Invalid list count (2000000000)."},
      {"<Lines Count=\"1000000\"/>", "Invalid list count (1000000)."},
  };
  for (const Case& c : cases) ExpectReadError<TSample>(Document(c.body), c.message);
}

TEST(PropertyXml, ReadingStopsAtTheFirstBadValue) {
  TSample sample;
  // Values are set in order until the first failure: Count already holds 8, and Name, after the
  // bad Flag, is never read.
  EXPECT_THROW(ReadPropertiesFromText(sample, Document("<Count>8</Count><Flag>yes</Flag><Name>late</Name>")),
               EPropertyXmlError);
  EXPECT_EQ(sample.Count(), 8);
  EXPECT_EQ(sample.Name(), "");
}

TEST(PropertyXml, UnreadableDocumentsFailCleanly) {
  // Empty text, text that is not XML, an unclosed document, mismatched tags and stray bytes must
  // each throw EPropertyXmlError with a non-empty message.
  const char* texts[] = {"", "not xml", "<data PropFormat=\"node\"><TSample><Count>1</Count>",
                         "<data><TSample></Other></data>", "\xFF\xFE<\x01"};
  for (const char* text : texts) {
    TSample sample;
    try {
      ReadPropertiesFromText(sample, text);
      ADD_FAILURE() << "no error for " << text;
    } catch (const EPropertyXmlError& error) {
      EXPECT_STRNE(error.what(), "");
    }
  }
  TSample sample;
  try {
    // A PropFormat of "Auto" is rejected with its own message, and a missing file is also reported
    // as EPropertyXmlError.
    ReadPropertiesFromText(sample, "<data PropFormat=\"Auto\"><TSample/></data>");
    ADD_FAILURE() << "auto format read";
  } catch (const EPropertyXmlError& error) {
    EXPECT_STREQ(error.what(), "Auto PropFormat not allowed here.");
  }
  EXPECT_THROW(ReadPropertiesFromFile(sample, "no such folder/no such file.xml"), EPropertyXmlError);
}

TEST(PropertyXml, FloatsUseAPointWhateverTheLocale) {
  // The name is copied, because the next setlocale call may overwrite the text it returned.
  const char* saved = std::setlocale(LC_ALL, nullptr);
  const std::string previous = saved ? saved : "C";
  const char* locales[] = {"de_DE.UTF-8", "de_DE.utf8", "German_Germany.1252", "fr_FR.UTF-8"};
  bool commaLocale = false;
  // The first locale with a decimal comma that exists on this machine is used.
  for (const char* name : locales)
    if (std::setlocale(LC_ALL, name)) {
      commaLocale = true;
      break;
    }
  TSample sample;
  sample.SetRatio(1.5);
  const std::string text = WritePropertiesToText(sample);
  TSample back;
  ReadPropertiesFromText(back, text);
  // The old locale is restored before any expectation, so a failure cannot leave the comma locale
  // set. The checks run even when no such locale was found, and the test is only then marked
  // skipped.
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_NE(text.find("<Ratio>1.5</Ratio>"), std::string::npos) << text;
  EXPECT_EQ(back.Ratio(), 1.5);
  if (!commaLocale) GTEST_SKIP() << "no locale with a decimal comma here";
}

// 2011-03-18, days since 1899-12-30, and 20:48:03 as a fraction of a day.
constexpr double kMarch18 = 40620;
// 74883 seconds over 86400, about 0.8667 of a day.
constexpr double k204803 = (20 * 3600 + 48 * 60 + 3) / 86400.0;

// Same as Document, for TKinds, with the PropFormat selectable.
std::string KindsDocument(const std::string& body, const char* format = "node") {
  return std::string("<data PropFormat=\"") + format + "\"><TKinds>" + body + "</TKinds></data>";
}

TEST(PropertyXml, OtherKindsWriteTheirTextsAndReadBack) {
  struct Case {
    void (*set)(TKinds&);
    const char* written;
  } cases[] = {
      {[](TKinds& k) { k.SetStarted(kMarch18 + k204803); }, "<Started>2011-03-18T20:48:03.000</Started>"},
      {[](TKinds& k) { k.SetStarted(kMarch18); }, "<Started>2011-03-18</Started>"},
      {[](TKinds& k) { k.SetStarted(k204803 + 0.123 / 86400); }, "<Started>20:48:03.123</Started>"},
      // Before 1899-12-30 the time still counts forward from midnight.
      {[](TKinds& k) { k.SetStarted(-1.25); }, "<Started>1899-12-28T18:00:00.000</Started>"},
      {[](TKinds& k) { k.SetFinished(TStamp(1.5)); }, "<Finished>1899-12-31T12:00:00.000</Finished>"},
      {[](TKinds& k) { k.SetOptions(0b011); }, "<Options>[a,b]</Options>"},
      {[](TKinds& k) { k.SetOptions(0b100); }, "<Options>[c]</Options>"},
      {[](TKinds& k) { k.SetMark('x'); }, "<Mark>x</Mark>"},
      {[](TKinds& k) { k.SetMark('\xE9'); }, "<Mark>\xC3\xA9</Mark>"},
      {[](TKinds& k) { k.SetLetter(u'\x4E2D'); }, "<Letter>\xE4\xB8\xAD</Letter>"},
      {[](TKinds& k) { k.SetLetter(u'\0'); }, "<Letter></Letter>"},
  };
  // Declared defaults and zero date-times are left out.
  EXPECT_EQ(WritePropertiesToText(TKinds{}), "<data PropFormat=\"node\"/>");
  for (const Case& c : cases) {
    TKinds kinds;
    c.set(kinds);
    const std::string text = WritePropertiesToText(kinds);
    EXPECT_EQ(text, KindsDocument(c.written)) << c.written;
    TKinds back;
    // Started starts at 7, so in the cases without Started, reading must reset it to zero for the
    // rewritten text to match.
    back.SetStarted(7);
    ReadPropertiesFromText(back, text);
    EXPECT_EQ(WritePropertiesToText(back), text) << c.written;
  }
}

TEST(PropertyXml, CollectionItemsAreWrittenAsOAndReplacedOnReading) {
  TKinds kinds;
  kinds.Rates().resize(2);
  kinds.Rates()[0].SetNum(30000);
  kinds.Rates()[0].SetDen(1001);
  const std::string text = WritePropertiesToText(kinds);
  // The second item holds only defaults and is still written.
  EXPECT_EQ(text, KindsDocument("<Rates><o><num>30000</num><den>1001</den></o><o/></Rates>"));

  TKinds back;
  back.Rates().resize(3);
  back.Rates()[0].SetNum(1);
  // The three old items are replaced by two, so item [0] loses its num of 1.
  ReadPropertiesFromText(back, text);
  ASSERT_EQ(back.Rates().size(), 2u);
  EXPECT_EQ(back.Rates()[0].num(), 30000);
  EXPECT_EQ(back.Rates()[0].den(), 1001);
  EXPECT_EQ(back.Rates()[1].num(), TRational::kDefaultNum);

  // Only elements named exactly "o" are items; without the element the
  // collection is emptied.
  ReadPropertiesFromText(back, KindsDocument("<rates><O><num>5</num></O><o><num>6</num></o></rates>"));
  ASSERT_EQ(back.Rates().size(), 1u);
  EXPECT_EQ(back.Rates()[0].num(), 6);
  // With no Rates element at all, the collection is emptied.
  ReadPropertiesFromText(back, KindsDocument("<Mark>m</Mark>"));
  EXPECT_TRUE(back.Rates().empty());
}

TEST(PropertyXml, AttrFormReadsTheOtherKinds) {
  TKinds kinds;
  // Options allows blanks and an upper-case C, giving bits for a and c: 0b101. Mark takes the
  // first character of "qr". Letter takes the first UTF-16 unit of a four-byte character. Started
  // is a date alone and Finished a time alone.
  ReadPropertiesFromText(kinds, "<data PropFormat=\"attr\"><TKinds options=\" [ C , a ] \" Mark=\"qr\" "
                                "Letter=\"\xF0\x9F\x98\x80\" Started=\"2011-03-18\" Finished=\"20:48:03.000\">"
                                "<Rates><o num=\"30\"/><o den=\"2\"/></Rates></TKinds></data>");
  EXPECT_EQ(kinds.Options(), 0b101);
  EXPECT_EQ(kinds.Mark(), 'q');  // the first character
  EXPECT_EQ(kinds.Letter(), u'\xD83D');  // the first UTF-16 unit
  EXPECT_EQ(kinds.Started(), kMarch18);
  EXPECT_NEAR(kinds.Finished().value, k204803, 1e-9);
  ASSERT_EQ(kinds.Rates().size(), 2u);
  EXPECT_EQ(kinds.Rates()[0].num(), 30);
  EXPECT_EQ(kinds.Rates()[1].den(), 2);
}

TEST(PropertyXml, BadDateTimesAndSetMembersFailWithTheirTexts) {
  struct Case {
    const char* body;
    const char* message;
  } cases[] = {
      {"<Started>2011-02-30</Started>", "Error in datetime property Started"},
      {"<Started>2011-03-18T24:00:00.000</Started>", "Error in datetime property Started"},
      {"<Finished>yesterday</Finished>", "Error in datetime property Finished"},
      {"<Finished></Finished>", "Error in datetime property Finished"},
      {"<Options>[a,z]</Options>", "Invalid property element: z"},
  };
  for (const Case& c : cases) ExpectReadError<TKinds>(KindsDocument(c.body), c.message);
}

}  // namespace
}  // namespace lv
