// The hints: the hint manager that takes over the application's hint windows
// (TsHintManager with its look TsHintKind and presets), the four hint windows
// it draws (rectangle, rounded callout, ellipse, balloon) with their shapes,
// shadows, fade-in and layered display, and the renderer of hint texts with a
// few HTML-like tags (TsHtml).
//
// What is where
// -------------
//   HintManager.h          TsHintManager, TsHintKind, TsCustomHintWindow and
//                          the four windows: measuring, placing, showing and
//                          painting a hint
//   HintGeometry.h         platform-free: presets, the window's size around its
//                          text, its place on the monitor and its tail, the
//                          shape masks, shadows, background, border and the
//                          layered image with the fade-in's steps
//   SkinHtml.h             TsHtml: a tagged text written on a bitmap's canvas
//   HtmlLayoutGeometry.h   platform-free: the tags, the font stack and the runs
//
// Hints sit beside Menus: neither includes the other.
#pragma once
