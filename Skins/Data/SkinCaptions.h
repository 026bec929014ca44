// The skinning engine's own captions (the system menu's commands, message
// buttons, the skin list and the engine's dialogs). Their texts are string
// resources of the program (SkinCaptions.rc, linked in with the internal
// skin), so that a translation of the program's resources replaces them.
#pragma once

#include <string>

namespace lv {

// The captions in their fixed order; caption n is the string resource
// kSkinCaptionFirstId + n.
enum class TSkinCaptionId {
  OK, Cancel, Help, Restore, Move, Size, Minimize, Maximize, Close, FileOpen, AvailableSkins, Internal,
  ErrorSettingCount, ListboxMustBeVirtual, AddToCustomColors, DefineColors, MainPalette, AdditionalColors,
  Color, Red, Green, Blue, Decimal, Hex, FrameAdapterPlacement, HintDesignerForm, PreservedSettings, Style,
  BevelWidth, Blur, ArrowLength, HorizMargin, VertMargin, CornersRadius, MaxWidth, PauseHide, Percent, Offset,
  Transparency, NoPicture, Font, Texture, LoadFromFile, SaveToFileAs, Color2, TopBorder, BottomBorder, Shadow,
  Background, Gradient, HintPreview, Root, SelectDirectory, Create, Count_
};
inline constexpr unsigned kSkinCaptionFirstId = 9000;

// The caption's text (UTF-8) from the string resources of the module that
// holds the engine; empty for Count_ and when the module has no such string.
std::string SkinCaption(TSkinCaptionId id);

}  // namespace lv
