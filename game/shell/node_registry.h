// The arcade cycle's nodes: named records of an enter, a tick and an exit
// procedure, kept in one growable array, with the current node. A tick
// changes the node by name.
#pragma once

typedef void (*NodeEnter)(int world, int mode);
typedef void (*NodeTick)();
typedef void (*NodeExit)();

inline constexpr int kNodeNameLength = 28;  // the terminating NUL included
inline constexpr int kNodeGrowth = 10;

struct Node {
    char name[kNodeNameLength];
    NodeEnter enter;  // may be null
    NodeTick tick;
    NodeExit exit;    // kept; nothing in the cycle calls it
};

// Frees the array and forgets the current node.
void ResetNodes();
// Appends a node, growing the array by 10 records when `capacity` (the
// builder's counter) is reached. Names are cut to 27 characters. Returns 1,
// or 0 when memory ran out.
int AddNode(int *capacity, const char *name, NodeEnter enter, NodeTick tick, NodeExit exit);
// Gives the array back the memory beyond its records (a graph is complete).
// Returns 1, or 0 when that failed.
int ShrinkNodes();
// The first node named `name` exactly, or null.
Node *FindNode(const char *name);
int NodeCount();
Node *NodeAt(int i);

// The current node: ticked once per frame by the frame procedure.
Node *CurrentNode();
void SetCurrentNode(Node *node);
// Looks `name` up, calls its enter procedure with (world, mode) and makes it
// current. Returns the node, or null (nothing changes) when there is none.
Node *ChangeNode(const char *name, int world, int mode);
// Runs the current node's tick, if there is a current node.
void TickCurrentNode();
