/*
 * Checks the packed skin container. Files are built by hand in its layout: the magic "ASzf", a
 * little-endian 32-bit entry count, then for each entry a name length, the name, a declared
 * inflated size and a deflate stream. A written skin must read back. Damaged or oversized files
 * must throw ESkinError with a message that names the problem. TZDecompressionStream must leave
 * unread input in the shared TByteSource it reads from. zlib error texts and the stored-skin list
 * are checked too.
 */
#include "SkinPack.h"
#include "SkinUtils.h"
#include "TestBytes.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

using lv::test::BytesOf;

// Writes the low byte first. Going through uint32_t makes a negative value write its
// two's-complement bytes, e.g. -1 becomes four 0xFF bytes.
void Append32(Bytes& out, int32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift));
}

// Compresses at zlib's best level, optionally with a preset dictionary, which the reader is
// expected to refuse.
Bytes Deflate(const Bytes& data, const std::string& dictionary = "") {
  z_stream zs{};
  EXPECT_EQ(deflateInit(&zs, Z_BEST_COMPRESSION), Z_OK);
  if (!dictionary.empty())
    deflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(dictionary.data()), static_cast<uInt>(dictionary.size()));
  // deflateBound plus slack lets the single Z_FINISH call below finish the whole stream.
  Bytes out(deflateBound(&zs, static_cast<uLong>(data.size())) + 16);
  zs.next_in = const_cast<Bytef*>(data.data());
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  // Trims the buffer to the bytes actually produced.
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// One entry as the packed format writes it, with a declared size of its own.
Bytes Entry(const std::string& name, int32_t declaredSize, const Bytes& stream) {
  Bytes out;
  Append32(out, static_cast<int32_t>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
  // Written apart from the stream, so a test can declare a size the stream does not have.
  Append32(out, declaredSize);
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}

// Overwrites four bytes of a built file. Offset 8 is the first entry's name length, after the
// 4-byte magic and the 4-byte count.
Bytes WithInt32At(Bytes file, size_t at, int32_t value) {
  Bytes field;
  Append32(field, value);
  std::memcpy(file.data() + at, field.data(), 4);
  return file;
}

// The count is written as given, so it can disagree with the number of entries that follow.
Bytes Packed(int32_t count, const std::vector<Bytes>& entries, const char* magic = "ASzf") {
  Bytes out(magic, magic + 4);
  Append32(out, count);
  for (const auto& e : entries) out.insert(out.end(), e.begin(), e.end());
  return out;
}

// The large entry's bytes vary with position, so a round trip that mixes up offsets would not
// compare equal.
TEST(SkinPack, WrittenSkinReadsBack) {
  Bytes big(300000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 + i / 1000);
  const std::vector<lv::TPackedEntry> entries = {
      {"Master.bmp", big}, {"options.DAT", BytesOf("[GLOBALINFO]\nVERSION=1.5\n")}, {"Empty.png", {}}};
  const auto reader = lv::ReadPackedSkin(lv::WritePackedSkin(entries));
  ASSERT_TRUE(reader->OptionsStream);
  EXPECT_EQ(*reader->OptionsStream, entries[1].Data);
  // The description entry is recognised whatever its letter case and is not counted among the
  // image items. The empty PNG entry is kept.
  EXPECT_EQ(reader->ImageItemCount, 2);
  ASSERT_EQ(reader->ImageItems.size(), 2u);
  EXPECT_EQ(reader->ImageItems[0].ItemName, "Master.bmp");
  EXPECT_TRUE(reader->ImageItems[0].IsBitmap);
  EXPECT_EQ(reader->ImageItems[0].ItemData, big);
  EXPECT_FALSE(reader->ImageItems[1].IsBitmap);
  EXPECT_TRUE(reader->ImageItems[1].ItemData.empty());
  // FindItem finds "Master.bmp" by the upper-case key "MASTER.BMP", but not by its name as stored.
  EXPECT_EQ(reader->FindItem("MASTER.BMP"), &reader->ImageItems[0]);
  EXPECT_EQ(reader->FindItem("Master.bmp"), nullptr);
}

// Without a description entry OptionsStream stays empty, and every entry is an image item.
TEST(SkinPack, SkinWithoutDescriptionHasNoOptionsStream) {
  const auto reader = lv::ReadPackedSkin(lv::WritePackedSkin({{"A.BMP", BytesOf("x")}}));
  EXPECT_FALSE(reader->OptionsStream);
  EXPECT_EQ(reader->ImageItems.size(), 1u);
}

TEST(SkinPack, DamagedFilesAreRefusedWithAMessage) {
  const Bytes text = BytesOf("[GLOBALINFO]\nVERSION=1\n");
  const Bytes good = Deflate(text);
  const int32_t size = static_cast<int32_t>(text.size());
  Bytes corrupt = good;
  // Flips one byte in the middle of the stream.
  corrupt[good.size() / 2] ^= 0xFF;
  const Bytes cut(good.begin(), good.end() - 3);
  // 100000 zeros deflate to a small stream that inflates far past the 50 bytes declared for it
  // below.
  Bytes zeros(100000, 0);
  const Bytes bomb = Deflate(zeros);
  struct Case {
    const char* what;
    Bytes file;
    const char* message;
  };
  // Each row gives a substring the message must contain. An empty substring only requires some
  // message.
  const Case cases[] = {
      {"wrong magic", Packed(1, {Entry("Options.dat", size, good)}, "ASZF"), lv::kNotPackedMessage},
      {"empty file", {}, lv::kNotPackedMessage},
      {"cut in the count", Bytes{'A', 'S', 'z', 'f', 1, 0}, lv::kNotPackedMessage},
      {"negative count", Packed(-1, {}), "entries"},
      {"count beyond the file", Packed(0x7FFFFFFF, {Entry("Options.dat", size, good)}), "entries"},
      {"negative name length", WithInt32At(Packed(1, {Entry("Options.dat", size, good)}), 8, -4), "name length"},
      {"huge name length", WithInt32At(Packed(1, {Entry("Options.dat", size, good)}), 8, 0x7FFFFFFF), "name length"},
      {"negative size", Packed(1, {Entry("Options.dat", -5, good)}), "declares"},
      {"size beyond any ratio", Packed(1, {Entry("Options.dat", 0x7FFFFFFF, good)}), "declares"},
      {"stream shorter than its size", Packed(1, {Entry("Options.dat", size + 10, good)}), "shorter"},
      {"stream longer than its size", Packed(1, {Entry("Options.dat", 50, bomb)}), "longer"},
      {"corrupt deflate data", Packed(1, {Entry("Options.dat", size, corrupt)}), ""},
      {"stream cut off", Packed(1, {Entry("Options.dat", size, cut)}), "cut off"},
      {"preset dictionary", Packed(1, {Entry("Options.dat", size, Deflate(text, "GLOBALINFO"))}), "need dictionary"},
      {"second entry missing", Packed(2, {Entry("Options.dat", size, good)}), ""},
  };
  // A file that reads without throwing is a failure for that row.
  for (const auto& c : cases) {
    try {
      lv::ReadPackedSkin(c.file);
      ADD_FAILURE() << c.what << " was read";
    } catch (const lv::ESkinError& e) {
      EXPECT_FALSE(std::string(e.what()).empty()) << c.what;
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
  }
  // The entry the damaged files were made from reads.
  EXPECT_EQ(*lv::ReadPackedSkin(Packed(1, {Entry("Options.dat", size, good)}))->OptionsStream, text);
}

// Entries that are each within bounds may not add up to more than the total
// (checked before the entry that passes it is inflated), and a file larger
// than its limit is refused without being read whole.
TEST(SkinPack, TotalInflatedSizeAndFileSizeAreBounded) {
  const Bytes zeros(1000, 0);
  const Bytes file = lv::WritePackedSkin({{"Options.dat", BytesOf("[GLOBALINFO]\n")}, {"A.BMP", zeros},
                                          {"B.BMP", zeros}, {"C.BMP", zeros}});
  lv::TPackedLimits limits;
  // One byte below the total fails on the third image, C.BMP, whose 1000 bytes bring the running
  // total to 3013.
  limits.TotalSize = 3013;  // the description's 13 bytes and three entries of 1000
  EXPECT_EQ(lv::ReadPackedSkin(file, limits)->ImageItems.size(), 3u);
  limits.TotalSize = 3012;
  try {
    lv::ReadPackedSkin(file, limits);
    ADD_FAILURE() << "a skin above its total was read";
  } catch (const lv::ESkinError& e) {
    EXPECT_NE(std::string(e.what()).find("\"C.BMP\" inflate to 3013 bytes, more than the 3012 bytes"),
              std::string::npos)
        << e.what();
  }

  // The run's random seed goes into the file name, so runs of the test do not share a file.
  const auto path = std::filesystem::temp_directory_path() /
                    ("lv-pack-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".asz");
  ASSERT_TRUE(lv::WriteWholeFile(path.string(), file));
  limits = {};
  // A file exactly at its size limit loads, and one byte less of limit refuses it.
  limits.FileSize = int64_t(file.size());
  EXPECT_EQ(lv::LoadPackedSkinFile(path.string(), limits)->ImageItems.size(), 3u);
  limits.FileSize = int64_t(file.size()) - 1;
  try {
    lv::LoadPackedSkinFile(path.string(), limits);
    ADD_FAILURE() << "a file above its limit was read";
  } catch (const lv::ESkinError& e) {
    EXPECT_NE(std::string(e.what()).find("is larger than the " + std::to_string(file.size() - 1) + " bytes"),
              std::string::npos)
        << e.what();
  }
  std::filesystem::remove(path);
  // A file that does not exist gives nullptr rather than an exception.
  EXPECT_EQ(lv::LoadPackedSkinFile(path.string(), limits), nullptr);
}

// Two deflate streams lie back to back in one source.
TEST(SkinPack, InflateStreamSharesItsSource) {
  const Bytes a = BytesOf("first entry"), b = BytesOf("second");
  Bytes joined = Deflate(a);
  const Bytes second = Deflate(b);
  joined.insert(joined.end(), second.begin(), second.end());
  lv::TByteSource source{joined, 0};
  Bytes out(64);
  {
    lv::TZDecompressionStream z(source);
    EXPECT_EQ(z.Read(out.data(), out.size()), a.size());
    EXPECT_TRUE(z.StreamEnded());
    // Reading to the end of the first stream puts back the input it read ahead, so the source sits
    // at the start of the second stream.
    EXPECT_EQ(source.Position, joined.size() - second.size());  // unread input put back
    // Restarting goes back to the start of the source.
    EXPECT_EQ(z.Seek(0, lv::TZDecompressionStream::TSeekOrigin::Beginning), 0);
    // Seeking forward skips 6 decompressed bytes, "first ", so the next 5 read are "entry".
    EXPECT_EQ(z.Seek(6, lv::TZDecompressionStream::TSeekOrigin::Current), 6);
    EXPECT_EQ(z.Read(out.data(), 5), 5u);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 5), "entry");
    // Seeking from the end and writing both throw.
    EXPECT_THROW(z.Seek(1, lv::TZDecompressionStream::TSeekOrigin::End), lv::EZDecompressionError);
    EXPECT_THROW(z.Write(out.data(), 1), lv::EZDecompressionError);
  }
  lv::TZDecompressionStream z(source);
  // A new stream on the same source seeks to the end of the second entry. This shows the first
  // stream left the source at the second stream's start.
  EXPECT_EQ(z.Seek(0, lv::TZDecompressionStream::TSeekOrigin::End), static_cast<int64_t>(b.size()));
}

TEST(SkinPack, ZlibTextsByCode) {
  // 2, -3 and -6 are zlib's Z_NEED_DICT, Z_DATA_ERROR and Z_VERSION_ERROR.
  EXPECT_EQ(lv::EZDecompressionError::TextOf(2), "need dictionary");
  EXPECT_EQ(lv::EZDecompressionError::TextOf(-3), "data error");
  EXPECT_EQ(lv::EZDecompressionError::TextOf(-6), "incompatible version");
}

TEST(SkinPack, StoredSkinsByName) {
  lv::TsStoredSkins skins;
  lv::TsStoredSkin one, two;
  one.Name = "One";
  two.Name = "Two";
  skins.Add(one);
  skins.Add(two);
  // Name lookup is case sensitive.
  EXPECT_EQ(skins.IndexOfName("Two"), 1);
  EXPECT_EQ(skins.IndexOfName("two"), -1);
  // A newly added skin keeps the defaults shown.
  EXPECT_EQ(skins[0].Shadow1Blur, -1);
  EXPECT_EQ(skins[0].BorderColor, 0xFF00FFu);
}

}  // namespace
