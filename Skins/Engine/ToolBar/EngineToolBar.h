// The skinned tool bar: a tool bar component painted by the skin, and the
// handler that paints a framework tool bar the same way, beside the control
// handlers (neither folder includes the other; the adapter makes the handler
// through the maker registered in Core/AdapterFactory.h).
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
//   ToolBarPaint.h     the painting of one button, shared by TsToolBar and
//                      TacToolBarVCLWnd
//   ToolBarVclWnd.h    TacToolBarVCLWnd, the handler the control adapter gives
//                      a framework tool bar the skin manager lists
#pragma once
