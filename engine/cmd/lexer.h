// Lexical rules of the command language: statements split at ";" with "#"
// and "/* */" comments removed, blank runs collapsed, tokens that keep
// bracketed, quoted and "keyword = value" text together, keyword/value split
// and lookup of words by unique case-insensitive prefix.
#pragma once
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <strings.h>
#include <vector>

// Space, tab, newline, carriage return, vertical tab, form feed.
inline bool GVI_lex_is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
// Letters, digits and "_" (ASCII only).
inline bool GVI_lex_is_name_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Splits a command text into statements at ";" and drops comments ("#" to the
// end of the line, "/*" to "*/" anywhere; an unterminated "/*" runs to the end).
std::vector<std::string> GVI_lex_split_statements(std::string_view text);

// Scans one physical line of a command file. *in_block says whether the line
// starts inside a "/*" comment and receives whether it ends inside one.
// *backslash is the position of the line's last character outside comments
// (trailing blanks ignored) when that is a backslash, else npos. True when
// the command continues on the next line: the line ends inside a "/*"
// comment or with such a backslash. Each line is scanned once, so joining n
// continuation lines takes time in proportion to their length.
bool GVI_lex_line_continues(std::string_view line, bool *in_block, size_t *backslash);

// Drops leading blanks and turns every run of blanks into one space.
std::string GVI_lex_collapse_blanks(std::string_view text);

struct GVI_Token {
    std::string text;
    size_t start;  // offset of the token in the statement
};

// Most nested brackets and quotes a token may hold.
inline constexpr int GVI_LEX_MAX_NESTING = 32;

// Splits a statement into tokens. Returns 0, or -1 (with a message) when the
// nesting of brackets and quotes exceeds GVI_LEX_MAX_NESTING.
int GVI_lex_tokenize(std::string_view statement, std::vector<GVI_Token> &tokens);

// A token split into keyword and value: the keyword is the leading run of
// letters, digits and "_" when "=" follows it (blanks allowed around "="),
// else the whole token. has_value is set when "=" was present and the value
// is not empty.
struct GVI_KeywordValue {
    std::string keyword;
    std::string value;
    bool has_value = false;
};
GVI_KeywordValue GVI_lex_split_keyword(std::string_view token);

// The text without one pair of enclosing double or single quotes.
std::string GVI_lex_unquote(std::string_view text);

// Looks a word up in a table of entries with a `name` member: an exact name
// (ignoring case) wins, else the word must be a prefix of exactly one name,
// where entries that `same` says are synonyms count once. Returns the index,
// -1 when nothing matches, -2 when the prefix is ambiguous.
template <class Entry, class Same>
int GVI_lex_match_word(const Entry *table, size_t count, std::string_view word, Same same)
{
    if (word.empty()) return -1;
    for (size_t i = 0; i < count; i++)
        if (strlen(table[i].name) == word.size() && strncasecmp(table[i].name, word.data(), word.size()) == 0)
            return (int)i;
    int found = -1;
    for (size_t i = 0; i < count; i++) {
        if (strlen(table[i].name) < word.size() || strncasecmp(table[i].name, word.data(), word.size()) != 0)
            continue;
        if (found < 0) found = (int)i;
        else if (!same(table[found], table[i])) return -2;
    }
    return found;
}
template <class Entry>
int GVI_lex_match_word(const Entry *table, size_t count, std::string_view word)
{
    return GVI_lex_match_word(table, count, word, [](const Entry &, const Entry &) { return false; });
}
