#pragma once
// The mouse wheel of the active Explorer window. The window's two grids do not
// scroll by the wheel themselves: while a window is hooked, a wheel event over
// either grid is passed up to the window, and every wheel event that reaches the
// window calls its MouseWheel once, with the signed distance, before the window
// and its parents handle the event as they would anyway. Only one window is
// hooked at a time: the active one (installed on activation, removed on
// deactivation).

class frmExplorer;

void HookMouseWheel(frmExplorer *frm);
void UnhookMouseWheel();
// The window hooked now, or nullptr.
frmExplorer *HookedWheelWindow();
