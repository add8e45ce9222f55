// Our DOVIRIR.dll's transmission, which has no modem to use yet: it reports
// 104 (no modem) and never a success, calls the progress callback at most
// once, honours a cancel from that callback, and words its status codes.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "supportlib/dovirir.h"

namespace {

std::vector<LONG> progressCodes;
bool cancelInProgress = false;

void CALLBACK RecordProgress(LONG status) {
    progressCodes.push_back(status);
    if (cancelInProgress) {
        TalyCancelSend();
    }
}

// A record file in the temporary directory, removed when the test ends.
class Transmission : public ::testing::Test {
protected:
    void SetUp() override {
        progressCodes.clear();
        cancelInProgress = false;
        char directory[MAX_PATH];
        ASSERT_NE(GetTempPathA(sizeof directory, directory), 0u);
        char path[MAX_PATH];
        ASSERT_NE(GetTempFileNameA(directory, "dvs", 0, path), 0u);
        recordFile = path;
        HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, NULL);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        const char line[] = "TF1ABC\tAnn\tExample\r\n";
        DWORD written = 0;
        WriteFile(file, line, sizeof line - 1, &written, NULL);
        CloseHandle(file);
    }

    void TearDown() override { DeleteFileA(recordFile.c_str()); }

    LONG Send(TalyProgressProc progress, const char* path) {
        return TalySendFile(GetModuleHandleA(NULL), NULL, progress, 4, path, "9,18005550100",
                            "TF1ABC", 2, 45, 1, 2400, 2, 2048, 0);
    }

    std::string recordFile;
};

TEST_F(Transmission, ReportsNoModemAfterAtMostOneProgressCall) {
    EXPECT_EQ(TalyPrepareSend(1), 0);
    EXPECT_EQ(Send(RecordProgress, recordFile.c_str()), DOVIRIR_ERR_NO_MODEM);
    ASSERT_LE(progressCodes.size(), 1u);
    for (LONG code : progressCodes) {
        char text[DOVIRIR_STATUS_TEXT_BYTES];
        EXPECT_GT(TalyStatusText(code, text), 0);
        EXPECT_EQ(std::string(text).find("Status "), std::string::npos)
            << "a status the library reports has its own wording: " << text;
    }
    EXPECT_EQ(GetFileAttributesA(recordFile.c_str()) != INVALID_FILE_ATTRIBUTES, true)
        << "the caller's record file is the caller's to delete";
}

TEST_F(Transmission, RunsWithoutAProgressCallback) {
    EXPECT_EQ(TalyPrepareSend(1), 0);
    EXPECT_EQ(Send(NULL, recordFile.c_str()), DOVIRIR_ERR_NO_MODEM);
}

TEST_F(Transmission, CancelFromTheCallbackEndsAsUserAbort) {
    cancelInProgress = true;
    EXPECT_EQ(TalyPrepareSend(1), 0);
    LONG result = Send(RecordProgress, recordFile.c_str());
    if (progressCodes.empty()) {
        EXPECT_EQ(result, DOVIRIR_ERR_NO_MODEM);
    } else {
        EXPECT_EQ(result, DOVIRIR_ERR_USER_ABORT);
    }
    // The cancel belonged to that transmission only.
    cancelInProgress = false;
    EXPECT_EQ(TalyPrepareSend(1), 0);
    EXPECT_EQ(Send(RecordProgress, recordFile.c_str()), DOVIRIR_ERR_NO_MODEM);
}

TEST_F(Transmission, ACancelOutsideATransmissionChangesNothing) {
    EXPECT_EQ(TalyCancelSend(), 0);
    EXPECT_EQ(TalyPrepareSend(1), 0);
    EXPECT_EQ(Send(RecordProgress, recordFile.c_str()), DOVIRIR_ERR_NO_MODEM);
}

TEST_F(Transmission, AMissingRecordFileIsAFileError) {
    std::string missing = recordFile + ".missing";
    EXPECT_EQ(Send(RecordProgress, missing.c_str()), DOVIRIR_ERR_FILE_IO);
    EXPECT_EQ(Send(RecordProgress, NULL), DOVIRIR_ERR_FILE_IO);
    EXPECT_TRUE(progressCodes.empty()) << "nothing to report before the file is there";
}

TEST(StatusText, WordsEveryCodeWithinTheCallersBuffer) {
    std::vector<std::string> own;
    for (LONG code : {1L, 2L, 3L}) {
        char text[DOVIRIR_STATUS_TEXT_BYTES];
        LONG length = TalyStatusText(code, text);
        EXPECT_GT(length, 0) << code;
        EXPECT_EQ(static_cast<size_t>(length), strlen(text)) << code;
        EXPECT_EQ(std::string(text).find("Status "), std::string::npos) << code << ": " << text;
        own.push_back(text);
    }
    EXPECT_NE(own[0], own[1]);
    EXPECT_NE(own[1], own[2]);
    EXPECT_NE(own[0], own[2]);

    for (LONG code : {0L, 4L, 104L, -5L, LONG_MAX, LONG_MIN}) {
        char text[DOVIRIR_STATUS_TEXT_BYTES + 16];
        memset(text, 0x5A, sizeof text);
        TalyStatusText(code, text);
        ASSERT_NE(memchr(text, '\0', DOVIRIR_STATUS_TEXT_BYTES), nullptr) << code;
        for (size_t i = DOVIRIR_STATUS_TEXT_BYTES; i < sizeof text; ++i) {
            ASSERT_EQ(text[i], 0x5A) << "code " << code << " byte " << i;
        }
        char expected[40];
        snprintf(expected, sizeof expected, "Status %ld", static_cast<long>(code));
        EXPECT_STREQ(text, expected);
    }
    EXPECT_EQ(TalyStatusText(1, NULL), 0) << "a null buffer is left alone";
}

}  // namespace
