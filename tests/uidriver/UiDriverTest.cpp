/*
 * Drives a separate test window program through the uidriver library and through the uidriver.exe
 * command line. The tests cover window lookup, minimise and restore, clicks, caption reads and
 * waits, message boxes, path conversion, process ownership and screenshots. SetUp launches a fresh
 * uidriver_testwin.exe from the directory of the running test binary for each TEST_F and holds it
 * in a Process. That program ends when its Process owner is destroyed, so every test begins with
 * the window minimised and the caption reading "Waiting". Checks that something must not happen
 * pass kBriefly so they fail fast, and the command-line tests judge uidriver.exe by its exit
 * status and standard output.
 */
#include "UiDriver.h"
#include "TestWindow.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace uidriver;
using namespace std::chrono_literals;

namespace {

// Short waits for what must not happen; the default time-out for what must.
constexpr Timeout kBriefly = 300ms;

std::wstring BuildDirectory() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring directory = path;
    return directory.substr(0, directory.find_last_of(L"\\/") + 1);
}

class UiDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Launched afresh for every test, so state inside the program, such as its click count,
        // starts at zero.
        app_ = Process::Launch(BuildDirectory() + L"uidriver_testwin.exe");
        ASSERT_TRUE(app_) << "cannot start uidriver_testwin.exe";
        // Doubles as a readiness check: the window exists only after the test program has
        // registered its class and created it.
        window_ = app_.WaitForWindow(testwin::kTitle);
        ASSERT_NE(window_, nullptr);
    }

    // Reads the static caption; nullopt when the control id names nothing, as the check with id
    // 999 shows.
    std::optional<std::wstring> Caption() const { return ControlText(window_, testwin::kCaption); }

    // Owns the launched program; moving it into another Process hands that ownership over.
    Process app_;
    HWND window_ = nullptr;
};

TEST_F(UiDriverTest, FindsWindowsByExactTitleAndProcess) {
    EXPECT_EQ(FindTopWindow(testwin::kTitle), window_);
    EXPECT_EQ(FindTopWindow(testwin::kTitle, app_.Id()), window_);
    // A title that is only a prefix of the real one must not match, so lookup is by exact title.
    EXPECT_EQ(FindTopWindow(L"UiDriver Tes", 0, kBriefly), nullptr);
    // The right title under a process id other than the test program's must not match either.
    EXPECT_EQ(FindTopWindow(testwin::kTitle, app_.Id() + 4, kBriefly), nullptr);

    const auto own = TopLevelWindows(app_.Id());
    // Only one top-level window is expected from the test program while no message box is open.
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].handle, window_);
    EXPECT_EQ(own[0].title, testwin::kTitle);
}

TEST_F(UiDriverTest, RestoresMinimisesAndMeasures) {
    // The test program shows itself minimised, so this holds before anything else is done.
    EXPECT_TRUE(IsMinimised(window_));
    ASSERT_TRUE(Restore(window_));
    EXPECT_FALSE(IsMinimised(window_));

    const auto client = ClientRect(window_);
    const auto frame = WindowRect(window_);
    ASSERT_TRUE(client && frame);
    EXPECT_EQ(client->right - client->left, testwin::kClientWidth);
    EXPECT_EQ(client->bottom - client->top, testwin::kClientHeight);
    // The frame adds borders and a title bar around the client area, so it is at least as wide and
    // strictly taller.
    EXPECT_GE(frame->right - frame->left, testwin::kClientWidth);
    EXPECT_GT(frame->bottom - frame->top, testwin::kClientHeight);

    // Posted rather than sent, so the minimise happens later and has to be waited for.
    ASSERT_TRUE(PostSysCommand(window_, SC_MINIMIZE));
    EXPECT_TRUE(WaitUntil([&] { return IsMinimised(window_); }, kDefaultTimeout));
}

