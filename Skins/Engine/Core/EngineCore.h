// The core of the skinning engine: the skin commands and how they travel down
// the control trees, the base of the control handlers and their binding to a
// window, and the window-creation hook that attaches providers and handlers
// to the program's windows without a line of skinning code in the windows
// themselves.
//
// The road of one message
// -----------------------
//   1. The program creates a form. The creation hook of the main thread
//      (InstallCBTHook, installed by the default skin manager) sees
//      HCBT_CREATEWND, finds the framework form behind the window and gives
//      it a provider (TacProvider), which makes the form's TsSkinProvider
//      (Forms). A parentless "#32770" dialog gets a dialog handler and a
//      popup-menu window a menu-window handler instead (Controls, Menus).
//   2. The provider puts its router (FormMessageRouter, Forms) on the
//      form's hook chain (Framework/WindowHooks.h), on top of the hooks
//      already there; the form's window procedure stays as it is. From here
//      on every message of the form passes the router first; what it does
//      not answer goes on down the chain to the form's own procedure.
//   3. When the form is being shown the router prepares it for the current
//      skin (frame state, region, extended border), lets the form's control
//      adapter bind a handler (TacMainWnd and its family, bound through the
//      window property "ACSBSC") to each listed child, and runs the show
//      animation.
//   4. At WM_NCPAINT the router paints title bar, caption, title buttons and
//      borders from the skin's sections into the frame cache and copies the
//      frame strips to the window; hit tests, title-button presses, window
//      states and system commands are answered from the same layout.
//   5. Each child's handler paints it from the skin's section in WM_PAINT,
//      through the painters of Skins/Data.
//   6. A skin change arrives as skin commands (SkinCmdRefresh,
//      SkinCmdSetNewSkin, SkinCmdRemoveSkin) from the skin manager and travels
//      down every control tree; a window that cannot be skinned keeps the
//      system's look, and no failure here is ever shown to the user.
//
// Everything runs on the main thread. No exception leaves a window procedure
// or the hook: each boundary catches and the window keeps working.
//
// What is where
// -------------
//   CreationHook.h  the hook (CBTHookProc), the decision which window gets
//                   what (AttachProviderToWindow), TacProvider, ProviderList
//                   and MenuWndHandlers, and the factories the other parts
//                   register (a form's TsSkinProvider, dialog and menu-window
//                   handlers)
//   MainWnd.h       TacMainWnd, the base of every control handler: binding
//                   to a window through "ACSBSC" (AttachMessageHook,
//                   DetachMessageHook, GetMessageHook), forwarding to the
//                   procedure below (CallOldProc), the commands every handler
//                   answers alike
//   ControlTree.h   skin commands to one window or control and their
//                   questions, broadcasts down control trees and child
//                   windows, painting a control tree into a bitmap
//   ThreadedTimer.h TacThreadedTimer, the animations' timer: a worker thread
//                   (Lib/Base/TimerThread.h) hands its ticks to the main
//                   thread
#pragma once
