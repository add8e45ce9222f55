// TALYFRM2.dll with a support library from before TalySetDisclosure (the
// scripted double built without ordinal 31): the module still loads, and a
// registration sends and prints as it always did.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "dialog_driver.h"
#include "fake_dovirir.h"
#include "owner_window.h"
#include "registration_journey.h"
#include "resources/resource.h"
#include "supportlib/dovirir.h"
#include "tallyform.h"

namespace {

class OlderLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        FakeDovirirReset();
        static char base[MAX_PATH];
        if (base[0] == '\0') {
            GetTempPathA(MAX_PATH, base);
        }
        static int serial = 0;
        snprintf(tempDir, sizeof tempDir, "%stf-older-%lu-%d\\", base, GetCurrentProcessId(), ++serial);
        CreateDirectoryA(tempDir, NULL);
        SetEnvironmentVariableA("TMP", tempDir);
        SetEnvironmentVariableA("TEMP", tempDir);
    }
    void TearDown() override { RemoveDirectoryA(tempDir); }

    OwnerWindow host;
    char tempDir[MAX_PATH] = {};
};

TEST_F(OlderLibrary, HasNoOrdinal31) {
    HMODULE library = GetModuleHandleA("DOVIRIR.dll");
    ASSERT_NE(library, (HMODULE)NULL);
    EXPECT_EQ(GetProcAddress(library, MAKEINTRESOURCEA(DOVIRIR_ORD_SET_DISCLOSURE)), nullptr);
    EXPECT_NE(GetProcAddress(library, MAKEINTRESOURCEA(DOVIRIR_ORD_SEND_FILE)), nullptr);
}

// Sent after a No, then printed: the send and the card as with any library.
TEST_F(OlderLibrary, ARegistrationSendsAndPrintsAsBefore) {
    Journey j;
    UpToMethod(
        &j,
        [](HWND d) {
            Click(d, IDC_DISCLOSE_NO);
            Click(d, IDOK);
        },
        ID_SEND);
    Outside(&j, "");
    Press(&j, "success", ID_PRINT);
    RegCounters counters = {0, 0, 0};
    LONG registered = 0;
    DialogRun run = RunJourney(
        &j, [&] { return static_cast<INT_PTR>(Tallyform_Register(host, 0, 1, 0, &counters, &registered)); });
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(counters.timesRegistered, 1);
    EXPECT_EQ(registered, 1);
    EXPECT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_SET_DISCLOSURE), 0);
    ASSERT_EQ(FakeDovirirCountOf(DOVIRIR_ORD_SEND_FILE), 1);
    const FakeDovirirCall* send = FakeDovirirLastOf(DOVIRIR_ORD_SEND_FILE);
    const std::string record(send->file, send->fileBytes);
    EXPECT_EQ(record.rfind("TFBRW\tAnne\tMarie\t12 Main St.\tFairhaven\tOR\t97555\t", 0), 0u) << record;
    EXPECT_EQ(send->args[9], DOVIRIR_SEND_PROTOCOL_VERSION);
    const FakeDovirirCall* print = FakeDovirirLastOf(DOVIRIR_ORD_PRINT_FILE);
    ASSERT_NE(print, nullptr);
    EXPECT_NE(std::string(print->file, print->fileBytes).find("Disclose To Third Parties: No\n\r"),
              std::string::npos);
}

}  // namespace
