// Whole registrations through the real screens of TALYFRM2.dll, sent by our
// DOVIRIR.dll over HTTPS to the native receiver, which each test starts with
// a certificate of its own that the test makes with openssl (a CA the system
// does not know) and the game's settings pin: the record stored once, a pin
// of another key refused before anything is stored, and a store that
// refuses (its database locked by another writer) tried again from the
// problem screen and stored once.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "dialog_driver.h"
#include "file_bytes.h"
#include "https_double.h"
#include "library_settings.h"
#include "linux_side.h"
#include "owner_window.h"
#include "receiver_process.h"
#include "registration_journey.h"
#include "resources/resource.h"
#include "sent_registration.h"
#include "wait_until.h"

namespace {

std::string ScratchFolder() {
    static int serial = 0;
    std::string folder = std::string(TALLYFORM_E2E_DIR) + "/https-run-" +
                         std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
    CreateDirectoryA(WindowsPath(folder).c_str(), NULL);
    return folder;
}

// The pin of a key file, as the usual OpenSSL pipeline prints it.
std::string PinCommand(const std::string& publicKeyCommand) {
    return publicKeyCommand + " | openssl pkey -pubin -outform DER | openssl dgst -sha256 -binary | base64";
}

void UpToTransmission(Journey* j) {
    UpToMethod(j, ID_SEND);
    Outside(j, "");
}

class HttpsToReceiver : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Exists(TALLYFORM_RECEIVER)) << "build the receiver first (scripts/build.sh)";
        folder = ScratchFolder();
        UseTempFolderIn(folder);
        settingsFile = SettingsFileBeside(NULL);
        // The receiver's own certificate for 127.0.0.1, its key for its
        // owner only, and a second key that no server has.
        const std::string f = Quoted(folder);
        ASSERT_TRUE(
            RunShell("cd " + f +
                     " && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes"
                     " -keyout receiver.key -out receiver.crt -days 2 -subj /CN=127.0.0.1"
                     " -addext subjectAltName=IP:127.0.0.1 2>/dev/null && chmod 600 receiver.key"
                     " && openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out other.key"
                     " && " +
                     PinCommand("openssl x509 -in receiver.crt -pubkey -noout") +
                     " > pin.tmp"
                     " && " +
                     PinCommand("openssl pkey -in other.key -pubout") +
                     " > other-pin.tmp"
                     " && mv other-pin.tmp other-pin && mv pin.tmp pin"));
        ASSERT_TRUE(WaitForFile(folder + "/pin", 20000)) << "openssl made no certificate";
        ASSERT_TRUE(WaitForFile(folder + "/other-pin", 5000));
        pin = Trimmed(ReadAll(folder + "/pin"));
        otherPin = Trimmed(ReadAll(folder + "/other-pin"));
        ASSERT_EQ(pin.size(), 44u) << pin;
        receiver = new ReceiverProcess(TALLYFORM_RECEIVER, folder);
        port = receiver->StartWithHttps(folder + "/receiver.crt", folder + "/receiver.key");
        ASSERT_NE(port, 0);
    }

    void TearDown() override {
        delete receiver;
        DeleteFileA(settingsFile.c_str());
        RunShell("rm -rf " + Quoted(folder));
    }

    static std::string Trimmed(std::string text) {
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.pop_back();
        }
        return text;
    }

    void PinTo(const std::string& pinned, int replySeconds = 10) {
        const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/v1/registrations";
        ASSERT_TRUE(WriteWholeFile(settingsFile,
                                   HttpsSettings(url, replySeconds, "Certificate Pin = " + pinned + "\r\n")));
    }

    LONG Register(Journey* journey) { return RegisterPassingTheStatusWindow(host, journey); }

    std::string folder;
    std::string settingsFile;
    std::string pin;
    std::string otherPin;
    int port = 0;
    ReceiverProcess* receiver = nullptr;
    OwnerWindow host;
};