TEST_F(UiDriverTest, ClicksAndReadsCaptions) {
    EXPECT_EQ(Caption(), L"Waiting");
    EXPECT_EQ(ControlText(window_, testwin::kCountButton), L"Count");
    // 999 names no control, so both reading and clicking it fail.
    EXPECT_EQ(ControlText(window_, 999), std::nullopt);
    EXPECT_FALSE(Click(window_, 999));

    // The handler has run by the time ClickAndWait returns: no wait needed.
    ASSERT_TRUE(ClickAndWait(window_, testwin::kCountButton));
    EXPECT_EQ(Caption(), L"Clicked 1");

    // A plain Click is posted and returns before the handler runs, hence the wait for the second
    // count.
    ASSERT_TRUE(Click(window_, testwin::kCountButton));
    EXPECT_TRUE(WaitForControlText(window_, testwin::kCaption, L"Clicked 2"));

    ASSERT_TRUE(Click(window_, testwin::kLaterButton));
    // The Later button only starts a timer, so the caption goes from "Clicked 2" to "Late" after a
    // delay; the call returns the new text.
    EXPECT_EQ(WaitForControlTextChange(window_, testwin::kCaption, L"Clicked 2"), L"Late");

    // Checks that a failing wait lasts the whole time-out instead of giving up early.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(WaitForControlText(window_, testwin::kCaption, L"Never", kBriefly));
    EXPECT_GE(std::chrono::steady_clock::now() - start, kBriefly);
    EXPECT_EQ(WaitForControlTextChange(window_, testwin::kCaption, L"Late", kBriefly),
              std::nullopt);
}

TEST_F(UiDriverTest, ReadsAndAnswersMessageBoxes) {
    // No box exists yet; the brief time-out keeps this negative check short.
    EXPECT_EQ(FindMessageBox(app_.Id(), kBriefly), nullptr);

    // A posted click returns although the handler now sits in the box's modal loop.
    ASSERT_TRUE(Click(window_, testwin::kBoxButton));
    const HWND box = FindMessageBox(app_.Id());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(MessageBoxText(box), testwin::kBoxText);
    // The box belongs to the test program's process, so a different process id finds nothing.
    EXPECT_EQ(FindMessageBox(app_.Id() + 4, kBriefly), nullptr);
    ASSERT_TRUE(PressOk(box));
    // The test relies on PressOk returning only once the box window has been destroyed.
    EXPECT_FALSE(IsWindow(box));
    EXPECT_TRUE(WaitForControlText(window_, testwin::kCaption, L"Box answered OK"));

    // The counter reads 1 because only the box button was clicked before in this test.
    ASSERT_TRUE(ClickAndWait(window_, testwin::kCountButton));
    ASSERT_EQ(Caption(), L"Clicked 1");
    ASSERT_TRUE(Click(window_, testwin::kBoxButton));
    // DismissMessageBox finds the box, reads it and presses OK in one call, returning the text it
    // showed.
    EXPECT_EQ(DismissMessageBox(app_.Id()), testwin::kBoxText);
    EXPECT_TRUE(WaitForControlText(window_, testwin::kCaption, L"Box answered OK"));
    // With the box answered there is nothing left to dismiss.
    EXPECT_EQ(DismissMessageBox(app_.Id(), kBriefly), std::nullopt);
}

// Unix paths map onto drive Z: with backslashes and spaces kept; Windows paths pass through
// unchanged.
TEST(UiDriverPaths, UnixPathsBecomeDriveZ) {
    EXPECT_EQ(WindowsPathOf(L"/tmp/a b/c.exe"), L"Z:\\tmp\\a b\\c.exe");
    EXPECT_EQ(WindowsPathOf(L"C:\\windows\\system32\\cmd.exe"), L"C:\\windows\\system32\\cmd.exe");
}

TEST_F(UiDriverTest, LaunchesByUnixPath) {
    std::wstring directory = BuildDirectory();
    ASSERT_EQ(directory.rfind(L"Z:", 0), 0u) << "the build tree is reached through drive Z:";
    directory.erase(0, 2);
    for (auto& c : directory)
        if (c == L'\\')
            c = L'/';
    // A second instance next to the one from SetUp; its window must be a different handle.
    const Process second = Process::Launch(directory + L"uidriver_testwin.exe");
    ASSERT_TRUE(second);
    const HWND window = second.WaitForWindow(testwin::kTitle);
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window, window_);
    ASSERT_TRUE(Close(window));
    // Closing leads the test program through WM_DESTROY, whose quit code kExitCode becomes the
    // process exit code.
    EXPECT_EQ(second.WaitForExit(), static_cast<DWORD>(testwin::kExitCode));
}

TEST_F(UiDriverTest, CloseEndsTheProgram) {
    ASSERT_TRUE(Close(window_));
    EXPECT_EQ(app_.WaitForExit(), static_cast<DWORD>(testwin::kExitCode));
    EXPECT_FALSE(app_.Running());
}

