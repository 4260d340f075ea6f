// Desktop entry, manual page and icons of a program, written by the build for installing.
#include "host/desktop/desktop_files.h"

#include <filesystem>

#include "host/base/errors.h"
#include "host/desktop/icon.h"
#include "host/base/key_names.h"
#include "host/session/options.h"
#include "host/outputs/output_file.h"
#include "host/outputs/png.h"
#include "host/script/script.h"

namespace host {

namespace {

namespace fs = std::filesystem;

// Makes missing parents too. A folder that already exists sets no error, so writing into the same
// tree again works; hence ec is tested, not the returned bool. The path is handed back so that
// calls can be nested in a longer path.
fs::path folder(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) fail_usage(path.string() + ": cannot make the folder (" + ec.message() + ")");
    return path;
}

void write_text(const fs::path& path, const std::string& text) {
    OutputFile out(path.string(), "file");
    out.write(std::string_view(text));
    out.close();
}

// Text as roff prints it: backslashes, minus signs and quotes escaped, no line taken for a request.
std::string roff(std::string_view text) {
    std::string out;
    bool line_start = true;
    for (char c : text) {
        // A dot or apostrophe at the start of a line would make roff read a request; the
        // zero-width \& before it prevents that, so "a\n.b" becomes "a\n\&.b".
        if (line_start && (c == '.' || c == '\'')) out += "\\&";
        // Each input character is looked at once, so the backslashes added here are not escaped
        // again. For the same reason text must pass through roff() only once.
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else if (c == '"')
            out += "\\(dq";
        else
            out += c;
        line_start = c == '\n';
    }
    return out;
}

// A list entry: the term in bold, its meaning indented below it.
std::string entry(std::string_view term, std::string_view meaning) {
    // .TP takes the next line as the term, so a term must stay on one line.
    return ".TP\n.B " + roff(term) + "\n" + roff(meaning) + "\n";
}

// Changes only ASCII a to z, whatever the locale; other bytes stay as they are.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

}  // namespace

std::string desktop_entry(const Description& info) {
    const std::string name(info.name);
    std::string e = "[Desktop Entry]\nType=Application\n";
    e.append("Name=").append(info.title).append("\n");
    e.append("Comment=").append(info.summary).append("\n");
    // Icon carries the bare name, which matches the name.png files that write_desktop_files puts
    // under icons/hicolor.
    e.append("Exec=").append(name).append("\nIcon=").append(name).append("\n");
    e.append("Terminal=false\nCategories=Game;ArcadeGame;\n");
    return e;
}

std::string manual_page(const Description& info) {
    const std::string name(info.name);
    std::string version = version_text(info);  // "trog 1.0.0\n"
    // The version goes inside a quoted argument of .TH, which must end on its own line, so the
    // newline is dropped.
    version.pop_back();
    std::string page = ".TH " + upper(name) + " 6 \"\" \"" + roff(version) + "\" \"Games\"\n";
    page += ".SH NAME\n" + roff(name) + " \\- " + roff(info.summary) + "\n";
    page += ".SH SYNOPSIS\n.B " + roff(name) + "\n[\\fIoptions\\fR]\n";
    page += ".SH DESCRIPTION\n" + roff(info.about) +
            "\n.PP\nWithout options the game starts in a window, as on the machine it was made "
            "for.\n";
    // .fi counts as a request only at the start of a line, so the help text has to end with a
    // newline.
    page += ".SH KEYS\n.nf\n" + roff(keys_help(info)) + ".fi\n";
    page += ".SH OPTIONS\n";
    for (const auto& option : kOptions) page += entry(option_usage(option), option_meaning(option));
    page +=
        ".SH SCRIPTS\nAn input script has one command a line; a line whose first word starts "
        "with # is a comment. Relative file names in shot and compare are relative to the "
        "current folder.\n";
    for (const auto& command : kCommands) page += entry(command_usage(command), command.help);
    page += ".PP\nKey names: " + roff(key_names_text()) + ".\n";
    page += ".SH EXIT STATUS\n" + roff(exit_status_help()) + "\n";
    return page;
}

void write_desktop_files(const std::string& dir, const Description& info, const Program& program) {
    const fs::path root(dir);
    const std::string name(info.name);
    // The area is taken once and serves every icon size.
    const pc::Picture area = icon_area(info, program);
    for (int size : kIconSizes) {
        const auto side = std::to_string(size);
        // A size of 48 would give icons/hicolor/48x48/apps.
        const auto apps = folder(root / "icons/hicolor" / (side + "x" + side) / "apps");
        write_png((apps / (name + ".png")).string(), icon_picture(area, size));
    }
    write_text(folder(root / "applications") / (name + ".desktop"), desktop_entry(info));
    // The folder man6 and the suffix .6 must agree with the section 6 in the page's .TH line.
    write_text(folder(root / "man/man6") / (name + ".6"), manual_page(info));
}

}  // namespace host
