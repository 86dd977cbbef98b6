// postpeak-show: a bulletin as the BBS's callers see it, on the sysop's terminal or as a web
// page, or with its display codes made visible.
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "host/os/terminal_drawing.h"
#include "host/screen/screen_glyphs.h"
#include "preview/caller_screen.h"
#include "preview/code_view.h"
#include "preview/page_view.h"
#include "preview/terminal_view.h"
#include "run/identity.h"

namespace {

constexpr const char* kUsage =
    "usage: postpeak-show [--codes | --html] BULLETIN\n"
    "       postpeak-show --help | --version\n";

constexpr const char* kHelp =
    "\n"
    "Shows a bulletin that postpeak wrote as the BBS's callers see it: on this\n"
    "terminal, 80 columns on black in a default palette; with --html as one\n"
    "standalone web page on standard output; with --codes as its bytes, the\n"
    "display codes made visible (^C colour, ^T column, ^S name code).\n";

// The bulletin's file name as the page's title: printable ASCII, anything else as "?", since a
// host file name may be in any character set.
std::string TitleOf(std::string_view path) {
    size_t slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::string title;
    for (char c : name) title += c >= 32 && c < 127 ? c : '?';
    return title;
}

}  // namespace

int main(int argc, char** argv) {
    std::string_view option = argc == 3 ? argv[1] : "";
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << kUsage << kHelp;
        return std::cout.flush() ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "postpeak-show " << identity::ProgramVersion << "\n";
        return std::cout.flush() ? 0 : 1;
    }
    bool known = option.empty() || option == "--codes" || option == "--html";
    if ((argc != 2 && argc != 3) || !known || (argc == 2 && argv[1][0] == '-')) {
        std::cerr << kUsage;
        return 2;
    }
    const char* path = argv[argc - 1];
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "postpeak-show: cannot read " << path << "\n";
        return 1;
    }
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        std::cerr << "postpeak-show: cannot read " << path << "\n";
        return 1;
    }
    // The terminal's character set, as the live screen takes it; the page is always UTF-8.
    host::ChooseScreenGlyphs();
    std::string shown;
    if (option == "--codes") {
        shown = code_view::CodeView(bytes);
    } else if (option == "--html") {
        shown = page_view::PageView(caller_screen::ScreenOf(bytes), TitleOf(path));
    } else {
        shown = terminal_view::TerminalView(caller_screen::ScreenOf(bytes));
    }
    // As the screen is written: a Windows console gets UTF-16, anything else the bytes.
    if (host::WriteStandardOutput(shown) != 0) {
        std::cerr << "postpeak-show: cannot write the output\n";
        return 1;
    }
    return 0;
}
