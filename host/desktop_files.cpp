// Desktop entry, manual page and icons of a program, written by the build for installing.
#include "host/desktop_files.h"

#include <filesystem>

#include "host/errors.h"
#include "host/icon.h"
#include "host/options.h"
#include "host/output_file.h"
#include "host/png.h"

namespace host {

namespace {

namespace fs = std::filesystem;

// Missing parents are made too, and a folder that already exists is no error. The path comes back
// so that a caller can append the file name in the same expression.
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

// Text as roff shows it verbatim: backslashes doubled, no line taken for a request.
std::string roff_verbatim(std::string_view text) {
    std::string out;
    bool line_start = true;
    for (char c : text) {
        // A dot or apostrophe is a request only in a line's first column, so the zero-width \&
        // goes before it there: ".5" becomes "\&.5", while "1.5" keeps its dot bare.
        if (line_start && (c == '.' || c == '\'')) out += "\\&";
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
        line_start = c == '\n';
    }
    return out;
}

// Changes ASCII letters only, whatever the locale.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

}  // namespace

std::string desktop_entry(const ProgramInfo& info) {
    const std::string name(info.name);
    std::string e = "[Desktop Entry]\nType=Application\n";
    e.append("Name=").append(info.title.empty() ? info.name : info.title).append("\n");
    e.append("Comment=").append(info.summary).append("\n");
    // Both are bare names: Exec is looked up in PATH and Icon in the icon theme, where
    // write_desktop_files puts NAME.png.
    e.append("Exec=").append(name).append("\nIcon=").append(name).append("\n");
    e.append("Terminal=false\nCategories=Game;ArcadeGame;\n");
    return e;
}

std::string manual_page(const ProgramInfo& info) {
    const std::string help = help_text(info);
    // --help begins with "NAME: summary" and a blank line; the rest is shown as it stands.
    const auto body = help.find("\n\n");
    // .nf turns off line filling, so the help's own line breaks and columns survive until .fi.
    std::string page = ".TH " + upper(info.name) + " 6 \"\" \"" + std::string(info.name) +
                       "\" \"Games\"\n.SH NAME\n" + std::string(info.name) + " \\- " +
                       roff_verbatim(info.summary) + "\n.SH SYNOPSIS\n.B " +
                       std::string(info.name) + "\n[\\fIoptions\\fR]\n.SH DESCRIPTION\n.nf\n";
    // The + 2 skips both newlines. The help has to end with a newline, since .fi counts as a
    // request only at the start of a line.
    page += roff_verbatim(body == std::string::npos ? help : help.substr(body + 2));
    page += ".fi\n";
    return page;
}

void write_desktop_files(const std::string& dir, const ProgramInfo& info, const Program& program) {
    const fs::path root(dir);
    const std::string name(info.name);
    // Run before any folder is made, so a failing icon script leaves nothing behind; the one area
    // serves every size.
    const pc::Picture area = icon_area(info, program);
    for (int size : kIconSizes) {
        const auto side = std::to_string(size);
        const auto apps = folder(root / "icons/hicolor" / (side + "x" + side) / "apps");
        write_png((apps / (name + ".png")).string(), icon_picture(area, size));
    }
    write_text(folder(root / "applications") / (name + ".desktop"), desktop_entry(info));
    write_text(folder(root / "man/man6") / (name + ".6"), manual_page(info));
}

}  // namespace host
