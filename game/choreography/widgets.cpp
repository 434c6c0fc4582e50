// Owns the button lists: layout, radio groups, input and drawing.
#include "game/choreography/widgets.h"

#include <cstring>

#include "game/choreography/editor_text.h"
#include "game/shell/draw2d.h"

namespace {

constexpr float kOnFill[4] = {0.0f, 0.0f, 0.0f, 0.85f};
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr float kDisabledAlpha = 0.3f;
constexpr float kDisabledContent = 0.6f;
constexpr float kBevelAlpha = 0.3f;

// Finds the radio group by name, and makes an empty one at the end when none matches, so earlier
// group indices keep their meaning.
int group_index(ButtonList *list, const char *name)
{
    for (size_t g = 0; g < list->groups.size(); g++)
        if (list->groups[g].name == name) return (int)g;
    list->groups.push_back({name, {}});
    return (int)list->groups.size() - 1;
}

bool latching(const Button &b) { return b.flags & kButtonLatching; }

// A press on an enabled button.
void press(ButtonList *list, Button *b)
{
    b->armed = 1;
    // Momentary buttons and ungrouped toggles flip their on bit, while a grouped latching button
    // becomes the only one on in its group.
    if (!latching(*b) || b->group < 0) {
        b->flags ^= kButtonOn;
    } else {
        SelectInGroup(list, b);
    }
    // The click routine runs after the flags change, so it sees the new state.
    if (b->click) b->click(b);
}

void draw_button(const Button &b)
{
    if (!(b.flags & kButtonShown)) return;
    float fill[4], content[4];
    memcpy(fill, b.colour, sizeof fill);
    memcpy(content, b.textColour[0] == -1.0f ? kBlack : b.textColour, sizeof content);
    // An on button is drawn black with white content whatever its colours. Disabled then fades the
    // fill and greys the content, and the content's alpha always ends at 1.
    if (b.flags & kButtonOn) {
        memcpy(fill, kOnFill, sizeof fill);
        memcpy(content, kWhite, sizeof content);
    }
    if (b.flags & kButtonDisabled) {
        fill[3] = kDisabledAlpha;
        content[0] = content[1] = content[2] = kDisabledContent;
    }
    content[3] = 1.0f;
    DrawBevelled(b.rect, fill);
    if (b.content) {
        b.content(b.rect, content);
    } else if (!b.label.empty()) {
        float w = EditorTextWidth(b.label.c_str());
        // The label is centred on the button using its width and ascent.
        float x = (b.rect[0] + b.rect[2] - w) * 0.5f;
        float y = (b.rect[1] + b.rect[3] - EditorTextAscent()) * 0.5f;
        EditorText(b.label.c_str(), x, y, content);
    }
}

} // namespace

Button &AddButton(ButtonList *list, const char *name, const char *label, uint32_t flags, const float pixels[4],
                  const float colour[4], const char *group, ButtonClick click, ButtonContent content)
{
    Button b;
    b.flags = flags;
    b.name = name;
    b.label = label ? label : "";
    b.rect[0] = LayoutX(pixels[0]);
    b.rect[1] = LayoutY(pixels[1]);
    b.rect[2] = LayoutX(pixels[2]);
    b.rect[3] = LayoutY(pixels[3]);
    memcpy(b.colour, colour, sizeof b.colour);
    b.click = click;
    b.content = content;
    if (group) {
        b.group = group_index(list, group);
        // This member index is the position the button takes once the push_back below runs.
        list->groups[size_t(b.group)].members.push_back((int)list->buttons.size());
    }
    list->buttons.push_back(b);
    // The reference points into the list's vector, so a later AddButton on the same list may move
    // the button.
    return list->buttons.back();
}

Button *FindButton(ButtonList *list, const char *name)
{
    for (Button &b : list->buttons)
        if (b.name.compare(0, 2, name, strnlen(name, 2)) == 0 && b.name == name) return &b;
    return nullptr;
}

void SetButtonFlag(ButtonList *list, const char *name, uint32_t flag, bool set)
{
    Button *b = FindButton(list, name);
    if (b) b->flags = set ? b->flags | flag : b->flags & ~flag;
}

void SelectInGroup(ButtonList *list, Button *button)
{
    if (button->group < 0) return;
    for (int m : list->groups[size_t(button->group)].members) list->buttons[size_t(m)].flags &= ~kButtonOn;
    button->flags |= kButtonOn;
}

void ButtonListInput(ButtonList *list, const PointerInput &in, int *edge)
{
    for (Button &b : list->buttons) {
        // Lit momentary buttons go dark each frame, and a held press lights them again below.
        if ((b.flags & kButtonShown) && !latching(b) && (b.flags & kButtonOn)) b.flags &= ~kButtonOn;
        // Any edge, whether a press or a release and taken or not, ends the hold on every button.
        if (*edge != 0) b.armed = 0;
    }
    // Only a fresh press or a frame with no edge is hit-tested; a press already taken, or a
    // release, stops here.
    if (*edge != 1 && *edge != 0) return;
    Button *hit = nullptr;
    for (Button &b : list->buttons) {
        if (!(b.flags & kButtonShown) || !Inside(b.rect, in.x, in.y)) continue;
        // The first shown button under the pointer in list order wins, and the overlapping ones
        // after it lose their hold.
        if (hit) {
            b.armed = 0;
            continue;
        }
        hit = &b;
    }
    if (!hit) return;
    if (hit->flags & kButtonDisabled) {
        // A disabled button swallows the press without acting on it.
        if (*edge == 1) (*edge)++;
        return;
    }
    if (*edge == 1) {
        press(list, hit);
        (*edge)++;
    } else if (hit->armed && !latching(*hit)) {
        hit->flags |= kButtonOn;
    }
}

void DrawButtonList(const ButtonList &list)
{
    for (const Button &b : list.buttons) draw_button(b);
}

void DrawBevelled(const float rect[4], const float fill[4])
{
    FillRect(rect[0], rect[1], rect[2], rect[3], fill);
    // The bevel's dark edges take half the fill, and its light edges lie halfway to white, both at
    // alpha 0.3.
    const float dark[4] = {fill[0] * 0.5f, fill[1] * 0.5f, fill[2] * 0.5f, kBevelAlpha};
    const float light[4] = {(fill[0] + 1.0f) * 0.5f, (fill[1] + 1.0f) * 0.5f, (fill[2] + 1.0f) * 0.5f, kBevelAlpha};
    DrawLine(rect[0], rect[1], rect[2], rect[1], dark);   // bottom
    DrawLine(rect[2], rect[1], rect[2], rect[3], dark);   // right
    DrawLine(rect[0], rect[3], rect[2], rect[3], light);  // top
    DrawLine(rect[0], rect[1], rect[0], rect[3], light);  // left
}