TEST_F(UiDriverTest, DestroyingTheProcessOwnerKillsTheProgram) {
    // A separate SYNCHRONIZE handle lets the test watch the process after the Process object has
    // given it up.
    const HANDLE watch = OpenProcess(SYNCHRONIZE, FALSE, app_.Id());
    ASSERT_NE(watch, nullptr);
    // A zero wait that times out means the program is still running.
    EXPECT_EQ(WaitForSingleObject(watch, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    {
        // Moving leaves app_ empty, so the only owner is the local one and its end of scope must
        // kill the program.
        Process owner = std::move(app_);
        EXPECT_FALSE(app_);
        EXPECT_TRUE(owner.Running());
    }
    // Signalled within five seconds of the owner's destruction shows the program was ended.
    EXPECT_EQ(WaitForSingleObject(watch, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(watch);
}

// Runs uidriver.exe from the build directory and returns what WaitForExit reports within 30
// seconds; nullopt if it could not be launched.
std::optional<DWORD> RunCommandLine(const std::wstring& arguments) {
    const Process driver = Process::Launch(BuildDirectory() + L"uidriver.exe", arguments);
    return driver ? driver.WaitForExit(30s) : std::nullopt;
}

// Reads a whole file as raw bytes, narrowing the wide path character by character; a file that
// cannot be opened yields an empty string.
std::string FileContents(const std::wstring& path) {
    std::ifstream file(std::string(path.begin(), path.end()), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), {});
}

TEST_F(UiDriverTest, CommandLineExitStatusTellsTheOutcome) {
    // Padded with a space on each side so it splices in as one quoted word between the command and
    // any following argument.
    const std::wstring title = L" \"UiDriver Test\" ";
    // The steps run in order against one window and depend on each other: restore makes the second
    // minimised check exit 1, click-wait makes the caption "Clicked 1", clicking 103 opens the box
    // that box and dismiss need, and the final close ends the program.
    const struct {
        std::wstring arguments;
        DWORD status;
    } steps[] = {
        {L"--pid " + std::to_wstring(app_.Id()) + L" find" + title, 0},
        {L"--pid " + std::to_wstring(app_.Id() + 4) + L" --timeout 300 find" + title, 1},
        {L"minimised" + title, 0},
        {L"restore" + title, 0},
        {L"minimised" + title, 1},
        {L"click-wait" + title + L"101", 0},
        {L"wait-text" + title + L"110 \"Clicked 1\"", 0},
        {L"--timeout 300 wait-text" + title + L"110 \"Clicked 2\"", 1},
        {L"click" + title + L"102", 0},
        {L"wait-change" + title + L"110 \"Clicked 1\"", 0},
        {L"click" + title + L"103", 0},
        {L"box", 0},
        {L"dismiss \"Hello from the box\"", 0},
        {L"click" + title + L"103", 0},
        {L"dismiss \"Some other text\"", 1},
        {L"--timeout 300 box", 1},
        {L"text" + title + L"999", 1},
        {L"frobnicate", 2},
        {L"click" + title + L"notanumber", 2},
        {L"close" + title, 0},
    };
    // Each failure message shows the step's arguments, narrowed for output.
    for (const auto& step : steps)
        EXPECT_EQ(RunCommandLine(step.arguments), step.status)
            << std::string(step.arguments.begin(), step.arguments.end());
    // The last step closed the window, so the fixture's program has exited with the test window's
    // code.
    EXPECT_EQ(app_.WaitForExit(), static_cast<DWORD>(testwin::kExitCode));
}

TEST_F(UiDriverTest, CommandLinePrintsPlainLines) {
    wchar_t directory[MAX_PATH] = {};
    // The temporary directory path ends in a separator, so the file name is appended directly.
    GetTempPathW(MAX_PATH, directory);
    const std::wstring output = std::wstring(directory) + L"uidriver-text.txt";
    // Makes the caption read "Clicked 1" before the driver is asked to print it.
    ASSERT_TRUE(ClickAndWait(window_, testwin::kCountButton));
    // cmd.exe redirects the driver's output into a file, as a shell script's pipe would take it.
    const Process shell =
        Process::Launch(L"C:\\windows\\system32\\cmd.exe",
                        L"/c \"\"" + BuildDirectory() +
                            L"uidriver.exe\" text \"UiDriver Test\" 110 > \"" + output + L"\"\"");
    // With /c, cmd.exe strips the outermost pair of quotes, leaving the quoted program path and
    // the quoted redirect target intact.
    ASSERT_TRUE(shell);
    EXPECT_EQ(shell.WaitForExit(30s), 0u);
    // The driver writes UTF-8 with a bare line feed, so the file holds exactly the caption and one
    // newline.
    EXPECT_EQ(FileContents(output), "Clicked 1\n");
    DeleteFileW(output.c_str());
}

// The colour at (x, y) of a bottom-up BMP of 24 or 32 bits per pixel, as ImageMagick writes one.
std::optional<COLORREF> PixelOf(const std::string& bmp, LONG x, LONG y) {
    BITMAPFILEHEADER header;
    BITMAPINFOHEADER info;
    // Too short to hold both headers means no pixel can be read.
    if (bmp.size() < sizeof header + sizeof info)
        return std::nullopt;
    memcpy(&header, bmp.data(), sizeof header);
    memcpy(&info, bmp.data() + sizeof header, sizeof info);
    const size_t bytesPerPixel = info.biBitCount / 8;
    // Only 3 or 4 bytes per pixel are handled; any other depth, a top-down bitmap (height not
    // positive) or a point beyond the width or height gives nullopt.
    if (header.bfType != 0x4D42 || (bytesPerPixel != 3 && bytesPerPixel != 4) ||
        info.biHeight <= 0 || x >= info.biWidth || y >= info.biHeight)
        return std::nullopt;
    // Rows are padded to a multiple of four bytes: width 5 at 3 bytes per pixel is 15 bytes,
    // stored as 16.
    const size_t stride = (static_cast<size_t>(info.biWidth) * bytesPerPixel + 3) & ~size_t{3};
    // Rows run bottom-up, so row y sits biHeight - 1 - y rows past the start of the pixel data;
    // with height 200, y 0 is row 199.
    const size_t at = header.bfOffBits + stride * static_cast<size_t>(info.biHeight - 1 - y) +
                      static_cast<size_t>(x) * bytesPerPixel;
    if (at + 3 > bmp.size())
        return std::nullopt;
    const auto byte = [&](size_t i) { return static_cast<BYTE>(bmp[at + i]); };
    // Pixels are stored blue, green, red, so the bytes are reversed into a COLORREF.
    return RGB(byte(2), byte(1), byte(0));
}

TEST_F(UiDriverTest, ScreenshotShowsTheWindows) {
    wchar_t shots[MAX_PATH] = {};
    // Screenshots are written to the directory this environment variable names; without it the
    // test cannot run.
    ASSERT_NE(GetEnvironmentVariableW(L"VELKOR_SHOTS", shots, MAX_PATH), 0u)
        << "VELKOR_SHOTS is set in the sandbox";
    ASSERT_TRUE(Restore(window_));
    // The client area's centre, turned into screen coordinates to index the full-screen capture.
    POINT centre{testwin::kClientWidth / 2, testwin::kClientHeight / 2};
    ASSERT_TRUE(ClientToScreen(window_, &centre));

    // The window paints after it is restored; capture until its background shows.
    const std::wstring bmpName =
        L"uidriver-test-" + std::to_wstring(GetCurrentProcessId()) + L".bmp";
    std::optional<std::wstring> path;
    std::optional<COLORREF> colour;
    EXPECT_TRUE(WaitUntil(
        [&] {
            // Each attempt overwrites the same BMP; the returned path uses forward slashes, so it
            // is converted before the file is read.
            path = TakeScreenshot(bmpName);
            colour = path ? PixelOf(FileContents(WindowsPathOf(*path)), centre.x, centre.y)
                          : std::nullopt;
            return colour == testwin::kBackground;
        },
        kDefaultTimeout))
        << "colour " << std::hex << colour.value_or(0);
    ASSERT_TRUE(path);
    // The returned path is the screenshot directory joined with the requested name, extension
    // kept.
    EXPECT_EQ(*path, std::wstring(shots) + L"/" + bmpName);
    DeleteFileW(WindowsPathOf(*path).c_str()); // the PNG below is the one worth keeping

    // A name without an extension gets .png, checked through the file's leading PNG signature.
    const auto png = TakeScreenshot(L"uidriver-test");
    ASSERT_TRUE(png);
    EXPECT_EQ(FileContents(WindowsPathOf(*png)).substr(0, 4), "\x89PNG");

    // Unsetting the variable makes TakeScreenshot fail; it is put back so later tests still find
    // it.
    SetEnvironmentVariableW(L"VELKOR_SHOTS", nullptr);
    EXPECT_EQ(TakeScreenshot(L"uidriver-test"), std::nullopt);
    SetEnvironmentVariableW(L"VELKOR_SHOTS", shots);
}

} // namespace
