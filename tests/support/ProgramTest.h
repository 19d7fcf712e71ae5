#pragma once
// A GoogleTest fixture for one program against the simulated board it talks to: each test starts
// the program afresh against a board reset to its defaults, and ends it afterwards.

#include "Panels.h"
#include "ProgramSession.h"
#include "SimBoards.h"
#include "SimControl.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

class ProgramTest : public ::testing::Test {
protected:
    // `program` is the Unix path of the executable whose window `panel` describes.
    ProgramTest(std::string program, const Panel& panel)
        : programPath_(std::move(program)), panel_(panel) {}

    void SetUp() override;
    void TearDown() override;

    // (Re)starts the program, as SetUp does.
    void Launch();

    HWND Window() const { return program_->Window(); }
    std::wstring Text(int id) const { return program_->Text(id); }
    std::vector<std::wstring> Captions() const { return program_->Captions(); }
    bool WaitForCaptions(const std::vector<std::wstring>& expected) const {
        return program_->WaitForCaptions(expected);
    }

    // Clicks, expects a "Message" box with `text`, presses its OK.
    void ClickExpectingBox(int id, const std::wstring& text);
    // The click is handled to its end within the panel's click limit and shows no box (a box
    // would hold the handler up).
    void ClickExpectingSilence(int id);
    // Connect shows "Connet sucessful.", then its connected caption, and the board sees the
    // connection open.
    void Connect();
    // The programs' boxes: no owner, system-modal (topmost), OK only.
    static void ExpectSystemModalOkBox(HWND box);

    bool WaitForOpenConnections(int count) {
        return e2e::WaitForOpenConnections(sim_, panel_.board, count);
    }
    std::vector<std::string> ReceivedFrames() { return e2e::ReceivedFrames(sim_, panel_.board); }
    int TimesLogged(const std::string& prefix) {
        return e2e::TimesLogged(sim_, panel_.board, prefix);
    }
    bool Logged(const std::string& prefix) { return TimesLogged(prefix) > 0; }

    SimControl sim_;
    std::optional<ProgramSession> program_;

private:
    std::string programPath_;
    Panel panel_;
};

} // namespace e2e
