#pragma once

// What a screen reader is told of the controls that Qt describes poorly: an up-down
// as a spin button with its value and steps, a read-only edit box as read-only text
// (Qt calls it editable as well), the status bar as one. Safe to call more than once.
void InstallAccessibleControls();
