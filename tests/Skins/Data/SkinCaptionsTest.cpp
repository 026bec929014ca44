/*
 * Checks each caption id against its expected text, then checks that every id below Count_ gives
 * non-empty text; Count_ itself gives an empty string.
 */
#include "SkinCaptions.h"

#include <gtest/gtest.h>

namespace {

using lv::SkinCaption;
using lv::TSkinCaptionId;

// The captions are the program's string resources, each with its own text.
TEST(SkinCaptions, EveryCaptionIsAStringResourceOfTheProgram) {
  const struct {
    TSkinCaptionId id;
    const char* text;
  } cases[] = {
      {TSkinCaptionId::OK, "OK"},           {TSkinCaptionId::Help, "&Help"},
      {TSkinCaptionId::Restore, "Restore"}, {TSkinCaptionId::Move, "Move"},
      {TSkinCaptionId::Size, "Size"},       {TSkinCaptionId::Minimize, "Minimize"},
      {TSkinCaptionId::Maximize, "Maximize"}, {TSkinCaptionId::Close, "Close"},
      {TSkinCaptionId::AvailableSkins, "Available skins"}, {TSkinCaptionId::Internal, "(internal)"},
      {TSkinCaptionId::Create, "Create"},   {TSkinCaptionId::Count_, ""},
  };
  // Streams the id as a number so that a failure names the mismatching case.
  for (const auto& c : cases) EXPECT_EQ(SkinCaption(c.id), c.text) << static_cast<int>(c.id);
  // Walks every id up to Count_, so a new id with no caption fails even when the table above omits
  // it.
  for (int i = 0; i < static_cast<int>(TSkinCaptionId::Count_); ++i)
    EXPECT_FALSE(SkinCaption(static_cast<TSkinCaptionId>(i)).empty()) << i;
}

}  // namespace
