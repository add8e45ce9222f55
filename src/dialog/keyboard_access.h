// Keyboard use of every screen: which button Enter presses, and radio
// groups that Tab can reach.
#ifndef TALLYFORM_DIALOG_KEYBOARD_ACCESS_H
#define TALLYFORM_DIALOG_KEYBOARD_ACCESS_H

#include <windows.h>

// The command a screen acts on for a WM_COMMAND it received. Enter reaches a
// screen as the command of its default push button, or as IDOK when it has
// none; the dialog manager sends the focused push button's own command only
// when it moved the focus there itself (Tab, arrow keys). A push button can
// also hold the focus without it, when the mouse was pressed on the button
// and released elsewhere. So when the command is the default button's and
// the focus is on another push button of the screen, the command is that
// button's: Enter presses the focused button. A click or a mnemonic moves
// the focus to its button first, so it is never redirected.
//
// IDOK counts as Enter only where idOkIsEnter is nonzero (the forms, which
// walk their fields on it); the other screens take IDOK as a command of its
// own that leaves them open.
int PressedCommand(HWND screen, int command, int idOkIsEnter);

// Keeps a group of radio buttons reachable with Tab when none of them is
// checked: checking buttons clears the tab stop of those left unchecked, so
// the group's first button (firstId) is made a tab stop again.
void KeepRadioGroupReachable(HWND screen, int firstId, int lastId);

#endif
