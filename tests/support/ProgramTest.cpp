/*
 * Implements the fixture's steps. SetUp waits until the earlier program's connection has closed,
 * resets the simulator and starts a fresh session, and TearDown kills it. The click helpers pair a
 * posted or waited click with a check for a box.
 */
#include "ProgramTest.h"

namespace e2e {

void ProgramTest::SetUp() {
    // The previous test's program is gone; so must be its connection, before the reset.
    ASSERT_TRUE(WaitForOpenConnections(0)) << "a connection of an earlier program is still open";
    sim_.Reset();
    Launch();
}

void ProgramTest::TearDown() {
    if (program_)
        program_->Kill();
}

void ProgramTest::Launch() {
    // Destroying the old session kills its process before the new one starts.
    program_.reset();
    program_.emplace(programPath_, panel_);
    ASSERT_TRUE(program_->Started()) << "cannot start " << programPath_;
}

void ProgramTest::ClickExpectingBox(int id, const std::wstring& text) {
    ASSERT_TRUE(program_->Click(id)) << "cannot click " << id;
    // The box is found and checked while still open, before OK is pressed.
    const HWND box = program_->FindBox();
    ASSERT_NE(box, nullptr) << "no box after clicking " << id;
    EXPECT_EQ(uidriver::MessageBoxText(box), text) << "the box after clicking " << id;
    ASSERT_TRUE(uidriver::PressOk(box)) << "the box after clicking " << id << " stayed";
}

void ProgramTest::ClickExpectingSilence(int id) {
    EXPECT_TRUE(program_->ClickAndWait(id, panel_.clickLimit))
        << "click on " << id << " did not return";
    EXPECT_EQ(program_->BoxWithin(kBriefly), std::nullopt) << "click on " << id << " showed a box";
}

void ProgramTest::Connect() {
    ASSERT_NO_FATAL_FAILURE(ClickExpectingBox(panel_.connect, L"Connet sucessful."));
    ASSERT_EQ(Text(panel_.connect), panel_.connected);
    ASSERT_TRUE(WaitForOpenConnections(1)) << "the board saw no connection open";
}

void ProgramTest::ExpectSystemModalOkBox(HWND box) {
    // The tests recognise a system-modal box by its having no owner and carrying the topmost
    // extended style.
    EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
    EXPECT_TRUE(GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_NE(GetDlgItem(box, IDOK), nullptr);
    EXPECT_EQ(GetDlgItem(box, IDCANCEL), nullptr);
}

} // namespace e2e
