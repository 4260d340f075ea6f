// The README's options and the games' keys and touch buttons, and the architecture notes' script
// commands and key names, say what --help and the games' descriptions say.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/base/key_names.h"
#include "host/session/options.h"
#include "host/script/script.h"
#include "tests/support/games.h"

namespace {

// A file that cannot be opened fails the test here and yields no lines.
std::vector<std::string> lines_of(const std::string& file) {
    std::ifstream in(std::string(ARCADE_SOURCE_DIR) + "/" + file);
    EXPECT_TRUE(in) << file;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The lines of the section under `heading`, up to the next heading of its level.
std::vector<std::string> section(const std::vector<std::string>& lines,
                                 const std::string& heading) {
    // A "### " heading does not start with "## ", so subsections stay in the section. The heading
    // line itself is left out.
    std::vector<std::string> out;
    bool in = false;
    for (const auto& l : lines) {
        if (l.starts_with("## "))
            in = l == heading;
        else if (in)
            out.push_back(l);
    }
    EXPECT_FALSE(out.empty()) << "no section " << heading;
    return out;
}

// One string for a whole list lets a single comparison check the text, the number and the order of
// the lines.
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// The code spans of a table row's first cell, with the cell's \| read as |.
std::vector<std::string> first_cell_codes(const std::string& row) {
    // For the row "| `a \| b` `c` | text |" this gives "a | b" and "c". The scan starts at 1 to
    // skip the row's opening bar, and the first plain bar outside a code span ends the cell.
    std::vector<std::string> codes;
    std::string code;
    bool in_code = false;
    for (std::size_t i = 1; i < row.size(); ++i) {
        const char c = row[i];
        if (c == '`') {
            if (in_code) codes.push_back(code);
            // Cleared at the opening backtick as well as the closing one, which also drops a bar
            // picked up from an escape between spans.
            code.clear();
            in_code = !in_code;
        } else if (c == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
            code += '|';
            ++i;
        } else if (c == '|' && !in_code) {
            break;
        } else if (in_code) {
            code += c;
        }
    }
    return codes;
}

TEST(Docs, TheReadmeListsTheOptionsAsHelpDoes) {
    std::string expected;
    for (const auto& o : host::kOptions)
        expected += "| `" + host::option_usage(o) + "` | " + host::option_meaning(o) + " |\n";
    std::vector<std::string> rows;
    // Only rows that open with a code span count, which passes over the table's header and its
    // dashes.
    for (const auto& l : section(lines_of("README.md"), "## Options every game accepts"))
        if (l.starts_with("| `")) rows.push_back(l);
    EXPECT_EQ(joined(rows), expected);
}

// The rows of the table whose header row is `header`.
std::vector<std::string> table(const std::vector<std::string>& lines, const std::string& header) {
    // Collects from the line after the header to the first line that is no row. The dashes need
    // their own test, since "|---" lacks the space of a row and would otherwise end the table at
    // once.
    std::vector<std::string> rows;
    bool in = false;
    for (const auto& l : lines) {
        if (l == header)
            in = true;
        else if (in && l.starts_with("|---"))
            continue;
        else if (in && l.starts_with("| "))
            rows.push_back(l);
        else if (in)
            break;
    }
    EXPECT_FALSE(rows.empty()) << "no table " << header;
    return rows;
}

// A button labelled "Go" that presses "Space" becomes "Go (Space)", while "yes" with "type:yes"
// stays "yes". The prefix is dropped only for the comparison; in the brackets the press is written
// whole.
std::string touch_text(const host::Description& d) {
    std::string text;
    for (const auto& b : d.touch) {
        const std::string_view typed = b.press.starts_with("type:") ? b.press.substr(5) : b.press;
        // A label that shows what it presses says enough: "U", "U \u2196", "yes".
        bool shown = false;
        // Goes through the label word by word. Without a further space, end is the label's size,
        // so at moves one past it and the loop stops before substr() could be given a position out
        // of range.
        for (std::size_t at = 0; at <= b.label.size();) {
            const auto end = std::min(b.label.find(' ', at), b.label.size());
            shown = shown || b.label.substr(at, end - at) == typed;
            at = end + 1;
        }
        if (!text.empty()) text += ", ";
        text += std::string(b.label) + (shown ? "" : " (" + std::string(b.press) + ")");
    }
    return text;
}

TEST(Docs, TheReadmeListsEveryGamesKeysAndTouchButtonsAsItsDescriptionDoes) {
    const auto readme = lines_of("README.md");
    std::string keys, touch;
    // The order of games() is also the order the README's rows must have.
    for (const host::Description* d : games()) {
        std::string line;
        for (const auto& k : host::key_lines(*d)) line += (line.empty() ? "" : "; ") + k;
        keys += "| " + std::string(d->name) + " | " + line + " |\n";
        touch += "| " + std::string(d->name) + " | " + touch_text(*d) + " |\n";
    }
    EXPECT_EQ(joined(table(readme, "| game | keys |")), keys);
    EXPECT_EQ(joined(table(readme, "| game | touch buttons |")), touch);
}

TEST(Docs, TheArchitectureNotesListTheScriptCommandsAndKeyNames) {
    const auto scripts = section(lines_of("docs/architecture.md"), "## Scripts");
    std::string expected, listed;
    // One usage a line on both sides, so a table row may hold several commands in its first cell
    // as long as they follow the order of kCommands.
    for (const auto& c : host::kCommands) expected += host::command_usage(c) + "\n";
    for (const auto& l : scripts)
        if (l.starts_with("| `"))
            for (const auto& code : first_cell_codes(l)) listed += code + "\n";
    EXPECT_EQ(listed, expected);

    // The paragraph that starts "Key names", its lines joined.
    std::string keys;
    // Lines before the paragraph are ignored while keys is empty; once it has begun, the first
    // blank line ends it.
    for (const auto& l : scripts) {
        if (l.starts_with("Key names"))
            keys = l;
        else if (!keys.empty() && !l.empty())
            keys += " " + l;
        else if (!keys.empty())
            break;
    }
    EXPECT_EQ(keys, "Key names (any case): " + host::key_names_text() + ".");
}

}  // namespace
