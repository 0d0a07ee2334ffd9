/*
 * Checks how the help file's path is built and which calls reach the help engine. The fixture
 * replaces the engine with recordHelp, which stores each call in the shared list, and the tests
 * then look at that list after SetUpHelp and CloseHelp.
 */
#include "core/Help.h"

#include <winapi/winapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace core;

namespace {

struct HelpCall {
    std::string file;
    UINT command;
    std::vector<uint8_t> data;
};
std::vector<HelpCall> calls;

// Copies the four bytes behind data during the call, so the record does not depend on the caller's
// memory later. A null pointer is recorded as an empty vector.
void recordHelp(const char* file, UINT command, ULONG_PTR data) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    calls.push_back(
        {file ? file : "", command, bytes ? std::vector<uint8_t>(bytes, bytes + 4) : std::vector<uint8_t>{}});
}

class Help : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        winapi_SetHelpEngine(recordHelp);
    }
    void TearDown() override { winapi_SetHelpEngine(nullptr); }
};

TEST_F(Help, FileInFolder) {
    struct Case {
        const char* folder;
        const char* file;
    };
    const Case cases[] = {
        {"/opt/eval", "/opt/eval/QVM3650.HLP"},    {"/opt/eval/", "/opt/eval/QVM3650.HLP"}, {"/", "/QVM3650.HLP"},
        {"/opt/eval/ ", "/opt/eval/ QVM3650.HLP"},  // the blank stays in the path
        {" /opt/eval", " /opt/eval/QVM3650.HLP"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HelpFileForFolder(QString::fromLatin1(c.folder)), QString::fromLatin1(c.file)) << c.folder;
}

TEST_F(Help, SetUpMakesProgramFolderFileTheHelpFile) {
    int window = 0;
    SetUpHelp(&window);
    EXPECT_EQ(HelpOwnerWindow, &window);
    EXPECT_EQ(std::string(winapi_HelpFile()), std::string(winapi_ProgramFolder()) + "/QVM3650.HLP");
    EXPECT_TRUE(calls.empty());  // only the setting; nothing is opened
}

TEST_F(Help, CloseSendsQuitOnceWithZeroData) {
    int window = 0;
    SetUpHelp(&window);
    CloseHelp();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].command, HELP_QUIT);
    EXPECT_EQ(calls[0].file, std::string(winapi_HelpFile()));
    // Four zero bytes also show that a real pointer was passed, since null would have left the
    // vector empty.
    EXPECT_EQ(calls[0].data, (std::vector<uint8_t>{0, 0, 0, 0}));
}

}  // namespace
