// The gallery's tree and list: a category tree with icons and a task list
// with a header, several selected rows and per-row icons.
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <string>

#include "StdCtrls.h"
#include "VirtualTrees.h"

namespace {

using namespace lv;

// Four 16x16 icons with alpha (green, yellow, red, blue discs), freed with
// their owner.
class TGalleryImages : public TComponent {
public:
  // The list is 32-bit with room for 4 images and a grow step of 0. The four discs below fill it
  // exactly.
  explicit TGalleryImages(TComponent* owner) : TComponent(owner) {
    list_ = ImageList_Create(16, 16, ILC_COLOR32, 4, 0);
    for (std::uint32_t colour : {0x2EA043u, 0xE3B341u, 0xDA3633u, 0x1F6FEBu}) {
      TBitmap disc(16, 16);
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
          // Coordinates are doubled so the centre, 7.5, becomes whole. A pixel is inside when its
          // doubled distance is at most 14, a radius of 7 pixels. For example, (1, 7) gives dx =
          // -13, dy = -1 and 170 ≤ 196, so it is inside. (0, 7) gives 226, so it is outside.
          int dx = 2 * x - 15, dy = 2 * y - 15;
          bool inside = dx * dx + dy * dy <= 14 * 14;
          // Premultiplied: the colour only where the disc is.
          disc.ScanLine(y)[x] = inside ? 0xFF000000u | colour : 0;
        }
      }
      // No mask is passed; the alpha bytes alone decide what shows.
      ImageList_Add(list_, disc.Handle(), nullptr);
    }
  }
  // The handle lives exactly as long as this component, and the panel owns the component, so both
  // trees draw from it for the panel's lifetime.
  ~TGalleryImages() override { ImageList_Destroy(list_); }
  LV_CLASS(TGalleryImages, TComponent)
  HIMAGELIST Handle() const { return list_; }

private:
  HIMAGELIST list_ = nullptr;
};

struct TGalleryTask {
  const char* file;
  int sizeKb;
  int progress;
  // The same value indexes the image list and kStatus in OnGetText, so it must lie in 0..3.
  int status;  // image index: running, paused, error, finished
};

// These arrays have static storage, because each node keeps a pointer to its entry as Data.
const TGalleryTask kTasks[] = {
    {"假期.avi", 70312, 45, 0},     {"lecture-01.mp4", 250880, 100, 3}, {"concert.mkv", 1048576, 12, 1},
    {"新闻联播.rmvb", 30120, 0, 2}, {"clip.mov", 8192, 77, 0},         {"song.flac", 40960, 100, 3},
};

struct TGalleryCategory {
  const char* name;
  // An entry's parent is the last earlier entry one level up. So a level n above 0 needs an entry
  // of level n - 1 before it, and levels may go no higher than 2.
  int level;
  int image;
};

const TGalleryCategory kCategories[] = {
    {"正在转换", 0, 0}, {"已完成", 0, 1}, {"视频", 1, 1}, {"音乐", 1, 1}, {"手机", 2, 1},
};

}  // namespace

// Adds a panel under the parent's other controls, growing the parent to make
// room for it.
void AddTreeControls(lv::TWinControl* parent) {
  constexpr int kHeight = 170;
  parent->SetClientSize(parent->ClientWidth(), parent->ClientHeight() + kHeight);
  auto* panel = new TPanel(parent);
  panel->SetParent(parent);
  panel->SetBevelOuter(TBevelCut::bvNone);
  panel->SetHeight(kHeight);
  panel->SetAlign(TAlign::alBottom);
  auto* images = new TGalleryImages(panel);

  auto* explorer = new TVirtualStringTree(panel);
  explorer->SetName("vstExplorer");
  explorer->SetParent(panel);
  explorer->SetWidth(170);
  explorer->SetAlign(TAlign::alLeft);
  explorer->SetStateImages(images->Handle());
  // levels[d] holds the last node added at depth d. "手机" (level 2) therefore goes under "音乐", the
  // latest level 1 node.
  PVirtualNode levels[3] = {};
  for (const TGalleryCategory& category : kCategories) {
    PVirtualNode parentNode = category.level > 0 ? levels[category.level - 1] : nullptr;
    // The const_cast only lets the pointer be stored as Data; both handlers read through it as
    // const.
    levels[category.level] = explorer->AddChild(parentNode, const_cast<TGalleryCategory*>(&category));
  }
  explorer->FullExpand();
  explorer->OnGetText = [](TVirtualStringTree*, PVirtualNode node, TColumnIndex, std::string& text) {
    text = static_cast<const TGalleryCategory*>(node->Data)->name;
  };
  explorer->OnGetImageIndex = [](TVirtualStringTree*, PVirtualNode node, TVTImageKind, TColumnIndex, bool&,
                                 int& index) {
    // Category image 0 maps to icon 0 and any other value maps to icon 3.
    index = static_cast<const TGalleryCategory*>(node->Data)->image == 0 ? 0 : 3;
  };
  explorer->SetSelected(explorer->GetFirst(), true);
  explorer->SetFocusedNode(explorer->GetFirst());

  auto* list = new TVirtualStringTree(panel);
  list->SetName("vstTaskList");
  list->SetParent(panel);
  list->SetAlign(TAlign::alClient);
  list->SetPaintOptions(0);
  list->SetSelectionOptions(toFullRowSelect | toMultiSelect | toRightClickSelect);
  list->SetImages(images->Handle());
  struct Column {
    const char* caption;
    int width;
    TAlignment alignment;
  };
  for (const Column& c : {Column{"文件", 130, TAlignment::taLeftJustify}, Column{"大小", 80, TAlignment::taRightJustify},
                          Column{"进度", 60, TAlignment::taRightJustify}, Column{"状态", 70, TAlignment::taLeftJustify}}) {
    TVirtualTreeColumn* column = list->Header().Columns().Add();
    column->SetText(c.caption);
    column->SetWidth(c.width);
    column->SetAlignment(c.alignment);
  }
  list->Header().SetOptions(hoVisible | hoColumnResize | hoDrag);
  // Each task is a top-level node, so the list is flat.
  for (const TGalleryTask& task : kTasks) list->AddChild(nullptr, const_cast<TGalleryTask*>(&task));
  list->OnGetText = [](TVirtualStringTree*, PVirtualNode node, TColumnIndex column, std::string& text) {
    const auto* task = static_cast<const TGalleryTask*>(node->Data);
    static const char* const kStatus[] = {"转换中", "暂停", "错误", "完成"};
    switch (column) {
      case 0: text = task->file; break;
      // For example, 70312 becomes "70312KB".
      case 1: text = std::to_string(task->sizeKb) + "KB"; break;
      case 2: text = std::to_string(task->progress) + "%"; break;
      case 3: text = kStatus[task->status]; break;
      default: break;
    }
  };
  list->OnGetImageIndex = [](TVirtualStringTree*, PVirtualNode node, TVTImageKind, TColumnIndex column, bool&,
                             int& index) {
    // Only column 0, or a column below 0, sets an icon. For other columns the index is left as the
    // caller passed it.
    if (column <= 0) index = static_cast<const TGalleryTask*>(node->Data)->status;
  };
  // second is the second row. Two more GetNext steps from it reach the fourth row, so rows 2 and 4
  // end up selected, with focus on row 2.
  PVirtualNode second = list->GetNext(list->GetFirst());
  list->SetSelected(second, true);
  list->SetSelected(list->GetNext(list->GetNext(second)), true);
  list->SetFocusedNode(second);
}
