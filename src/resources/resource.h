// Identifiers shared by the resource script and the code: dialog templates,
// strings, result identifiers and control identifiers.
// Plain #defines only, so that the resource compiler can read this file.
#ifndef TALLYFORM_RESOURCES_RESOURCE_H
#define TALLYFORM_RESOURCES_RESOURCE_H

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// Dialog templates
#define DLG_WELCOME 103
#define DLG_DETAILS 104
#define DLG_REQUIRED 105
#define DLG_METHOD 106
#define DLG_HARDWARE 107
#define DLG_PROBLEM 108
#define DLG_SUCCESS 109
#define DLG_OUTSIDE_LINE 110
#define DLG_STATUS 111
#define DLG_REMINDER 113

// String table
#define IDS_MODEM_FILE 2
#define IDS_MAKER_NAME 5
#define IDS_MISSING_FIELD 14
#define IDS_PRODUCT_INI 15
#define IDS_PRINT_FILE 20
// The message of a failed print: IDS_PRINT_FAILED with one of the causes
// in place of its "%1".
#define IDS_PRINT_FAILED 30
#define IDS_PRINT_CAUSE_CARD_FILE 31
#define IDS_PRINT_CAUSE_CARD_WRITE 32
#define IDS_PRINT_CAUSE_NO_PRINTER 33
#define IDS_PRINT_CAUSE_COPY_FOLDER 34
#define IDS_PRINT_CAUSE_UNREADABLE 35
#define IDS_PRINT_CAUSE_CANNOT_START 36
#define IDS_PRINT_CAUSE_JOB_FAILED 37
#define IDS_PRINT_CAUSE_OTHER 38

// Result identifiers: the buttons that carry them and the results screens end with
#define ID_SEND 123
#define ID_PRINT 124
#define ID_CONTINUE 145
#define ID_REGISTER_NOW 161
#define ID_REGISTER_LATER 162

// Simple screens
#define IDC_MESSAGE 141       // status line (status window), message line (problem screen)
#define IDC_PREFIX 143        // outside-line prefix field
#define IDC_DIAL_ONE 159      // Dial "1" before 800 numbers
#define IDC_NO_DIAL_ONE 160   // Do NOT dial "1"
#define IDC_METHOD_TEXT 166   // "Please choose a method to register %1."
#define IDC_PRODUCT_TEXT 167  // product-name sentence of success and reminder screens

// Details and required-information forms
#define IDC_INTERNET 101
#define IDC_FIRST_NAME 102
#define IDC_LAST_NAME 103
#define IDC_ADDRESS 106
#define IDC_CITY 108
#define IDC_STATE 109
#define IDC_ZIP 110
#define IDC_PHONE 111
#define IDC_AGE 113
#define IDC_MALE 114
#define IDC_FEMALE 115
#define IDC_PURCHASE_DATE 120  // in no template; its table row is skipped
#define IDC_COUNTRY 154
#define IDC_STORE 183
#define IDC_MAIL_ORDER 184
#define IDC_ONLINE 185
#define IDC_OTHER_PLACE 186
#define IDC_MONTH 205
#define IDC_DAY 206
#define IDC_YEAR 207
#define IDC_LABEL_FIRST_NAME 146
#define IDC_LABEL_LAST_NAME 147
#define IDC_LABEL_ADDRESS 148
#define IDC_LABEL_CITY 149
#define IDC_LABEL_STATE 150
#define IDC_LABEL_ZIP 151

// Hardware confirmation screen
#define IDC_HW_CPU 126
#define IDC_HW_FPU 127
#define IDC_HW_MEMORY 128
#define IDC_HW_VIDEO 129
#define IDC_HW_HARD_DISKS 130
#define IDC_HW_FLOPPIES 131
#define IDC_HW_OTHER_DRIVES 132
#define IDC_HW_DEVICE_COUNT2 133
#define IDC_HW_SYSTEM 134
#define IDC_HW_DEVICE_COUNT1 135
#define IDC_HW_MOUSE 136
#define IDC_HW_VERSION1 137
#define IDC_HW_WINDOWS_VERSION 138
#define IDC_SOUND_FIRST 196  // sound card button of code 00; code n is 196 + n
#define IDC_SOUND_ENSONIQ 196
#define IDC_SOUND_GRAVIS 197
#define IDC_SOUND_MEDIA_VISION 198
#define IDC_SOUND_ROLAND 199
#define IDC_SOUND_BLASTER 200
#define IDC_SOUND_NONE 201
#define IDC_SOUND_OTHER 202
#define IDC_SOUND_LAST 202
#define IDC_INCLUDE_YES 203
#define IDC_INCLUDE_NO 204
#define IDC_DISCLOSE_YES 205
#define IDC_DISCLOSE_NO 206

#endif
