// The choreography editor over the 3-D view: the column of track buttons
// with their menus (type, load, save, play, record), the VCR buttons (play,
// stop, record, the marks, the selection loop, cut, copy and paste), the VCR
// bar and the file dialog, driven by the mouse and drawn after the scene.
// A right click cycles what is shown: everything, the VCR controls only,
// nothing.
#pragma once

#include "game/choreography/menus.h"
#include "game/choreography/widgets.h"

// Builds the button lists, the menus and the bar (the font is the editor
// text's, made before). Returns 0.
int EditorSetup();
void EditorShutdown();

// The pointer and mouse edges of this frame, read from the channel and the
// keyboard routine's mouse buttons.
PointerInput ReadEditorPointer();
// The editor's share of a frame, before the VCR runs.
void EditorInput(const PointerInput &in);
// The editor's drawing (queued on the 2-D display queue each frame).
void EditorOverlay();

// The track buttons' labels and the VCR buttons' enabled states after the
// metatrack or the current track changed.
void EditorRefresh();

ButtonList &VcrButtons();
ButtonList &TrackButtons();
MenuSet &EditorMenus();
