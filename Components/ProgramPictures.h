// The program's pictures, painted in code: the tool bar's commands, the
// status of a task row, the nodes of the category tree, the picture of the
// completion alert and the product picture (the About box's and, made into
// the program's icon at build time, the program file's). Each is a 32-bit
// picture with alpha, square, of the size asked for. Nothing here needs the
// system: the icon is painted on the build machine.
#pragma once

#include <cstdint>
#include <vector>

namespace lv {

enum class TProgramImage {
  // Tool bar (32 x 32), in the order of the tool bar's image list.
  NewConversion,
  StartTask,
  PauseTask,
  StopTask,
  Blank,
  Homepage,
  // The profile editor's tool bar (32 x 32): new audio profile, new video
  // profile, save and close.
  NewAudioProfile,
  NewVideoProfile,
  SaveProfiles,
  // Task rows, by status (16 x 16): running, paused, error, finished.
  TaskRunning,
  TaskPaused,
  TaskError,
  TaskFinished,
  // Category tree (16 x 16): the running-tasks root, a category.
  RunningRoot,
  Category,
  // The preview's tool bar (16 x 16): play, pause, set the start point, set
  // the end point.
  PreviewPlay,
  PreviewPause,
  PreviewSetStart,
  PreviewSetEnd,
  // The completion alert (32 x 32).
  AlertPicture,
  // The product picture of the About box.
  ProductPicture,
};

// The size x size pixels of image, top row first, each BGRA (blue in the
// low byte) with straight alpha.
std::vector<std::uint32_t> PaintProgramPixels(TProgramImage image, int size);

}  // namespace lv
