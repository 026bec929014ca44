// The skin state of one skinned thing on screen (TsCommonData) and its side of
// the skin commands (SkinCommonData.cpp); the background protocol by which a
// control learns what lies behind it (SkinBackgroundQuery.cpp); the painting
// of a control's section into its cache and of the cache to a device context
// (SkinControlCache.cpp).
//
// Skin commands (the table of SkinCommands.h) travel as the message
// SkinMessage() (a number the system registers for our name, so that no other
// program's or library's WM_APP message is taken for one), the command in the
// high word of wParam, a small argument in the low word and the main argument
// in lParam. Every command is sent through SendSkinCommand /
// PerformSkinCommand below. Commands whose lParam points at a record (the
// section records of SkinCmdSetSection and SkinCmdGetSection, the background
// query of SkinCmdGetBackground) hold the record in a registry of live arguments
// for the time of the call; a receiver reads the record only when it finds it
// there, so a pointer from anywhere else (another process, a stray message) is
// never followed. The manager that commands carry is only compared, never
// read. Everything runs on the main thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "AlphaGraph.h"
#include "Bitmap32.h"
#include "Controls.h"
#include "Messages.h"
#include "SkinCommands.h"

namespace lv {

class TsSkinManager;
class TMenu;

// The number of the skin message in this session: the only number skin
// commands travel as.
unsigned SkinMessage();

// The record of SkinCmdSetSection and SkinCmdGetSection.
struct TacSectionInfo {
  int SectionIndex = -1;
  std::string SectionName;
};

// A background question (SkinCmdGetBackground) and its answer.
struct TBackgroundQuery {
  const Bitmap32* Bitmap = nullptr;  // Kind 2: the bitmap that holds the background
  TColor Color = 0;                  // Kind 1: the colour, RGB
  int X = 0, Y = 0;                  // the asker's top-left inside Bitmap
  RECT Rect{};                       // drawing requests: the area of DC
  std::uint8_t Kind = 0;             // 0 not answered, 1 colour, 2 image
  std::uint8_t PleaseDraw = 0;       // draw into DC at Rect instead of handing out the bitmap
  HDC DC = nullptr;
};

// Sends a command to a window (0 for no window) or performs it on a control
// and returns the answer; low is the small argument of the low word. The
// record (when given) is a live argument until the call returns.
LRESULT SendSkinCommand(HWND window, TSkinCommand command, LPARAM lParam = 0, unsigned low = 0);
LRESULT SendSkinCommand(HWND window, TSkinCommand command, unsigned low, TacSectionInfo* info);
LRESULT SendSkinCommand(HWND window, TSkinCommand command, unsigned low, TBackgroundQuery* query);
LRESULT PerformSkinCommand(TControl& control, TSkinCommand command, LPARAM lParam = 0, unsigned low = 0);
LRESULT PerformSkinCommand(TControl& control, TSkinCommand command, unsigned low, TacSectionInfo* info);
LRESULT PerformSkinCommand(TControl& control, TSkinCommand command, unsigned low, TBackgroundQuery* query);
// The background question that lParam of a received SkinCmdGetBackground
// points at, while its sender's call runs; nullptr for any other value.
TBackgroundQuery* LiveBackgroundQuery(LPARAM lParam);

// The section whose controls repaint on SkinCmdRepaintSection (the skin
// editor names the section it changes); empty: none.
std::string& RepaintSectionName();

// Hands a popup menu to the skinned menus of a manager before it shows
// (attach: the skin draws it). The menu painter puts itself here; while it is
// unset menus show as the system draws them.
using TSkinMenuHook = std::function<void(TsSkinManager& manager, TMenu& menu, bool attach)>;
TSkinMenuHook& SkinMenuHook();

// State bits and background kinds.
enum : std::uint16_t { sbPlainContainer = 0x0001, sbPrinting = 0x0200, sbUpdating = 0x0800 };

class TsCommonData {
public:
  // owner: the control (or other object) the state belongs to; withCache: an
  // empty cache bitmap is made.
  TsCommonData(TControl* owner, bool withCache);
  ~TsCommonData();
  TsCommonData(const TsCommonData&) = delete;
  TsCommonData& operator=(const TsCommonData&) = delete;

  // Published.
  const std::string& SkinSection() const { return skinSection_; }
  void SetSkinSection(const std::string& value);
  TsSkinManager* ExplicitManager() const { return skinManager_; }
  void SetSkinManager(TsSkinManager* manager);
  bool CustomColor() const { return customColor_; }
  void SetCustomColor(bool value);
  bool CustomFont() const { return customFont_; }
  void SetCustomFont(bool value);

  TsSkinManager* GetSkinManager() const;
  bool Skinned(bool withActive = false) const;
  void UpdateSkinIndexes();
  void AssignDefaultSection();
  // After the host was read or shown: its default section, its children
  // skinned by its form, its colours.
  void ApplyAfterLoad();
  void ApplySkinColors(bool repaint);
  void UpdateBackgroundKind();
  bool HasComplexBackground() const;
  void UpdateContainerState(bool recurse);
  bool IsActiveState() const;
  bool NeedsBackgroundCheck() const;
  bool NeedsParentRefresh() const;
  bool ParentHasVariedBackground() const;
  bool IsUpdating() const;
  void BeginUpdate();
  void EndUpdate(bool repaint);
  void Invalidate();
  void PrepareCacheBitmap();
  int MaxBorderWidth() const;
  // Opens the glow of the control (or of window, for a bare window) while the
  // mouse is over it and its section glows; closes it when the mouse left, the
  // left button is down on it, or remove is set while it shows.
  void UpdateGlow(bool remove, HWND window = nullptr);

