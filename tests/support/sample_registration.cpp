/*
 * Writes one fixed set of values into the record the caller passes: product, user, answers, then
 * hardware. Fields not set here keep what they held, so a test that looks at the rest has to clear
 * the record first.
 */
#include "sample_registration.h"

#include <stdio.h>
#include <string.h>

// Needs a pointer named record in scope and a field that is a char array, as sizeof gives the
// bound. A value too long for its field is cut and still ended by a zero byte.
#define SET(field, value) snprintf(record->field, sizeof record->field, "%s", value)

void FillSampleRegistration(RegRecord* record) {
    SET(codePrefix, "TF");
    SET(productId, "BRW");
    SET(productName, "Ironclad Harbour");
    SET(makerName, "Brellwick");
    SET(address1, "P.O. Box 77");
    SET(address2, "Lakeview, OR 97630");
    SET(faxNumber, "(541) 555-0199");

    SET(firstName, "Ada");
    SET(lastName, "Quill");
    SET(address, "12 Harbour Road");
    SET(city, "Port Ellen");
    SET(state, "OR");
    SET(zip, "97555-0101");
    SET(country, "USA");
    SET(internetAddress, "ada@quill.example");
    SET(phone, "5035550188");
    SET(age, "34");
    SET(gender, "02");
    SET(extraChoice, "03");
    SET(extraAnswer, "Weekends");
    SET(purchaseDate, "03/15/95");
    SET(purchasePlace, "02");
    SET(lanServices, "01");
    SET(onlineServices, "CompuServe");
    SET(mailingList, "02");

    SET(cpuName, "80486");
    SET(fpuName, "Present");
    SET(videoName, "VGA");
    SET(memoryText, "1024 KB");
    SET(floppyList, "A (1.44M)");
    SET(hardDiskList, "C (540)");
    SET(otherDriveList, "D (CD)");
    SET(deviceCount2Text, "2");
    SET(deviceCount1Text, "0");
    SET(mouseName, "PS/2");
    SET(systemString, "DOS 6.22");
    SET(versionString1, "5.00");
    SET(windowsVersion, "3.11");
    SET(soundCardCode, "04");
    SET(configCode, "XX3161120611");
    // The one field given a number instead of a text.
    record->hardwareIncluded = 1;
}
