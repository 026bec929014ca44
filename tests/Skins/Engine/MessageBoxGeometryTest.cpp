/*
 * Checks the pure mapping from a message-box kind and button set to style bits, icon and caption.
 * Each test runs a table of cases in a loop and names the failing case in its message.
 */
#include "MessageBoxGeometry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace lv;

// The table fixes the order of the rules. OK is tested first, so it beats Yes and No, and Abort or
// Ignore beats Yes. Cancel alone and the empty set fall through to the OK style. Help is OR-ed on
// apart from the button rule, and bits that match no rule change nothing.
TEST(MessageBoxGeometry, ButtonStyleIsTheFirstRuleThatMatches) {
  struct Case {
    const char* name;
    TMsgDlgButtons buttons;
    std::uint32_t style;
  };
  const Case cases[] = {
      {"OK", mbOK, BoxStyleOk},
      {"OK and Cancel", mbOK | mbCancel, BoxStyleOkCancel},
      {"OK wins over Yes and No", mbYes | mbNo | mbOK, BoxStyleOk},
      {"Abort", mbAbort, BoxStyleAbortRetryIgnore},
      {"Ignore alone", mbIgnore, BoxStyleAbortRetryIgnore},
      {"Abort wins over Yes", mbAbort | mbYes, BoxStyleAbortRetryIgnore},
      {"Yes", mbYes, BoxStyleYesNo},
      {"No", mbNo, BoxStyleYesNo},
      {"Yes, No and Cancel", mbYes | mbNo | mbCancel, BoxStyleYesNoCancel},
      {"Retry and Cancel", mbRetry | mbCancel, BoxStyleRetryCancel},
      {"Retry alone", mbRetry, BoxStyleRetryCancel},
      {"Cancel alone", mbCancel, BoxStyleOk},
      {"empty set", 0, BoxStyleOk},
      {"OK with Help", mbOK | mbHelp, BoxStyleOk | BoxStyleHelp},
      {"Yes and No with Help", mbYes | mbNo | mbHelp, BoxStyleYesNo | BoxStyleHelp},
      {"unknown bits are ignored", 0x0380 | mbRetry | 0x8000, BoxStyleRetryCancel},
  };
  for (const Case& c : cases) EXPECT_EQ(MessageBoxButtonStyle(c.buttons), c.style) << c.name;
}

// Only kinds 0 to 3 have an icon and a caption; 4, 5 and -1 give 0 and an empty string.
// MessageBoxStyle ORs the kind's icon with the button style, including Help.
TEST(MessageBoxGeometry, IconAndCaptionByKind) {
  struct Case {
    int dlgType;
    std::uint32_t icon;
    std::string caption;
  };
  const Case cases[] = {
      {0, BoxIconWarning, "Warning"}, {1, BoxIconError, "Error"}, {2, BoxIconInformation, "Information"},
      {3, BoxIconQuestion, "Confirm"}, {4, 0, ""},          {5, 0, ""},
      {-1, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MessageBoxIcon(c.dlgType), c.icon) << c.dlgType;
    EXPECT_EQ(MessageBoxCaption(c.dlgType), c.caption) << c.dlgType;
  }
  EXPECT_EQ(MessageBoxStyle(1, mbOK | mbCancel | mbHelp), BoxIconError | BoxStyleOkCancel | BoxStyleHelp);
}

}  // namespace
