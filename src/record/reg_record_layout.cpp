// Compile-time check of the record's layout: every field in its order at its
// width, so that the field tables' target positions and the writers agree.
#include <stddef.h>

#include "record/reg_record.h"

#define FIELD_WIDTH(field, width) static_assert(sizeof(((RegRecord*)0)->field) == (width), #field)
#define FIELD_ORDER(first, second) \
    static_assert(offsetof(RegRecord, first) < offsetof(RegRecord, second), #first " before " #second)
#define FIELD_NEXT(first, second) \
    static_assert(offsetof(RegRecord, first) + sizeof(((RegRecord*)0)->first) == offsetof(RegRecord, second), \
                  #second " follows " #first)

FIELD_WIDTH(cpuName, 20);
FIELD_WIDTH(fpuName, 20);
FIELD_WIDTH(memoryText, 20);
FIELD_WIDTH(videoName, 20);
FIELD_WIDTH(floppyList, 50);
FIELD_WIDTH(hardDiskList, 50);
FIELD_WIDTH(otherDriveList, 50);
FIELD_WIDTH(deviceCount2Text, 6);
FIELD_WIDTH(deviceCount1Text, 6);
FIELD_WIDTH(mouseName, 20);
FIELD_WIDTH(systemString, 50);
FIELD_WIDTH(versionString1, 40);
FIELD_WIDTH(windowsVersion, 40);
FIELD_WIDTH(soundCardCode, 40);
FIELD_WIDTH(configCode, 13);
FIELD_WIDTH(hardwareIncluded, 4);
FIELD_WIDTH(firstName, 26);
FIELD_WIDTH(lastName, 26);
FIELD_WIDTH(address, 52);
FIELD_WIDTH(city, 20);
FIELD_WIDTH(state, 3);
FIELD_WIDTH(zip, 12);
FIELD_WIDTH(country, 20);
FIELD_WIDTH(phone, 15);
FIELD_WIDTH(age, 3);
FIELD_WIDTH(gender, 10);
FIELD_WIDTH(extraChoice, 10);
FIELD_WIDTH(purchasePlace, 50);
FIELD_WIDTH(purchaseDate, 32);
FIELD_WIDTH(extraAnswer, 50);
FIELD_WIDTH(internetAddress, 50);
FIELD_WIDTH(lanServices, 4);
FIELD_WIDTH(onlineServices, 20);
FIELD_WIDTH(mailingList, 6);
FIELD_WIDTH(productId, 4);
FIELD_WIDTH(codePrefix, 10);
FIELD_WIDTH(modemFilePath, 260);
FIELD_WIDTH(printFilePath, 260);
FIELD_WIDTH(regFilePath, 260);
FIELD_WIDTH(productName, 50);
FIELD_WIDTH(makerName, 50);
FIELD_WIDTH(address1, 50);
FIELD_WIDTH(address2, 50);
FIELD_WIDTH(faxNumber, 40);
FIELD_WIDTH(regNumber, 40);
FIELD_WIDTH(dialString, 50);
FIELD_WIDTH(productIniPath, 260);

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
FIELD_ORDER(productIniPath, instance);
FIELD_ORDER(instance, fieldTable);
