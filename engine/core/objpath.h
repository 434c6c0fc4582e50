// Path lookup in trees of named nodes (definitions and instances alike).
// A path is a sequence of components separated by "/" or "\"; a component is
// compared (exactly, case matters) by its first 255 characters. "..." matches
// any number of levels, zero included; nodes whose name begins with "__" are
// transparent (the search looks through them to their children) except when
// they are roots of a global search. Siblings are tried in order, depth
// first, and the first match wins.
//
// Node is any record with `name`, `name_len`, `first_child` and a sibling
// link; `Next` gives the sibling to try after a node (roots of a global
// search are chained by a different link than children).
#pragma once
#include <cstring>
#include <string_view>

namespace gvi_path {

inline bool is_separator(char c) { return c == '/' || c == '\\'; }

// The component at the start of `path` (cut at 255 characters) and the rest
// after its separator; `last` is set when no separator follows.
struct Component {
    std::string_view text;
    std::string_view rest;
    bool last;
};

inline Component split(std::string_view path)
{
    size_t end = 0;
    while (end < path.size() && !is_separator(path[end])) end++;
    Component c;
    c.text = path.substr(0, end < 255 ? end : 255);
    c.last = end >= path.size();
    c.rest = c.last ? std::string_view() : path.substr(end + 1);
    return c;
}

template <class Node> bool name_is(const Node *n, std::string_view text)
{
    return n->name_len == text.size() && memcmp(n->name, text.data(), text.size()) == 0;
}

template <class Node> bool transparent(const Node *n)
{
    return n->name_len >= 2 && n->name[0] == '_' && n->name[1] == '_';
}

template <class Node> Node *child_next(Node *n) { return n->next; }

// Searches the sibling list beginning at `first` for `path`. `roots` is true
// for the top list of a global search, whose "__" nodes are not transparent.
template <class Node, Node *(*Next)(Node *) = child_next<Node>>
Node *search(Node *first, std::string_view path, bool roots)
{
    Component c = split(path);
    bool any_depth = c.text == "...";
    Component after = any_depth && !c.last ? split(c.rest) : Component{};
    for (Node *n = first; n; n = Next(n)) {
        if (!roots && transparent(n)) {
            if (Node *found = search<Node>(n->first_child, path, false)) return found;
            continue;
        }
        if (any_depth) {
            if (c.last) return n;
            if (name_is(n, after.text)) {
                if (after.last) return n;
                if (Node *found = search<Node>(n->first_child, after.rest, false)) return found;
            }
            if (Node *found = search<Node>(n->first_child, path, false)) return found;
            continue;
        }
        if (name_is(n, c.text)) {
            if (c.last) return n;
            if (Node *found = search<Node>(n->first_child, c.rest, false)) return found;
        }
    }
    return nullptr;
}

// A global search drops one leading separator.
inline std::string_view global_path(const char *path)
{
    std::string_view p(path);
    if (!p.empty() && is_separator(p[0])) p.remove_prefix(1);
    return p;
}

} // namespace gvi_path
