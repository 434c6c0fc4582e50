// The editor's file dialog: the sorted names of a directory with one
// extension (at most 500), 21 rows at a time with a scroll bar, a name field
// filled by choosing a row or by typing, OK and Cancel. Accepting calls the
// dialog's routine with the name; while it is open the rest of the editor
// takes no input.
#pragma once
#include <string>
#include <vector>

#include "game/choreography/widgets.h"

inline constexpr int kDialogMaxFiles = 500;
inline constexpr int kDialogRows = 21;
inline constexpr float kDialogRowHeight = 0.052f;

typedef void (*FileDialogRoutine)(const char *name);

struct FileDialog {
    int open;
    std::string title, directory, extension;
    std::vector<std::string> names;   // sorted
    int first;                        // first visible row
    int selected;                     // -1 none
    std::string chosen;               // the name chosen from the list
    int typing;                       // the name field shows the typed text
    int draggingThumb;
    FileDialogRoutine routine;
};

const FileDialog &Dialog();
// Lists "<directory>/*.<extension>" (the extension in any case), keeps the
// first 500 names in order, starts the text entry and opens the dialog.
void OpenFileDialog(const char *title, const char *directory, const char *extension, FileDialogRoutine routine);
void CloseFileDialog();
// The name the dialog would accept now: the typed text, or the chosen one;
// a typed name without an extension gets the dialog's.
std::string DialogName();
void FileDialogInput(const PointerInput &in);
void DrawFileDialog();

// The dialog's rectangles (normalised), for drawing and for tests.
struct DialogLayout {
    float list[4], field[4], typingBox[4], ok[4], cancel[4];
    float barX0, barX1, upArrow[2], downArrow[2], track[2];  // y ranges
};
const DialogLayout &DialogGeometry();
// The list row under the pointer's y, or -1 outside the names.
int DialogRowAt(float y);
