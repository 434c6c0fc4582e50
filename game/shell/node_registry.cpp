// Owns the node array and the current node.
#include "game/shell/node_registry.h"

#include <cstdlib>
#include <cstring>

namespace {
// The array, its record count and the current node live together, so that ResetNodes can free and
// zero all three with one assignment. The capacity is not kept here: it is the caller's counter,
// passed to AddNode.
struct NodeRegistry {
    Node *nodes = nullptr;
    int count = 0;
    Node *current = nullptr;
};
NodeRegistry g_nodes;
} // namespace

void ResetNodes()
{
    free(g_nodes.nodes);
    // The current node is forgotten as well, so any Node pointer taken before the reset no longer
    // points into the registry.
    g_nodes = NodeRegistry{};
}

int AddNode(int *capacity, const char *name, NodeEnter enter, NodeTick tick, NodeExit exit)
{
    // The array grows kNodeGrowth records at a time. With capacity 10 and 10 records, the eleventh
    // call reallocates to 20 records and zeroes records 10 to 19.
    if (g_nodes.count + 1 > *capacity) {
        int grown = *capacity + kNodeGrowth;
        Node *nodes = (Node *)realloc(g_nodes.nodes, sizeof(Node) * (size_t)grown);
        // On failure the old array, the count and the caller's capacity stay unchanged, and
        // nothing is appended.
        if (!nodes) return 0;
        memset(nodes + *capacity, 0, sizeof(Node) * kNodeGrowth);
        g_nodes.nodes = nodes;
        *capacity = grown;
    }
    Node &n = g_nodes.nodes[g_nodes.count++];
    strncpy(n.name, name, kNodeNameLength - 1);
    n.name[kNodeNameLength - 1] = 0;
    n.enter = enter;
    n.tick = tick;
    n.exit = exit;
    return 1;
}

int ShrinkNodes()
{
    if (g_nodes.count == 0) return 1;
    // The array is cut to exactly count records. An empty registry is left as it is and reports
    // success.
    Node *nodes = (Node *)realloc(g_nodes.nodes, sizeof(Node) * (size_t)g_nodes.count);
    if (!nodes) return 0;
    g_nodes.nodes = nodes;
    return 1;
}

Node *FindNode(const char *name)
{
    for (int i = 0; i < g_nodes.count; i++) {
        Node &n = g_nodes.nodes[i];
        // The first two characters decide most lookups without a full compare.
        if (n.name[0] != name[0] || (name[0] && n.name[1] != name[1])) continue;
        if (strcmp(n.name, name) == 0) return &n;
    }
    return nullptr;
}

int NodeCount() { return g_nodes.count; }
Node *NodeAt(int i) { return i >= 0 && i < g_nodes.count ? &g_nodes.nodes[i] : nullptr; }

Node *CurrentNode() { return g_nodes.current; }
void SetCurrentNode(Node *node) { g_nodes.current = node; }

Node *ChangeNode(const char *name, int world, int mode)
{
    Node *n = FindNode(name);
    if (!n) return nullptr;
    // The enter procedure runs before the node becomes current, so during enter CurrentNode still
    // returns the previous node.
    if (n->enter) n->enter(world, mode);
    g_nodes.current = n;
    return n;
}

void TickCurrentNode()
{
    if (g_nodes.current && g_nodes.current->tick) g_nodes.current->tick();
}
