// Whole registrations through the real screens of TALYFRM2.dll, sent by our
// DOVIRIR.dll over HTTPS to the scripted receiver of
// tests/https/https_fixture.py (which runs this program), pinned to the
// certificate the fixture made: the record arrives as the screens filled
// it, a refusal of the store is tried again from the problem screen, and
// Cancel in the status window ends a stalled answer.
#include <gtest/gtest.h>

#include <winsock2.h>

#include <stdio.h>

#include <string>

#include "dialog_driver.h"
#include "file_bytes.h"
#include "https_double.h"
#include "library_settings.h"
#include "linux_side.h"
#include "owner_window.h"
#include "registration_journey.h"
#include "resources/resource.h"
#include "sent_registration.h"
#include "wait_until.h"

namespace {

void UpToTransmission(Journey* j) {
    UpToMethod(j, ID_SEND);
    Outside(j, "");
}

class HttpsRegistration : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
    }
    static void TearDownTestSuite() { WSACleanup(); }

    void SetUp() override {
        if (!fixture.Present()) {
            GTEST_SKIP() << "runs under tests/https/https_fixture.py";
        }
        ASSERT_TRUE(fixture.Reset());
        folder = std::string(TALLYFORM_E2E_DIR) + "/https-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(WindowsPath(folder).c_str(), NULL);
        UseTempFolderIn(folder);
        settingsFile = SettingsFileBeside(NULL);
        const std::string url =
            "https://127.0.0.1:" + std::to_string(fixture.TlsPort()) + "/v1/registrations";
        ASSERT_TRUE(WriteWholeFile(
            settingsFile, HttpsSettings(url, 10, "Certificate Pin = sha256//" + fixture.Pin() + "\r\n")));
    }

    void TearDown() override {
        if (!fixture.Present()) {
            return;
        }
        DeleteFileA(settingsFile.c_str());
        RunShell("rm -rf " + Quoted(folder));
    }

    LONG Register(Journey* journey) { return RegisterPassingTheStatusWindow(host, journey); }

    HttpsDouble fixture;
    std::string folder;
    std::string settingsFile;
    OwnerWindow host;
};

DWORD sendPressedAt = 0;

TEST_F(HttpsRegistration, ARegistrationSentArrivesAsTheScreensFilledIt) {
    Journey j;
    UpToMethod(&j, ID_SEND);
    On(&j, "outside", [](HWND d) {
        sendPressedAt = GetTickCount();
        Click(d, ID_CONTINUE);
    });
    DWORD successAt = 0;
    On(&j, "success", [&successAt](HWND d) {
        successAt = GetTickCount();
        Click(d, ID_CONTINUE);
    });
    EXPECT_EQ(Register(&j), 1);
    EXPECT_EQ(j.screens.back(), "success");
    ASSERT_EQ(fixture.Bodies(), 1);
    ExpectTheFilledRecord(fixture.Body(0));
    EXPECT_NE(fixture.Head(0).find("\r\nTallyform-Product: "), std::string::npos);
    // A figure for the documentation, not a limit: from the press that
    // starts the transmission to the success screen.
    printf("HTTPS registration, Send to the success screen: %lu ms\n",
           static_cast<unsigned long>(successAt - sendPressedAt));
}

TEST_F(HttpsRegistration, RetryAfterTheStoreRefusedSendsTheRecordAgain) {
    ASSERT_TRUE(fixture.Script("503 201"));
    Journey j;
    UpToTransmission(&j);
    ExpectProblem(&j, "Can't transmit to server.", [this](HWND d) {
        EXPECT_EQ(fixture.Bodies(), 1);
        Click(d, ID_SEND);
    });
    On(&j, "outside", [](HWND d) { Click(d, ID_CONTINUE); });
    Press(&j, "success", ID_CONTINUE);
    EXPECT_EQ(Register(&j), 1);
    ASSERT_EQ(fixture.Bodies(), 2);
    EXPECT_EQ(fixture.Body(0), fixture.Body(1)) << "the same bytes again";
    ExpectTheFilledRecord(fixture.Body(1));
}

HttpsDouble* stalledFixture = nullptr;
DWORD cancelPressedAt = 0;

// Cancel is pressed once the record has arrived and the answer stalls.
void CALLBACK PressCancelOnceTheRecordArrived(HWND, UINT, UINT_PTR timer, DWORD) {
    if (stalledFixture == nullptr || stalledFixture->Bodies() < 1) {
        return;
    }
    if (CancelInTheStatusWindow(timer)) {
        cancelPressedAt = GetTickCount();
        stalledFixture = nullptr;
    }
}

TEST_F(HttpsRegistration, CancelWhileTheAnswerStallsShowsUserAbortAtOnce) {
    ASSERT_TRUE(fixture.Script("stall"));
    stalledFixture = &fixture;
    cancelPressedAt = 0;
    UINT_PTR timer = SetTimer(NULL, 0, 50, PressCancelOnceTheRecordArrived);
    Journey j;
    UpToTransmission(&j);
    DWORD problemAt = 0;
    ExpectProblem(&j, "User Abort.", [&problemAt](HWND d) {
        problemAt = GetTickCount();
        Click(d, ID_REGISTER_LATER);
    });
    EXPECT_EQ(Register(&j), 0);
    KillTimer(NULL, timer);
    stalledFixture = nullptr;
    ASSERT_NE(cancelPressedAt, 0u);
    EXPECT_LT(problemAt - cancelPressedAt, 1000u);
}

}  // namespace
