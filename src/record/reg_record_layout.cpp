// Compile-time check of the record's layout: every field in its order, back
// to back, so that the field tables' target positions and the writers agree.
// The widths are the record's own declarations (record/reg_record.h).
#include <stddef.h>

#include "record/reg_record.h"

#define FIELD_ORDER(first, second) \
    static_assert(offsetof(RegRecord, first) < offsetof(RegRecord, second), #first " before " #second)
#define FIELD_NEXT(first, second) \
    static_assert(offsetof(RegRecord, first) + sizeof(((RegRecord*)0)->first) == offsetof(RegRecord, second), \
                  #second " follows " #first)

// The text fields lie back to back, in table order; the 32-bit flag after
// configCode is aligned, and the handles come last.
FIELD_NEXT(cpuName, fpuName);
FIELD_NEXT(fpuName, memoryText);
FIELD_NEXT(memoryText, videoName);
FIELD_NEXT(videoName, floppyList);
FIELD_NEXT(floppyList, hardDiskList);
FIELD_NEXT(hardDiskList, otherDriveList);
FIELD_NEXT(otherDriveList, deviceCount2Text);
FIELD_NEXT(deviceCount2Text, deviceCount1Text);
FIELD_NEXT(deviceCount1Text, mouseName);
FIELD_NEXT(mouseName, systemString);
FIELD_NEXT(systemString, versionString1);
FIELD_NEXT(versionString1, windowsVersion);
FIELD_NEXT(windowsVersion, soundCardCode);
FIELD_NEXT(soundCardCode, configCode);
FIELD_ORDER(configCode, hardwareIncluded);
FIELD_NEXT(hardwareIncluded, firstName);
FIELD_NEXT(firstName, lastName);
FIELD_NEXT(lastName, address);
FIELD_NEXT(address, city);
FIELD_NEXT(city, state);
FIELD_NEXT(state, zip);
FIELD_NEXT(zip, country);
FIELD_NEXT(country, phone);
FIELD_NEXT(phone, age);
FIELD_NEXT(age, gender);
FIELD_NEXT(gender, extraChoice);
FIELD_NEXT(extraChoice, purchasePlace);
FIELD_NEXT(purchasePlace, purchaseDate);
FIELD_NEXT(purchaseDate, extraAnswer);
FIELD_NEXT(extraAnswer, internetAddress);
FIELD_NEXT(internetAddress, lanServices);
FIELD_NEXT(lanServices, onlineServices);
FIELD_NEXT(onlineServices, mailingList);
FIELD_NEXT(mailingList, productId);
FIELD_NEXT(productId, codePrefix);
FIELD_NEXT(codePrefix, modemFilePath);
FIELD_NEXT(modemFilePath, printFilePath);
FIELD_NEXT(printFilePath, regFilePath);
FIELD_NEXT(regFilePath, productName);
FIELD_NEXT(productName, makerName);
FIELD_NEXT(makerName, address1);
FIELD_NEXT(address1, address2);
FIELD_NEXT(address2, faxNumber);
FIELD_NEXT(faxNumber, regNumber);
FIELD_NEXT(regNumber, dialString);
FIELD_NEXT(dialString, productIniPath);
FIELD_NEXT(productIniPath, makerCapitals);
FIELD_ORDER(makerCapitals, instance);
FIELD_ORDER(instance, fieldTable);
