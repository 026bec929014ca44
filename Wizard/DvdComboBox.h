// The wizard's drive box of the DVD page: only CD and DVD drives that hold a
// video DVD (a "VIDEO_TS\VIDEO_TS.IFO" in their root), each shown as
// "d: [LABEL]" with its label in the box's text case.
#pragma once

#include <string>

#include "FileCtrls.h"

namespace lv {

class TDvdCombo : public TDriveCombo {
public:
  explicit TDvdCombo(TComponent* owner) : TDriveCombo(owner) {}
  LV_CLASS(TDvdCombo, TDriveCombo)

  // Empties the list and adds the drives with a video DVD, in letter order.
  void BuildList() override { BuildDvdDriveList(); }
  void BuildDvdDriveList();
  // A volume query answers for the drive (a letter, or a root such as "d:\").
  static bool IsDriveReady(const std::string& drive);
  // The drive's volume label, lower-cased for a lower-case letter, else
  // upper-cased; "" when it cannot be read.
  static std::string GetDriveVolumeLabel(char letter);

protected:
  void CreateWnd() override;

private:
  bool listed_ = false;
};

}  // namespace lv