  // The command table; true when the command was handled (message.Result
  // carries the answer).
  bool HandleSkinCommand(TMessage& message);
  // Skin commands and the common messages of skinned controls.
  bool HandleControlMessage(TMessage& message);

  // The control's answer to a background question (state 0 normal, else hot).
  void FillBackgroundInfo(TBackgroundQuery& query, int state, HWND window = nullptr);
  TColor GetBackgroundColor(int state, HWND window = nullptr) const;
  // What lies behind the control, as a parent reference for the painters.
  TParentCacheRef GetParentCacheInfo() const;

  // Fields read and set by the painters and window handlers.
  int ControlHueOffset = 0;
  int ControlSaturation = 0;
  int GlowIndex = -1;
  bool PaintLocked = false;
  int BorderMaskIndex = -1;
  int SectionIndex = -1;
  int PatternIndex = -1;
  int HotPatternIndex = -1;
  bool PaintUrgently = false;
  bool BackgroundChanged = true;
  bool PartlyVisible = true;
  TControl* HostControl = nullptr;
  std::unique_ptr<Bitmap32> CacheBitmap;
  int ControlKind = 0;
  bool HasFocus = false;
  bool Hovered = false;
  std::uint16_t StateBits = 0;
  std::uint16_t BackgroundKind = 0;
  HDC PrintTargetDC = nullptr;

private:
  TColor ColorAnswer() const;
  // Closes the control's glow window when one is shown.
  void CloseGlow();
  void SendToHost(TSkinCommand command, unsigned low);
  bool HostDestroying() const;

  std::string skinSection_;
  TsSkinManager* skinManager_ = nullptr;
  bool customColor_ = false;
  bool customFont_ = false;
};

// Kind sets of the owners that steer the common behaviour.
bool IsEditLikeKind(int kind);
bool IsNoHoverKind(int kind);
bool IsNoGlowKind(int kind);

// The engine's glow windows as controls open and close them; set by the
// engine, unset no control glows.
struct TGlowWindowHost {
  // control: the control's screen rectangle; visible: its visible part in its
  // own coordinates; parent: the window the glow lies above. Answers the
  // glow's index, -1 when none was made.
  std::function<int(const RECT& control, const RECT& visible, const std::string& section, int margin, HWND parent,
                    TsSkinManager* manager)>
      Open;
  std::function<void(int index)> Close;
};
TGlowWindowHost& GlowWindowHost();

// Asking a control or a bare window what lies behind a point of it; false
// when it did not answer itself (the query then holds the fallback).
bool QueryControlBackground(TBackgroundQuery& query, TControl& control, bool pleaseDraw);
bool QueryWindowBackground(TBackgroundQuery& query, HWND window, bool pleaseDraw);
TParentCacheRef BackgroundToCacheInfo(const TBackgroundQuery& query);
TParentCacheRef GetWindowParentCacheInfo(HWND window);

// The control's section painted into its cache bitmap (the whole of it):
// background through PaintSectionBackground with its texture indexes and,
// with CustomColor, its own colour; corners, its border mask, then its hue
// and saturation change.
void PaintControlItem(TsCommonData& data, const TParentCacheRef& parent, int state, Bitmap32& bitmap,
                      int offsetX, int offsetY, const PixelRect& rect, bool updateCorners);
// The key-colour parts of the control's border corners in its cache, filled
// from the parent's background.
void FillTransparentCorners(TsCommonData& data, int state);
// The control's background alone (PaintSectionBackground with its section,
// textures and, with CustomColor, its own colour).
void PaintControlBackground(TsCommonData& data, const TParentCacheRef& parent, int state, Bitmap32& bitmap,
                            int offsetX, int offsetY, const PixelRect& rect);
// The border area of a framed control, drawn into its cache (and to dc when
// that is another device context): its border mask, or bands of borderWidth
// in its background colour. client: the rectangle left inside.
void PaintControlBorders(HDC dc, const RECT& rect, int borderWidth, RECT& client, int state, TsCommonData& data);

// The section of the first opaque parent up the chain (a parent whose normal
// transparency exceeds 50 passes the question up) that has font colours of
// its own; defaultSection otherwise.
int FindOpaqueParentSection(TControl& control, int defaultSection, const TsSkinManager* manager);

// Copies the cache part at source's top-left to target in dc, leaving out the
// children that paint over it themselves: a container's graphic and opaque
// child controls, a window's visible child windows (a group box only along
// its frame). Their bounds are moved by the offsets. With fillCorners the
// cache's transparent border corners are first filled from the parent.
void PaintControlCacheToDC(TWinControl& container, TsCommonData& data, const RECT& source, int offsetY, int offsetX,
                           bool fillCorners, HDC dc, const RECT& target);
void PaintWindowCacheToDC(HWND window, TsCommonData& data, const RECT& source, int offsetY, int offsetX,
                          bool fillCorners, HDC dc, const RECT& target);
// Leaves the container's visible graphic child controls out of dc's clip.
void ExcludeChildControlsClip(HDC dc, TWinControl& container, int offsetY, int offsetX);

}  // namespace lv
