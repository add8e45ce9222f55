// The hardware survey: asks the support library about the machine, in a
// fixed order, and writes names, lists, count texts and configuration code
// positions 3 to 12 into the record.
#include "survey/survey.h"

#include "supportlib/dovirir.h"
#include "survey/survey_text.h"
#include "text/append_text.h"

namespace {

// No machine has more drive letters than this; a library that keeps naming
// drives past it is not followed any further, so the survey always ends.
enum { SURVEY_MAX_DRIVES = 32 };

void FormatDeviceCount(RegRecord* record, LONG selector, char* text, size_t capacity, int codePosition) {
    const LONG count = TalyDeviceCount(selector);
    BoundedText out;
    TextStart(&out, text, capacity);
    TextAppendSigned(&out, count, 0);
    ConfigCodeAt(record, codePosition) = CountCodeChar(static_cast<int32_t>(count));
}

}  // namespace

void SurveyHardware(RegRecord* record) {
    // Processor and coprocessor, both from one value.
    const uint32_t cpuType = static_cast<uint32_t>(TalyCpuType());
    ApplyHwEntry(record, FindHwEntry(CpuTypeTable, cpuType), record->cpuName, sizeof record->cpuName,
                 CONFIG_POS_CPU);
    ApplyHwEntry(record, FindHwEntry(CoprocessorTable, cpuType), record->fpuName, sizeof record->fpuName,
                 CONFIG_POS_FPU);

    const LONG memory1 = TalyMemoryKb(DOVIRIR_MEMORY_CONVENTIONAL);
    const LONG memory2 = TalyMemoryKb(DOVIRIR_MEMORY_REST);
    FormatMemoryText(record->memoryText, sizeof record->memoryText, static_cast<int32_t>(memory1),
                     static_cast<int32_t>(memory2));

    const uint32_t videoType = static_cast<uint32_t>(TalyVideoType());
    ApplyHwEntry(record, FindHwEntry(VideoTypeTable, videoType), record->videoName, sizeof record->videoName,
                 CONFIG_POS_VIDEO);

    // Drives: counters and lists start empty, then every drive is handled
    // in the order the library names them.
    ConfigCodeAt(record, CONFIG_POS_FLOPPIES) = '0';
    ConfigCodeAt(record, CONFIG_POS_HARD_DISKS) = '0';
    ConfigCodeAt(record, CONFIG_POS_CD_DRIVES) = '0';
    record->floppyList[0] = '\0';
    record->hardDiskList[0] = '\0';
    record->otherDriveList[0] = '\0';
    int hardDiskCount = 0;
    LONG drive = TalyNextDrive(-1);
    for (int handled = 0; drive != -1 && handled < SURVEY_MAX_DRIVES; ++handled) {
        LONG type = 0;
        LONG detail = 0;
        TalyDriveInfo(drive, &type, &detail);
        SurveyDrive(record, static_cast<int32_t>(drive), static_cast<int32_t>(type),
                    static_cast<int32_t>(detail), &hardDiskCount);
        drive = TalyNextDrive(drive);
    }

    FormatDeviceCount(record, DOVIRIR_DEVICES_SERIAL, record->deviceCount2Text,
                      sizeof record->deviceCount2Text, CONFIG_POS_DEVICE_COUNT2);
    FormatDeviceCount(record, DOVIRIR_DEVICES_PARALLEL, record->deviceCount1Text,
                      sizeof record->deviceCount1Text, CONFIG_POS_DEVICE_COUNT1);

    const uint32_t mouseType = static_cast<uint32_t>(TalyMouseType());
    ApplyHwEntry(record, FindHwEntry(MouseTypeTable, mouseType), record->mouseName, sizeof record->mouseName,
                 CONFIG_POS_MOUSE);

    // The library is told how many characters fit; the texts are terminated
    // at the end of their fields all the same.
    record->systemString[0] = '\0';
    TalySystemString(record->systemString, DOVIRIR_SYSTEM_STRING_CHARS);
    record->systemString[sizeof record->systemString - 1] = '\0';
    record->versionString1[0] = '\0';
    TalyVersionString(DOVIRIR_VERSION_LIBRARY, record->versionString1, DOVIRIR_VERSION_STRING_CHARS);
    record->versionString1[sizeof record->versionString1 - 1] = '\0';
    record->windowsVersion[0] = '\0';
    TalyVersionString(DOVIRIR_VERSION_WINDOWS, record->windowsVersion, DOVIRIR_VERSION_STRING_CHARS);
    record->windowsVersion[sizeof record->windowsVersion - 1] = '\0';

    ConfigCodeAt(record, CONFIG_POS_HARDWARE_INCLUDED) = '1';
    record->hardwareIncluded = 1;
}
