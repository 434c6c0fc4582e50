#include "engine/cmd/lexer.h"

#include "engine/core/message.h"

namespace {

// Position after the comment that starts at i ("/*" or "#"), or npos when the
// text ends inside it. A "#" comment stops before its newline.
size_t skip_comment(std::string_view text, size_t i)
{
    // find returns the newline's own position, so the newline is not skipped and the caller keeps
    // it as ordinary text.
    if (text[i] == '#') return text.find('\n', i);
    size_t end = text.find("*/", i + 2);
    return end == std::string_view::npos ? end : end + 2;
}

bool comment_starts(std::string_view text, size_t i)
{
    // A "/" in the last position cannot open a block comment and stays ordinary text.
    return text[i] == '#' || (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '*');
}

} // namespace

std::vector<std::string> GVI_lex_split_statements(std::string_view text)
{
    std::vector<std::string> statements;
    std::string current;
    size_t i = 0;
    // Quotes are not tracked here, so ";" and comment markers act wherever they appear.
    while (i < text.size()) {
        if (comment_starts(text, i)) {
            if (text[i] == '/') current += ' ';  // a block comment separates words like a blank
            i = skip_comment(text, i);
            if (i == std::string_view::npos) break;
            continue;
        }
        if (text[i] == ';') {
            statements.push_back(std::move(current));
            current.clear();
        } else {
            current += text[i];
        }
        i++;
    }
    // The last piece is pushed unconditionally: "" gives one empty statement, and "a;b;" gives
    // "a", "b" and "".
    statements.push_back(std::move(current));
    return statements;
}

bool GVI_lex_line_continues(std::string_view line, bool *in_block, size_t *backslash)
{
    size_t last = std::string_view::npos;  // last non-blank character outside comments
    size_t i = 0;
    if (*in_block) {
        size_t end = line.find("*/");
        i = end == std::string_view::npos ? line.size() : end + 2;
        *in_block = end == std::string_view::npos;
    }
    while (i < line.size()) {
        if (comment_starts(line, i)) {
            bool block = line[i] == '/';
            i = skip_comment(line, i);
            if (i == std::string_view::npos) {
                *in_block = block;  // a "#" comment ends with the line
                break;
            }
            continue;
        }
        if (!GVI_lex_is_blank(line[i])) last = i;
        i++;
    }
    bool escaped = last != std::string_view::npos && line[last] == '\\';
    *backslash = escaped ? last : std::string_view::npos;
    return escaped || *in_block;
}

std::string GVI_lex_collapse_blanks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size() && GVI_lex_is_blank(text[i])) i++;
    bool in_blank = false;
    for (; i < text.size(); i++) {
        if (GVI_lex_is_blank(text[i])) {
            in_blank = true;
            continue;
        }
        if (in_blank) out += ' ';
        in_blank = false;
        out += text[i];
    }
    // A trailing run of blanks becomes one space rather than being dropped: "  a \t b  " gives "a
    // b ".
    if (in_blank) out += ' ';
    return out;
}

int GVI_lex_tokenize(std::string_view s, std::vector<GVI_Token> &tokens)
{
    tokens.clear();
    size_t i = 0, n = s.size();
    for (;;) {
        while (i < n && GVI_lex_is_blank(s[i])) i++;
        if (i >= n) break;
        size_t start = i;
        // closers is a stack of the characters that end each open bracket or quote, and depth is
        // its size.
        char closers[GVI_LEX_MAX_NESTING];
        int depth = 0;
        while (i < n) {
            char c = s[i];
            // Inside quotes only the matching quote counts, so brackets and the other quote
            // character are plain text there.
            if (depth > 0 && (closers[depth - 1] == '"' || closers[depth - 1] == '\'')) {
                if (c == closers[depth - 1]) depth--;  // nothing nests inside quotes
                i++;
                continue;
            }
            if (GVI_lex_is_blank(c) && depth == 0) {
                // "keyword = value" stays one token.
                size_t next = i;
                while (next < n && GVI_lex_is_blank(s[next])) next++;
                // A blank run before "=" or right after it is absorbed, so "size = 3" stays one
                // token while "a b" splits into "a" and "b". s[i - 1] is valid because a token
                // starts on a non-blank. Blanks at the end of the text still end the token.
                if (next < n && (s[next] == '=' || s[i - 1] == '=')) {
                    i = next;
                    continue;
                }
                break;
            }
            // A closer pops only when it matches the innermost opener, so an unmatched ")" is just
            // a character. Unclosed brackets or quotes make the token run to the end of the
            // statement.
            if (depth > 0 && c == closers[depth - 1]) {
                depth--;
            } else {
                char closer = c == '(' ? ')' : c == '[' ? ']' : c == '{' ? '}' : (c == '"' || c == '\'') ? c : 0;
                if (closer) {
                    // The tokens already collected are discarded, so the caller never sees a
                    // partial list.
                    if (depth == GVI_LEX_MAX_NESTING) {
                        G_msg(stderr, G_MSG_SEV_ERROR, 0,
                              "more than %d levels of brackets and quotes in command\n", GVI_LEX_MAX_NESTING);
                        tokens.clear();
                        return -1;
                    }
                    closers[depth++] = closer;
                }
            }
            i++;
        }
        tokens.push_back({std::string(s.substr(start, i - start)), start});
    }
    return 0;
}

GVI_KeywordValue GVI_lex_split_keyword(std::string_view token)
{
    GVI_KeywordValue kv;
    size_t k = 0, n = token.size();
    while (k < n && GVI_lex_is_name_char(token[k])) k++;
    size_t q = k;
    while (q < n && GVI_lex_is_blank(token[q])) q++;
    // k > 0 needs a name before "=", so "=3" or "(a)=b" stays whole as the keyword. "size=" gives
    // keyword "size" with an empty value and has_value false.
    if (k > 0 && q < n && token[q] == '=') {
        kv.keyword = token.substr(0, k);
        q++;
        while (q < n && GVI_lex_is_blank(token[q])) q++;
        kv.value = token.substr(q);
        kv.has_value = !kv.value.empty();
    } else {
        kv.keyword = token;
    }
    return kv;
}

std::string GVI_lex_unquote(std::string_view text)
{
    // Both ends must hold the same quote character and the text needs at least two characters, so
    // a lone quote or a mismatched pair comes back unchanged; a bare pair of quotes gives "".
    if (text.size() >= 2 && (text[0] == '"' || text[0] == '\'') && text.back() == text[0])
        return std::string(text.substr(1, text.size() - 2));
    return std::string(text);
}
