// uidriver.exe: the UI driver for shell scripts. One subcommand per run; see Usage().
// Exit status: 0 done, 1 the window, box or text did not come within the time-out, 2 bad usage.

#include "UiDriver.h"

#include <cwchar>
#include <string>
#include <vector>

namespace {

using namespace uidriver;

constexpr int kDone = 0;
constexpr int kNotMet = 1;
constexpr int kUsage = 2;

// Converts in two passes, first to learn the UTF-8 size and then into a buffer of exactly that
// size; an empty text writes zero bytes.
void Write(HANDLE stream, const std::wstring& text) {
    // UTF-8 and bare line feeds, whatever the console code page, so scripts compare plain text.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    DWORD written = 0;
    WriteFile(stream, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

void Print(const std::wstring& line) {
    // Every printed line ends in one line feed and no carriage return, which the redirected-output
    // test compares against.
    Write(GetStdHandle(STD_OUTPUT_HANDLE), line + L"\n");
}
void Complain(const std::wstring& line) {
    // Prefixed and sent to standard error, so standard output carries only results.
    Write(GetStdHandle(STD_ERROR_HANDLE), L"uidriver: " + line + L"\n");
}

int Usage() {
    Complain(
        L"usage: uidriver [--pid N] [--timeout MS] COMMAND [ARGS]\n"
        L"  windows                    list visible top-level windows: handle pid \"title\" class\n"
        L"  find TITLE                 wait for the window titled TITLE; print handle and pid\n"
        L"  minimised TITLE            exit 0 if the window is minimised, 1 if not\n"
        L"  restore TITLE              restore the window from minimised\n"
        L"  rect TITLE                 print window and client rectangles\n"
        L"  click TITLE ID             post a click to button ID\n"
        L"  click-wait TITLE ID        click and wait until the click has been handled\n"
        L"  text TITLE ID              print the text of control ID\n"
        L"  wait-text TITLE ID TEXT    wait until control ID shows TEXT\n"
        L"  wait-change TITLE ID TEXT  wait until control ID shows another text; print it\n"
        L"  box                        wait for a \"Message\" box; print its text\n"
        L"  dismiss [TEXT]             wait for a \"Message\" box, print its text, press OK;\n"
        L"                             exit 1 if TEXT is given and the box said otherwise\n"
        L"  syscommand TITLE CMD       post WM_SYSCOMMAND CMD (decimal or 0x hex)\n"
        L"  close TITLE                close the window and wait until it is gone\n"
        L"  shot NAME                  capture the screen into $VELKOR_SHOTS/NAME (.png unless\n"
        L"                             NAME has an extension); print the file's path");
    // The usage text goes to standard error and the status is always 2.
    return kUsage;
}

std::wstring Hex(const void* value) {
    wchar_t text[32];
    // Formats a handle as lowercase hexadecimal with a 0x prefix, the form that find and windows
    // print.
    swprintf(text, 32, L"0x%lx", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(value)));
    return text;
}

std::wstring RectText(const RECT& r) {
    return std::to_wstring(r.left) + L" " + std::to_wstring(r.top) + L" " +
           std::to_wstring(r.right) + L" " + std::to_wstring(r.bottom);
}

// Base 0 lets wcstoul take decimal, 0x hex or leading-0 octal; the whole text must be consumed, so
// "12a" and "notanumber" fail, and empty text is rejected before parsing.
bool ParseNumber(const std::wstring& text, unsigned long& value) {
    if (text.empty())
        return false;
    wchar_t* end = nullptr;
    value = std::wcstoul(text.c_str(), &end, 0);
    return *end == L'\0';
}

// A processId of 0 places no restriction on the owning process, which is how commands run without
// --pid.
struct Options {
    DWORD processId = 0;
    Timeout timeout = kDefaultTimeout;
    std::vector<std::wstring> words; // the command and its arguments
};

// Options may appear anywhere, even after the command, and every other word is kept in order; a
// trailing --pid or --timeout with no value is kept as a word, and a non-numeric value fails the
// whole parse.
bool ParseOptions(int argc, wchar_t** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        unsigned long value = 0;
        if ((arg == L"--pid" || arg == L"--timeout") && i + 1 < argc) {
            if (!ParseNumber(argv[++i], value))
                return false;
            if (arg == L"--pid")
                options.processId = value;
            else
                options.timeout = Timeout(value);
        } else {
            options.words.push_back(arg);
        }
    }
    // A command line with no command word is a usage error.
    return !options.words.empty();
}

int NotFound(const std::wstring& what) {
    Complain(what);
    return kNotMet;
}

// Commands that need no window are handled first; the rest find the window by title before the id
// is checked, so a missing window gives 1 even when the id is malformed.
int Run(const Options& o) {
    const auto& w = o.words;
    const std::wstring& command = w[0];
    // args counts the words after the command; each branch checks it, so a wrong count falls
    // through to Usage.
    const size_t args = w.size() - 1;

    if (command == L"windows" && args == 0) {
        for (const auto& info : TopLevelWindows(o.processId))
            Print(Hex(info.handle) + L" " + std::to_wstring(info.processId) + L" \"" + info.title +
                  L"\" " + info.className);
        return kDone;
    }
    if (command == L"box" && args == 0) {
        const HWND box = FindMessageBox(o.processId, o.timeout);
        const auto text = box ? MessageBoxText(box) : std::nullopt;
        if (!text)
            return NotFound(L"no \"Message\" box");
        Print(*text);
        return kDone;
    }
    if (command == L"dismiss" && args <= 1) {
        const auto text = DismissMessageBox(o.processId, o.timeout);
        if (!text)
            return NotFound(L"no \"Message\" box to dismiss");
        Print(*text);
        // OK is pressed before the text is compared, so a mismatching box is still dismissed but
        // the status is 1.
        return args == 1 && *text != w[1] ? kNotMet : kDone;
    }
    if (command == L"shot" && args == 1) {
        const auto path = TakeScreenshot(w[1]);
        if (!path)
            return NotFound(L"no screenshot (is VELKOR_SHOTS set?)");
        Print(*path);
        return kDone;
    }

    // Every other command acts on the window titled w[1].
    if (args == 0)
        return Usage();
    // The same --pid and --timeout restrict and bound this lookup for every window command.
    const HWND window = FindTopWindow(w[1], o.processId, o.timeout);
    if (!window)
        return NotFound(L"no window titled \"" + w[1] + L"\"");
    unsigned long number = 0;
    // hasId is false with fewer than two arguments or a non-numeric w[2]; it is checked only after
    // the one-argument commands, so they never need an id.
    const bool hasId = args >= 2 && ParseNumber(w[2], number);
    // number is still 0 when parsing failed, but id is only used once hasId holds.
    const int id = static_cast<int>(number);

    if (command == L"find" && args == 1) {
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        Print(Hex(window) + L" " + std::to_wstring(processId));
        return kDone;
    }
    if (command == L"minimised" && args == 1)
        return IsMinimised(window) ? kDone : kNotMet;
    if (command == L"restore" && args == 1)
        return Restore(window, o.timeout) ? kDone : NotFound(L"the window stayed minimised");
    if (command == L"rect" && args == 1) {
        const auto frame = WindowRect(window);
        const auto client = ClientRect(window);
        if (!frame || !client)
            return NotFound(L"the window is gone");
        Print(L"window " + RectText(*frame));
        Print(L"client " + RectText(*client));
        return kDone;
    }
    if (command == L"close" && args == 1)
        return Close(window, o.timeout) ? kDone : NotFound(L"the window did not close");
    if (!hasId)
        return Usage();
    if (command == L"click" && args == 2)
        return Click(window, id) ? kDone : NotFound(L"no button " + w[2]);
    if (command == L"click-wait" && args == 2)
        return ClickAndWait(window, id, o.timeout) ? kDone : NotFound(L"the click was not handled");
    // The unsigned number is passed on unchanged, so decimal and 0x hex command codes both work.
    if (command == L"syscommand" && args == 2)
        return PostSysCommand(window, number) ? kDone : NotFound(L"the command was not posted");
    if (command == L"text" && args == 2) {
        const auto text = ControlText(window, id);
        if (!text)
            return NotFound(L"no control " + w[2]);
        Print(*text);
        return kDone;
    }
    if (command == L"wait-text" && args == 3)
        return WaitForControlText(window, id, w[3], o.timeout)
                   ? kDone
                   : NotFound(L"control " + w[2] + L" did not show \"" + w[3] + L"\"");
    if (command == L"wait-change" && args == 3) {
        const auto text = WaitForControlTextChange(window, id, w[3], o.timeout);
        if (!text)
            return NotFound(L"control " + w[2] + L" still shows \"" + w[3] + L"\"");
        Print(*text);
        return kDone;
    }
    // A known command with the wrong argument count, or an unknown command, ends here.
    return Usage();
}

} // namespace

// wmain receives the wide command line, so titles and texts outside the ANSI code page arrive
// intact.
int wmain(int argc, wchar_t** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options))
        return Usage();
    return Run(options);
}
