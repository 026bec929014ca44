// The skinned tool bar: a tool bar component painted by the skin, beside the
// control handlers (neither folder includes the other).
//
// What is where
// -------------
//   SkinToolBar.h      TsToolBar, the tool bar component: background from the
//                      bar's section, buttons from "TOOLBUTTON", separators
//                      from "DIVIDER", its own hot button when it is not flat
//   ToolBarGeometry.h  the platform-free arithmetic: a button's state, its
//                      caption's place, the drop-down arrow, the divider, the
//                      hot button as the mouse moves
//   ToolBarGlyph.h     a button's image from the bar's image lists
#pragma once
