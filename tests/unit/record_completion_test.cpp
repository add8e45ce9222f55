// Completing the record once the delivery is chosen: what each method
// changes, what it leaves, and that a second completion changes nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include <string.h>

#include <string>

#include "delivery/record_completion.h"
#include "record/directories.h"

namespace {

RegRecord ChosenRecord() {
    RegRecord record;
    memset(&record, 0, sizeof record);
    memcpy(record.configCode, "XXXXXXXXXXXX", CONFIG_CODE_CHARS);
    strcpy(record.gender, "02");
    strcpy(record.extraChoice, "01");
    strcpy(record.purchaseDate, "00/00/00");
    strcpy(record.printFilePath, "%1talyfrm.prt");
    return record;
}

std::string TempFile(const char* name) {
    char directory[DIRECTORY_BYTES];
    GetTempDirectory(directory, sizeof directory);
    return std::string(directory) + name;
}

TEST(RecordCompletion, EachMethodCompletesWhatItsWriterReads) {
    const struct {
        DeliveryMethod method;
        const char* purchaseDate;
        std::string printFilePath;
    } cases[] = {
        {DeliveryMethod::Modem, "00/00/00", "%1talyfrm.prt"},
        {DeliveryMethod::Paper, "", TempFile("talyfrm.prt")},
    };
    for (const auto& c : cases) {
        RegRecord record = ChosenRecord();
        CompleteRecord(&record, c.method);
        EXPECT_STREQ(record.configCode, "21XXXXXXXXXX");
        EXPECT_STREQ(record.purchaseDate, c.purchaseDate);
        EXPECT_EQ(std::string(record.printFilePath), c.printFilePath);

        // Once complete, completing again changes nothing.
        RegRecord again = record;
        CompleteRecord(&again, c.method);
        EXPECT_EQ(memcmp(&again, &record, sizeof record), 0);
    }
}

TEST(RecordCompletion, ADateGivenAndAFullPathStayAsTheyAre) {
    RegRecord record = ChosenRecord();
    strcpy(record.purchaseDate, "03/15/95");
    const std::string path = TempFile("card.prt");
    strcpy(record.printFilePath, path.c_str());
    CompleteRecord(&record, DeliveryMethod::Paper);
    EXPECT_STREQ(record.purchaseDate, "03/15/95");
    EXPECT_EQ(std::string(record.printFilePath), path);
}

}  // namespace
