// The host stands a folder in for a disc: its label is the first line of its
// ".windows-label" file, as Wine reads it for a drive mapped onto a folder.
#include <fstream>
#include <string>

#include "DvdSource.h"

namespace lv {

std::string DvdVolumeLabel(const std::string& drive) {
  std::ifstream file(drive + "/.windows-label");
  std::string label;
  if (!file || !std::getline(file, label)) return {};
  while (!label.empty() && (label.back() == '\r' || label.back() == ' ')) label.pop_back();
  return label;
}

}  // namespace lv
