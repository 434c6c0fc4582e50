// The command table of the command language and its handlers. The
// execution layer (cms) substitutes and tokenizes a statement and hands it
// here; handlers consume the tokens they use.
#pragma once
#include <string>
#include <vector>

#include "engine/cmd/lexer.h"

struct GVI_Statement {
    std::string text;               // after substitution
    std::vector<GVI_Token> tokens;
    size_t next = 0;                // first token not yet consumed

    bool at_end() const { return next >= tokens.size(); }
    // Text from token i to the end of the statement, trailing blanks removed.
    std::string rest_from(size_t i) const;
};

// Runs the statement's command, then rejects leftover tokens with
// "garbage at end of command\n". Returns 0 or -1.
int GVI_cmd_dispatch(GVI_Statement &st);

// The summary printed by `help`.
void GVI_cmd_print_help();

// Forgets the mglink arguments.
void GVI_cmd_reset();
