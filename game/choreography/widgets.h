// The editor's buttons: lists of buttons with radio groups, driven by the
// pointer and the mouse button edges, drawn as bevelled quads with a label
// or an icon. Coordinates are normalised (-1..1, y up); a layout pixel (x, y)
// of the 640 x 480 screen is (x / 639 x 2 - 1, y / 479 x 2 - 1).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

inline float LayoutX(float px) { return px / 639.0f * 2.0f - 1.0f; }
inline float LayoutY(float py) { return py / 479.0f * 2.0f - 1.0f; }

// The pointer and the mouse edges of one frame: +1 just pressed, -1 just
// released, 0 otherwise. A widget that takes a press raises its edge past
// +1, so that no later widget sees it.
struct PointerInput {
    float x, y;
    int left, right;
};

// Inside only when strictly inside on both axes.
inline bool Inside(const float rect[4], float x, float y)
{
    return x > rect[0] && x < rect[2] && y > rect[1] && y < rect[3];
}

enum ButtonFlag : uint32_t {
    kButtonShown = 1,
    kButtonOn = 2,
    kButtonLatching = 4,          // a toggle, or a radio button in a group
    kButtonDisabled = 8,
};

struct Button;
typedef void (*ButtonClick)(Button *button);
// Draws a button's content in place of its label.
typedef void (*ButtonContent)(const float rect[4], const float rgba[4]);

struct Button {
    uint32_t flags = 0;
    int armed = 0;                // the press that hit it is held
    std::string label;
    std::string name;
    float rect[4] = {};           // x0, y0, x1, y1
    float colour[4] = {};
    float textColour[4] = {-1.0f, 0.0f, 0.0f, 1.0f};  // red -1: black
    int group = -1;
    ButtonClick click = nullptr;
    ButtonContent content = nullptr;
};

struct RadioGroup {
    std::string name;
    std::vector<int> members;
};

struct ButtonList {
    std::vector<Button> buttons;
    std::vector<RadioGroup> groups;
};

// Adds a button laid out in pixels (x0, y0)-(x1, y1), joining the radio
// group named `group` (made on first use) unless it is null.
Button &AddButton(ButtonList *list, const char *name, const char *label, uint32_t flags, const float pixels[4],
                  const float colour[4], const char *group, ButtonClick click, ButtonContent content = nullptr);
// By name: the first two characters are compared before the whole name.
Button *FindButton(ButtonList *list, const char *name);
// Sets or clears flag bits of a button found by name.
void SetButtonFlag(ButtonList *list, const char *name, uint32_t flag, bool set);
// Makes `button` the only one on in its radio group.
void SelectInGroup(ButtonList *list, Button *button);

// One frame of the list: momentary buttons spring back, the button under
// the pointer takes a press (a disabled one swallows it), toggles or joins
// its group's selection, and its click routine runs.
void ButtonListInput(ButtonList *list, const PointerInput &in, int *edge);
void DrawButtonList(const ButtonList &list);

// The bevelled quad all widgets are drawn with.
void DrawBevelled(const float rect[4], const float fill[4]);