TEST_F(HttpsToReceiver, APinnedRegistrationIsStoredOnce) {
    PinTo("sha256//" + pin);
    Journey j;
    UpToMethod(&j, ID_SEND);
    DWORD sendAt = 0;
    DWORD successAt = 0;
    On(&j, "outside", [&sendAt](HWND d) {
        sendAt = GetTickCount();
        Click(d, ID_CONTINUE);
    });
    On(&j, "success", [&successAt](HWND d) {
        successAt = GetTickCount();
        Click(d, ID_CONTINUE);
    });
    EXPECT_EQ(Register(&j), 1);
    EXPECT_EQ(j.screens.back(), "success");
    // A figure for the documentation, not a limit.
    printf("HTTPS registration to the receiver, Send to the success screen: %lu ms\n",
           static_cast<unsigned long>(successAt - sendAt));
    std::vector<std::string> records = receiver->Records();
    ASSERT_EQ(records.size(), 1u) << receiver->Log();
    ExpectTheFilledRecord(records[0]);
    // The hardware screen's Yes, beside the record as Tallyform-Disclosure.
    EXPECT_EQ(receiver->Query("SELECT disclose, disclose_source FROM registrations;"), "1|player\n");
}

// A No on the hardware screen arrives as the player's no.
TEST_F(HttpsToReceiver, ThePlayersNoIsStoredAsTheirAnswer) {
    PinTo("sha256//" + pin);
    Journey j;
    UpToMethod(
        &j,
        [](HWND d) {
            Click(d, IDC_DISCLOSE_NO);
            Click(d, IDOK);
        },
        ID_SEND);
    Outside(&j, "");
    Press(&j, "success", ID_CONTINUE);
    EXPECT_EQ(Register(&j), 1);
    EXPECT_EQ(receiver->Query("SELECT disclose, disclose_source, disclose_at = received FROM registrations;"),
              "2|player|1\n")
        << receiver->Log();
}

TEST_F(HttpsToReceiver, APinOfAnotherKeyCannotConnectAndNothingIsStored) {
    PinTo(otherPin);
    Journey j;
    UpToTransmission(&j);
    ExpectProblem(&j, "Can't connect to server.", [](HWND d) { Click(d, ID_REGISTER_LATER); });
    EXPECT_EQ(Register(&j), 0);
    EXPECT_TRUE(receiver->Records().empty()) << receiver->Log();
}

TEST_F(HttpsToReceiver, RetryAfterTheStoreRefusedStoresTheRecordOnce) {
    // Another writer holds the database longer than the receiver waits for
    // it, until the test lets go.
    const std::string f = Quoted(folder);
    ASSERT_TRUE(RunShell("(printf 'BEGIN EXCLUSIVE;\\n.shell touch " + folder + "/locked\\n'; while [ ! -e " +
                         f +
                         "/release ]; do sleep 0.05; done;"
                         " printf 'COMMIT;\\n') | sqlite3 " +
                         Quoted(receiver->Database()) + "; touch " + f + "/unlocked"));
    ASSERT_TRUE(WaitForFile(folder + "/locked", 10000));
    PinTo(pin, 20);
    Journey j;
    UpToTransmission(&j);
    ExpectProblem(&j, "Can't transmit to server.", [this](HWND d) {
        RunShell("touch " + Quoted(folder + "/release"));
        EXPECT_TRUE(WaitForFile(folder + "/unlocked", 10000));
        EXPECT_TRUE(receiver->Records().empty()) << receiver->Log();
        Click(d, ID_SEND);
    });
    On(&j, "outside", [](HWND d) { Click(d, ID_CONTINUE); });
    Press(&j, "success", ID_CONTINUE);
    EXPECT_EQ(Register(&j), 1);
    std::vector<std::string> records = receiver->Records();
    ASSERT_EQ(records.size(), 1u) << receiver->Log();
    ExpectTheFilledRecord(records[0]);
}

}  // namespace
