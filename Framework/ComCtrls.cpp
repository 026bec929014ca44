// What the common controls share.
#include "ComCtrls.h"

#include <commctrl.h>

namespace lv {

// The common-control window classes are registered once per process.
void InitCommonControlClasses() {
  static const bool registered = [] {
    INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_BAR_CLASSES | ICC_TAB_CLASSES | ICC_WIN95_CLASSES};
    return InitCommonControlsEx(&classes) != 0;
  }();
  (void)registered;
}

}  // namespace lv
