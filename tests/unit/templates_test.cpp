// The compiled dialog templates and string table against what each screen
// must hold: one table of controls per template, checked by one
// table-driven comparison. The unit-test program links the
// resource object, so the program itself holds the templates.
#include <gtest/gtest.h>

#include <windows.h>

#include <ostream>
#include <string>

#include "dialog_template.h"
#include "resource_script.h"
#include "resources/resource.h"

namespace {

// The kinds of control the tables name, each with its class and the style
// bits that matter for it.
enum ControlKind {
    STATIC_LEFT,    // static (left-aligned), starts a control group
    STATIC_RIGHT,   // static, right-aligned
    STATIC_CENTER,  // static, centred text
    GROUP_BOX,
    PUSH,             // push button, tab stop
    PUSH_FIRST,       // push button, tab stop, starting a control group
    DEF_PUSH,         // default push button, tab stop
    DEF_PUSH_FIRST,   // default push button, tab stop, starting a control group
    RADIO,            // automatic radio button
    RADIO_FIRST,      // automatic radio button that starts its group
    RADIO_FIRST_TAB,  // automatic radio button that starts its group, tab stop
    EDIT,             // edit field with border, tab stop, horizontal auto-scroll
    EDIT_FIRST,       // the same, starting a control group
    EDIT_UPPER        // the same, upper-case letters
};

// A kind is checked as (actual style & mask) == style. A bit in the mask but not in the style must
// therefore be clear, and a bit outside the mask is ignored. The style must lie within its mask,
// or no control could match.
struct KindStyle {
    const char* className;
    DWORD style;  // expected value of the bits in mask
    DWORD mask;
};

// Window styles that change how a control behaves or is reached by keyboard. Having them in every
// mask means that a label which gained WS_TABSTOP, or a radio button which gained WS_GROUP and so
// split its group, fails the comparison.
const DWORD WINDOW_BITS = WS_CHILD | WS_POPUP | WS_VISIBLE | WS_DISABLED | WS_GROUP | WS_TABSTOP | WS_BORDER |
                          WS_VSCROLL | WS_HSCROLL;
// The button type is a number in the low bits and not a set of flags, so the whole type field is
// compared. Testing a single bit would confuse types that share it.
const DWORD BUTTON_MASK = WINDOW_BITS | BS_TYPEMASK | BS_LEFTTEXT;
// As with buttons, the alignment of a static is a number in a field, and SS_LEFT is 0. It can only
// be recognised by comparing the complete field.
const DWORD STATIC_MASK = WINDOW_BITS | SS_TYPEMASK;
// ES_LEFT is 0 and cannot be tested by itself; left alignment is shown by ES_CENTER and ES_RIGHT
// being clear. The remaining bits make sure that a field has not become multi-line, read-only, a
// password or numbers only.
const DWORD EDIT_MASK = WINDOW_BITS | ES_CENTER | ES_RIGHT | ES_MULTILINE | ES_UPPERCASE | ES_LOWERCASE |
                        ES_PASSWORD | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_READONLY | ES_NUMBER;
const DWORD ITEM = WS_CHILD | WS_VISIBLE;

// Turns a table row's kind into the class and bits to compare. The class names are lower case
// because ItemClassName gives them in lower case.
KindStyle StyleOf(ControlKind kind) {
    switch (kind) {
        case STATIC_LEFT:
            // Each static starts a control group. A label that follows radio buttons therefore
            // closes their group, and the arrow keys do not run on into the next set.
            return {"static", ITEM | WS_GROUP | SS_LEFT, STATIC_MASK};
        case STATIC_RIGHT:
            return {"static", ITEM | WS_GROUP | SS_RIGHT, STATIC_MASK};
        case STATIC_CENTER:
            return {"static", ITEM | WS_GROUP | SS_CENTER, STATIC_MASK};
        case GROUP_BOX:
            return {"button", ITEM | BS_GROUPBOX, BUTTON_MASK};
        case PUSH:
            return {"button", ITEM | WS_TABSTOP | BS_PUSHBUTTON, BUTTON_MASK};
        case PUSH_FIRST:
            return {"button", ITEM | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON, BUTTON_MASK};
        case DEF_PUSH:
            return {"button", ITEM | WS_TABSTOP | BS_DEFPUSHBUTTON, BUTTON_MASK};
        case DEF_PUSH_FIRST:
            return {"button", ITEM | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, BUTTON_MASK};
        case RADIO:
            return {"button", ITEM | BS_AUTORADIOBUTTON, BUTTON_MASK};
        case RADIO_FIRST:
            return {"button", ITEM | WS_GROUP | BS_AUTORADIOBUTTON, BUTTON_MASK};
        case RADIO_FIRST_TAB:
            return {"button", ITEM | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, BUTTON_MASK};
        case EDIT:
            return {"edit", ITEM | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, EDIT_MASK};
        case EDIT_FIRST:
            return {"edit", ITEM | WS_GROUP | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, EDIT_MASK};
        case EDIT_UPPER:
            return {"edit", ITEM | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL | ES_UPPERCASE,
                    EDIT_MASK};
    }
    // Reached only by a value outside the enumeration. With an empty mask the style comparison
    // would pass, but no control has the class "?", so such a row still fails.
    return {"?", 0, 0};
}

// The texts are the resource script's (resource_script.h): a rebranded or
// reworded script changes them, never the identifiers, kinds and places.
struct ExpectedControl {
    // Several controls may share an identifier, so a row is matched by its place in the table and
    // the identifier is then compared.
    int id;
    ControlKind kind;
    // In dialog units, as the template stores them, and not in pixels; the font of the dialog
    // decides their size on the screen.
    short x, y, cx, cy;
};

struct ExpectedTemplate {
    int templateId;
    const char* name;
    short cx, cy;
    // Welcome is the one screen without WS_POPUP; the others are popups.
    bool popup;
    // Points at one of the constant tables in this file, which live as long as the program, so
    // copies of this structure can share it.
    const ExpectedControl* controls;
    size_t count;
};

// Marks the controls without an identifier of their own. Since many rows carry it, the order of
// the rows is the only thing that ties each to its text in the script.
const int S = IDC_STATIC;

// --- Simple screens ------------------------------------------------------------
const ExpectedControl Welcome[] = {
    {S, STATIC_LEFT, 109, 10, 80, 10},
    {S, STATIC_LEFT, 31, 26, 236, 25},
    {S, STATIC_LEFT, 31, 58, 236, 34},
    {S, STATIC_LEFT, 31, 98, 236, 17},
    {ID_REGISTER_NOW, DEF_PUSH, 76, 129, 65, 14},
    {ID_REGISTER_LATER, PUSH, 157, 129, 65, 14},
};

// Template order: the group boxes, 166, the explanations, 123,
// 124, 162 (down the screen), then the "(NORTH AMERICAN USERS ONLY)" line.
const ExpectedControl Method[] = {
    {S, GROUP_BOX, 10, 38, 265, 40},    {S, GROUP_BOX, 10, 87, 265, 44},
    {S, GROUP_BOX, 10, 143, 265, 40},   {IDC_METHOD_TEXT, STATIC_LEFT, 10, 10, 262, 8},
    {S, STATIC_LEFT, 20, 53, 185, 20},  {S, STATIC_LEFT, 20, 99, 185, 25},
    {S, STATIC_LEFT, 20, 157, 180, 15}, {ID_SEND, PUSH, 225, 53, 40, 14},
    {ID_PRINT, PUSH, 225, 103, 40, 14}, {ID_REGISTER_LATER, PUSH, 205, 158, 60, 14},
    {S, STATIC_LEFT, 10, 23, 118, 8},
};

// Template order is also tab order, and here it differs from the order on the screen: the button
// at the bottom comes first, before the edit field near the top. The two radio buttons stand
// together at the end, the first with WS_GROUP, so they form one choice.
const ExpectedControl OutsideLine[] = {
    {ID_CONTINUE, DEF_PUSH_FIRST, 180, 140, 47, 14},
    {IDC_PREFIX, EDIT, 15, 30, 51, 13},
    {S, STATIC_LEFT, 10, 10, 215, 19},
    {S, STATIC_LEFT, 10, 115, 169, 8},
    {S, STATIC_LEFT, 10, 50, 215, 28},
    {S, STATIC_LEFT, 10, 130, 134, 8},
    {IDC_DIAL_ONE, RADIO_FIRST, 15, 80, 161, 10},
    {IDC_NO_DIAL_ONE, RADIO, 15, 95, 189, 10},
};

// The default button is Print, so Enter prints, although Continue comes first in the template and
// stands to the right of it.
const ExpectedControl Success[] = {
    {ID_CONTINUE, PUSH, 155, 60, 50, 14},
    {ID_PRINT, DEF_PUSH, 105, 60, 40, 14},
    {S, STATIC_LEFT, 10, 38, 195, 17},
    {IDC_PRODUCT_TEXT, STATIC_LEFT, 9, 7, 195, 18},
};

// The opposite of the success screen: here Continue is the default button. Seven of the ten rows
// have no identifier of their own, so moving one of them would compare its place with another
// control's text.
const ExpectedControl Reminder[] = {
    {ID_CONTINUE, DEF_PUSH, 185, 115, 50, 14},
    {ID_PRINT, PUSH, 135, 115, 40, 14},
    {S, STATIC_LEFT, 10, 10, 153, 10},
    {IDC_PRODUCT_TEXT, STATIC_LEFT, 10, 25, 225, 10},
    {S, STATIC_LEFT, 30, 40, 205, 18},
    {S, STATIC_LEFT, 105, 57, 8, 8},
    {S, STATIC_LEFT, 30, 70, 205, 18},
    {S, STATIC_LEFT, 10, 95, 225, 8},
    {S, STATIC_LEFT, 20, 40, 8, 8},
    {S, STATIC_LEFT, 20, 70, 8, 8},
};

// --- Forms ------------------------------------------------------------------
const ExpectedControl Details[] = {
    {IDC_INTERNET, EDIT_FIRST, 66, 2, 259, 13},
    {IDC_LABEL_FIRST_NAME, STATIC_LEFT, 8, 19, 38, 8},
    {IDC_FIRST_NAME, EDIT, 66, 16, 100, 12},
    {IDC_LABEL_LAST_NAME, STATIC_LEFT, 176, 18, 37, 8},
    {IDC_LAST_NAME, EDIT, 228, 16, 97, 12},
    {IDC_LABEL_ADDRESS, STATIC_LEFT, 8, 34, 34, 8},
    {IDC_ADDRESS, EDIT, 66, 31, 259, 12},
    {IDC_LABEL_CITY, STATIC_LEFT, 7, 48, 16, 8},
    {IDC_CITY, EDIT, 66, 47, 100, 12},
    {IDC_LABEL_STATE, STATIC_LEFT, 176, 48, 50, 8},
    {IDC_STATE, EDIT, 228, 47, 97, 12},
    {IDC_LABEL_ZIP, STATIC_LEFT, 8, 66, 56, 8},
    {IDC_ZIP, EDIT_UPPER, 66, 62, 100, 12},
    {S, STATIC_LEFT, 176, 63, 28, 8},
    {IDC_COUNTRY, EDIT, 228, 62, 97, 12},
    {S, STATIC_LEFT, 7, 79, 47, 8},
    {IDC_PHONE, EDIT, 66, 77, 100, 12},
    {S, STATIC_LEFT, 176, 79, 62, 8},
    {IDC_MONTH, EDIT, 239, 76, 16, 13},
    {S, STATIC_LEFT, 263, 79, 8, 8},
    {IDC_DAY, EDIT, 271, 76, 16, 13},
    {S, STATIC_LEFT, 295, 79, 8, 8},
    {IDC_YEAR, EDIT, 304, 76, 16, 13},
    {S, STATIC_LEFT, 7, 93, 48, 8},
    {IDC_AGE, EDIT, 66, 91, 19, 12},
    {S, STATIC_LEFT, 176, 93, 29, 8},
    {IDC_MALE, RADIO_FIRST_TAB, 227, 92, 27, 10},
    {IDC_FEMALE, RADIO, 259, 92, 35, 10},
    {S, STATIC_LEFT, 7, 109, 147, 8},
    {IDC_STORE, RADIO_FIRST_TAB, 160, 109, 35, 10},
    {IDC_MAIL_ORDER, RADIO, 196, 109, 48, 10},
    {IDC_ONLINE, RADIO, 245, 109, 36, 10},
    {IDC_OTHER_PLACE, RADIO, 283, 109, 33, 10},
    {S, STATIC_LEFT, 8, 5, 55, 15},
    {ID_REGISTER_NOW, PUSH, 133, 135, 65, 14},
};

// The six fields and their labels have the same identifiers as on the Details form, only in other
// places, so a field is found by the same identifier on either form. The postal code is upper case
// on both; a change to a field's kind belongs in both tables.
const ExpectedControl Required[] = {
    {IDC_LABEL_FIRST_NAME, STATIC_LEFT, 16, 28, 38, 8}, {IDC_FIRST_NAME, EDIT, 57, 26, 103, 12},
    {IDC_LABEL_LAST_NAME, STATIC_LEFT, 170, 28, 38, 8}, {IDC_LAST_NAME, EDIT, 209, 26, 95, 12},
    {IDC_LABEL_ADDRESS, STATIC_LEFT, 16, 44, 34, 8},    {IDC_ADDRESS, EDIT, 57, 42, 247, 12},
    {IDC_LABEL_CITY, STATIC_LEFT, 16, 61, 16, 8},       {IDC_CITY, EDIT, 57, 58, 103, 12},
    {IDC_LABEL_STATE, STATIC_LEFT, 170, 61, 53, 8},     {IDC_STATE, EDIT, 228, 58, 76, 12},
    {IDC_LABEL_ZIP, STATIC_LEFT, 16, 77, 56, 8},        {IDC_ZIP, EDIT_UPPER, 76, 74, 85, 12},
    {ID_REGISTER_NOW, PUSH, 132, 92, 65, 14},           {S, STATIC_LEFT, 10, 10, 242, 8},
};

// --- Hardware ---------------------------------------------------------------
const ExpectedControl Hardware[] = {
    {S, STATIC_LEFT, 7, 2, 280, 35},
    {S, STATIC_RIGHT, 60, 37, 21, 8},
    {S, STATIC_RIGHT, 52, 47, 29, 8},
    {S, STATIC_RIGHT, 26, 56, 55, 8},
    {S, STATIC_RIGHT, 16, 66, 67, 8},
    {S, STATIC_RIGHT, 51, 76, 30, 8},
    {IDC_HW_CPU, STATIC_LEFT, 85, 36, 172, 8},
    {IDC_HW_MEMORY, STATIC_LEFT, 85, 46, 172, 8},
    {IDC_HW_VIDEO, STATIC_LEFT, 86, 56, 172, 8},
    {IDC_HW_HARD_DISKS, STATIC_LEFT, 86, 66, 172, 8},
    {IDC_HW_MOUSE, STATIC_LEFT, 86, 76, 172, 8},
    {IDC_SOUND_ENSONIQ, RADIO_FIRST_TAB, 81, 110, 42, 10},
    {IDC_SOUND_GRAVIS, RADIO, 81, 121, 35, 10},
    {IDC_SOUND_MEDIA_VISION, RADIO, 81, 132, 55, 10},
    {IDC_SOUND_ROLAND, RADIO, 81, 144, 35, 10},
    {IDC_SOUND_BLASTER, RADIO, 154, 110, 62, 10},
    {IDC_SOUND_OTHER, RADIO, 154, 121, 35, 10},
    {IDC_SOUND_NONE, RADIO, 154, 132, 35, 10},
    {S, STATIC_LEFT, 8, 160, 193, 8},
    {IDC_INCLUDE_YES, RADIO_FIRST, 200, 160, 25, 10},
    {IDC_INCLUDE_NO, RADIO, 230, 160, 25, 10},
    {S, STATIC_LEFT, 5, 95, 165, 15},
    {S, STATIC_LEFT, 7, 175, 185, 15},
    {IDC_DISCLOSE_YES, RADIO_FIRST, 200, 175, 25, 10},
    {IDC_DISCLOSE_NO, RADIO, 230, 175, 25, 10},
    {IDOK, PUSH_FIRST, 125, 195, 40, 14},
};

// --- Transmission -----------------------------------------------------------
const ExpectedControl Status[] = {
    {S, STATIC_LEFT, 10, 30, 25, 8},
    {IDC_MESSAGE, STATIC_LEFT, 37, 34, 223, 8},
    {S, STATIC_LEFT, 10, 10, 250, 8},
    {IDCANCEL, PUSH, 220, 50, 40, 14},
};

// Send is the default here, unlike on the Method screen, where it is a plain push button. The
// message line has an identifier of its own and is the only centred text in these tables.
const ExpectedControl Problem[] = {
    {ID_SEND, DEF_PUSH, 110, 79, 40, 14},         {ID_PRINT, PUSH, 155, 79, 40, 14},
    {ID_REGISTER_LATER, PUSH, 201, 79, 65, 14},   {S, STATIC_LEFT, 10, 25, 250, 25},
    {IDC_MESSAGE, STATIC_CENTER, 9, 13, 250, 10}, {S, STATIC_LEFT, 10, 50, 250, 20},
};

// Fills the last two members of ExpectedTemplate, so the row count cannot drift from the table:
// Welcome gives its address and 6. It must be given the array itself; with a pointer the division
// would give a wrong count.
#define CONTROLS(table) table, sizeof(table) / sizeof((table)[0])

// A new screen needs its table above and a row here; the comparison then covers it without further
// code. Captions are left out because they come from the script, like the texts of the controls.
const ExpectedTemplate Templates[] = {
    {DLG_WELCOME, "Welcome", 299, 162, false, CONTROLS(Welcome)},
    {DLG_DETAILS, "Details", 332, 167, true, CONTROLS(Details)},
    {DLG_REQUIRED, "Required", 317, 111, true, CONTROLS(Required)},
    {DLG_METHOD, "Method", 286, 191, true, CONTROLS(Method)},
    {DLG_HARDWARE, "Hardware", 291, 215, true, CONTROLS(Hardware)},
    {DLG_PROBLEM, "Problem", 271, 103, true, CONTROLS(Problem)},
    {DLG_SUCCESS, "Success", 217, 83, true, CONTROLS(Success)},
    {DLG_OUTSIDE_LINE, "OutsideLine", 237, 163, true, CONTROLS(OutsideLine)},
    {DLG_STATUS, "Status", 271, 73, true, CONTROLS(Status)},
    {DLG_REMINDER, "Reminder", 246, 138, true, CONTROLS(Reminder)},
};

// Styles are compared as text so that a mismatch prints two hexadecimal values instead of decimal
// ones. The result is ten characters, for example "0x80000040", which fits the buffer with its
// terminator.
std::string Hex(DWORD value) {
    char text[16];
    wsprintfA(text, "0x%08lX", static_cast<unsigned long>(value));
    return text;
}

// Names the template in gtest's messages instead of dumping its bytes.
void PrintTo(const ExpectedTemplate& t, std::ostream* os) {
    *os << "template " << t.templateId << " (" << t.name << ")";
}

// Holds no state: each test loads its own template, so the screens can be checked in any order or
// one at a time.
class TemplateTest : public testing::TestWithParam<ExpectedTemplate> {};

// Brings three sources together: the table for places and kinds, the script for caption and texts,
// and the compiled resource as the thing under test. An edit to the script that moves, adds or
// reorders a control therefore needs the same edit in the table.
TEST_P(TemplateTest, MatchesExpectedTable) {
    const ExpectedTemplate& want = GetParam();
    DialogTemplate got;
    std::string error;
    // A null name stands for the running program, which holds the templates. The test stops here
    // on failure, since nothing below makes sense without a loaded template.
    ASSERT_TRUE(LoadDialogTemplate(GetModuleHandleA(NULL), want.templateId, &got, &error)) << error;

    // Header: classic template, the common screen properties.
    EXPECT_FALSE(got.extended) << "classic DIALOG template expected";
    const ScriptDialog& script = ScriptTemplate(want.templateId);
    EXPECT_EQ(script.caption, got.caption);
    EXPECT_EQ(want.cx, got.cx);
    EXPECT_EQ(want.cy, got.cy);
    // Includes styles that must be absent, such as WS_CHILD, WS_THICKFRAME and the minimize and
    // maximize boxes. Left out of the mask, they could appear in a template unnoticed.
    const DWORD dialogMask = WS_POPUP | WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                             WS_MINIMIZEBOX | WS_MAXIMIZEBOX | DS_MODALFRAME | DS_3DLOOK | DS_SETFONT;
    // DS_SETFONT says that the template carries a font, which the checks on size and name below
    // depend on.
    const DWORD dialogStyle =
        (want.popup ? WS_POPUP : 0) | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_3DLOOK | DS_SETFONT;
    EXPECT_EQ(Hex(dialogStyle), Hex(got.style & dialogMask)) << "dialog style " << Hex(got.style);
    // The comparison above already covers this bit; the separate line names the reason when it
    // fails.
    EXPECT_EQ(0u, got.style & WS_SYSMENU) << "no system menu";
    EXPECT_EQ(0u, got.exStyle);
    EXPECT_TRUE(got.hasFont);
    EXPECT_EQ(8, got.pointSize);
    EXPECT_EQ("MS Sans Serif", got.fontName);
    // A template names its menu by number or by text. Both have to be missing, because either
    // alone would attach one; the window class below follows the same rule.
    EXPECT_FALSE(got.menu.isOrdinal || !got.menu.name.empty()) << "no menu";
    EXPECT_FALSE(got.windowClass.isOrdinal || !got.windowClass.name.empty()) << "standard dialog class";

    // Controls, in template order, with the script's texts.
    ASSERT_EQ(want.count, got.items.size());
    // The loop uses one index for the table, the compiled items and the script's controls, so all
    // three must have the same length before it starts.
    ASSERT_EQ(want.count, script.controls.size());
    for (size_t i = 0; i < want.count; ++i) {
        const ExpectedControl& w = want.controls[i];
        const DialogItem& g = got.items[i];
        const KindStyle expected = StyleOf(w.kind);
        // Most labels share the identifier -1, so the index and the text are added to tell which
        // control a failure is about.
        SCOPED_TRACE("template " + std::to_string(want.templateId) + ", control #" + std::to_string(i) +
                     " (id " + std::to_string(w.id) + ", \"" + script.controls[i].text + "\")");
        EXPECT_EQ(w.id, g.id);
        // The script is compared as well as the compiled item. If the two disagreed in order, the
        // text comparison below would set one control's text against another's.
        EXPECT_EQ(w.id, script.controls[i].id);
        EXPECT_EQ(expected.className, ItemClassName(g));
        // A title can also be a number that refers to another resource, such as an icon. These
        // controls must hold real text, or the comparison with the script would look at an empty
        // name.
        EXPECT_FALSE(g.title.isOrdinal);
        EXPECT_EQ(script.controls[i].text, g.title.name);
        EXPECT_EQ(w.x, g.x);
        EXPECT_EQ(w.y, g.y);
        EXPECT_EQ(w.cx, g.cx);
        EXPECT_EQ(w.cy, g.cy);
        // Only the bits in the kind's mask count, but the message prints the full style, so bits
        // that were ignored can still be seen. A RADIO row, for example, fails if WS_GROUP is set.
        EXPECT_EQ(Hex(expected.style), Hex(g.style & expected.mask)) << "style " << Hex(g.style);
        EXPECT_EQ(0u, g.exStyle);
        EXPECT_TRUE(g.creationData.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(AllScreens, TemplateTest, testing::ValuesIn(Templates),
                         [](const testing::TestParamInfo<ExpectedTemplate>& param) {
                             // The name and number together, so a test can be picked by either.
                             // Only letters and digits may appear here, as gtest requires.
                             return std::string(param.param.name) + std::to_string(param.param.templateId);
                         });

// The string table: the names of the work files and product.ini are fixed;
// every string of the script, the maker's name and the messages among them,
// is compiled as the script writes it.
TEST(StringTable, HoldsTheFileNamesAndTheScriptsTexts) {
    // The three names whose wording is fixed. Each begins with %1, the place for whatever goes in
    // front of the file name. This loop checks the script only; the same three appear in the list
    // below, which ties the compiled strings to the script.
    struct {
        UINT id;
        const char* text;
    } const fileNames[] = {
        {IDS_MODEM_FILE, "%1talyfrm.mdm"},
        {IDS_PRODUCT_INI, "%1product.ini"},
        {IDS_PRINT_FILE, "%1talyfrm.prt"},
    };
    for (const auto& s : fileNames) {
        EXPECT_EQ(ScriptString(s.id), s.text) << "string " << s.id;
    }
    for (UINT id : {IDS_MODEM_FILE, IDS_MAKER_NAME, IDS_MISSING_FIELD, IDS_PRODUCT_INI, IDS_PRINT_FILE,
                    IDS_PRINT_FAILED, IDS_PRINT_CAUSE_CARD_FILE, IDS_PRINT_CAUSE_CARD_WRITE,
                    IDS_PRINT_CAUSE_NO_PRINTER, IDS_PRINT_CAUSE_COPY_FOLDER, IDS_PRINT_CAUSE_UNREADABLE,
                    IDS_PRINT_CAUSE_CANNOT_START, IDS_PRINT_CAUSE_JOB_FAILED, IDS_PRINT_CAUSE_OTHER}) {
        const std::string want = ScriptString(id);
        // LoadStringA returns 0 for a string that does not exist, which would equal the length of
        // an empty expected text. Refusing empty texts keeps a missing string from passing.
        EXPECT_FALSE(want.empty()) << "string " << id;
        // Cleared so that a failed load leaves an empty text to compare. The limit is 511
        // characters and the terminator; a longer string would be cut and fail the length
        // comparison.
        char text[512] = {};
        const int length = LoadStringA(GetModuleHandleA(NULL), id, text, sizeof text);
        // LoadStringA returns the characters copied without the terminator, which is what size()
        // counts.
        EXPECT_EQ(static_cast<int>(want.size()), length) << "string " << id;
        EXPECT_EQ(want, text) << "string " << id;
    }
    // The messages that name something have the place for it.
    EXPECT_NE(ScriptString(IDS_MISSING_FIELD).find("%1"), std::string::npos);
    EXPECT_NE(ScriptString(IDS_PRINT_FAILED).find("%1"), std::string::npos);
}

// The sentences that name the product hold its placeholder.
TEST(ScriptTexts, TheProductSentencesHoldThePlaceholder) {
    // Pairs of template and control, because IDC_PRODUCT_TEXT occurs on two screens and the
    // identifier alone would not say which sentence is meant.
    const struct {
        int templateId;
        int controlId;
    } sentences[] = {
        {DLG_METHOD, IDC_METHOD_TEXT}, {DLG_SUCCESS, IDC_PRODUCT_TEXT}, {DLG_REMINDER, IDC_PRODUCT_TEXT}};
    for (const auto& sentence : sentences) {
        // Without this flag a control that was removed or renumbered would pass, since the
        // placeholder check would simply not run.
        bool found = false;
        for (const ScriptControl& control : ScriptTemplate(sentence.templateId).controls) {
            if (control.id == sentence.controlId) {
                found = true;
                EXPECT_NE(control.text.find("%1"), std::string::npos) << control.text;
            }
        }
        EXPECT_TRUE(found) << "template " << sentence.templateId << " control " << sentence.controlId;
    }
}

// The script reader on a small script: comments and preprocessor lines,
// the identifiers' values, a control over two lines, "" and \n in texts.
TEST(ResourceScriptReader, ReadsStringsCaptionsAndControls) {
    // Three ways to write a value: plain, followed by a comment, and in brackets. The results 7, 3
    // and 12 are looked for below.
    const std::string header = "#define DLG_X 7\n#define IDS_A 3 // a string\n#define IDC_Y (12)\n";
    // The first line would count as a control if comments were read, because it holds the keyword
    // and a quoted text. The first control's text has a comma inside its quotes, and its remaining
    // values go on in the next line. The C++ escapes hide one level: the reader sees "say ""hi"""
    // and a backslash followed by n.
    const std::string script =
        "// CONTROL \"not this\", 1\n"
        "#define TF 1\n"
        "STRINGTABLE\nBEGIN\n    IDS_A \"say \"\"hi\"\"\"\n    9 \"nine\"\nEND\n"
        "DLG_X DIALOG 0, 0, 10, 10\nSTYLE TF\nCAPTION \"Line\\nTwo\"\nFONT 8, \"F\"\nBEGIN\n"
        "    CONTROL \"a, b\", IDC_Y, 0x0082,\n            1 | 2, 1, 2, 3, 4\n"
        "    CONTROL \"\", IDC_STATIC, 0x0080, 0, 5, 6, 7, 8\n"
        "END\n";
    const ResourceScript read = ParseResourceScript(script, header);
    EXPECT_EQ(read.error, "");
    ASSERT_EQ(read.strings.size(), 2u);
    EXPECT_EQ(read.strings[0], std::make_pair(3, std::string("say \"hi\"")));
    // An entry may give its number directly instead of a name from the header.
    EXPECT_EQ(read.strings[1], std::make_pair(9, std::string("nine")));
    ASSERT_EQ(read.dialogs.size(), 1u);
    EXPECT_EQ(read.dialogs[0].templateId, 7);
    // The two characters backslash and n of the script have become one line break, as the resource
    // compiler would store it.
    EXPECT_EQ(read.dialogs[0].caption, "Line\nTwo");
    ASSERT_EQ(read.dialogs[0].controls.size(), 2u);
    EXPECT_EQ(read.dialogs[0].controls[0].id, 12);
    EXPECT_EQ(read.dialogs[0].controls[0].text, "a, b");
    // IDC_STATIC is not defined in the header passed in, so the reader has to know its value by
    // itself.
    EXPECT_EQ(read.dialogs[0].controls[1].id, -1);
    // An error is reported through the result's error text, which is empty on success. A caller
    // should look at it before using the strings or dialogs.
    EXPECT_EQ(ParseResourceScript("STRINGTABLE BEGIN 1 \"open", "").error, "unterminated string");
}

// The parser on a hand-made classic template with a named class, an ordinal
// title and creation data, which the project's own templates do not use.
TEST(DialogTemplateParser, ReadsNamesOrdinalsAndCreationData) {
    // The data is an array of 16-bit words, and a DWORD takes two of them with the low half first:
    // 0x0040, 0x8000 is the style 0x80000040. The 19 words up to the font name make 38 bytes, so
    // one filler word brings the item to offset 40, a multiple of four. A change to any text
    // before it may add or remove that filler.
    const WORD bytes[] = {
        // style DS_SETFONT | WS_POPUP, exStyle 0, 1 item, x 1, y 2, cx 30, cy 40
        0x0040, 0x8000, 0x0000, 0x0000, 1,      1,      2, 30, 40,
        0x0000,                                          // no menu
        'C',    'l',    0x0000,                          // class "Cl"
        'H',    'i',    0x0000,                          // caption "Hi"
        9,      'F',    0x0000,                          // 9 point "F"
        0x0000,                                          // align the item on a DWORD
        0x0003, 0x5000, 0x0000, 0x0000,                  // style, exStyle
        5,      6,      7,      8,      0xFFFF,          // rect, id -1
        'M',    'y',    'B',    'u',    'T',    0x0000,  // class "MyBuT"
        0xFFFF, 0x0064,                                  // title: ordinal 100
        0x0002, 0xBEEF,                                  // two bytes of creation data
    };
    DialogTemplate t;
    std::string error;
    // The length is in bytes, 78 for these 39 words, and not in words.
    ASSERT_TRUE(ParseDialogTemplate(bytes, sizeof bytes, &t, &error)) << error;
    EXPECT_EQ(Hex(0x80000040), Hex(t.style));
    EXPECT_EQ("Cl", t.windowClass.name);
    EXPECT_EQ("Hi", t.caption);
    EXPECT_EQ(9, t.pointSize);
    EXPECT_EQ("F", t.fontName);
    ASSERT_EQ(1u, t.items.size());
    // The word 0xFFFF has to be read as a signed number; otherwise it would come out as 65535 and
    // not match IDC_STATIC.
    EXPECT_EQ(-1, t.items[0].id);
    // The class is written in mixed case in the data and comes back in lower case. Window class
    // names ignore case, so one spelling is enough for comparisons.
    EXPECT_EQ("mybut", ItemClassName(t.items[0]));
    EXPECT_TRUE(t.items[0].title.isOrdinal);
    // After the marker word 0xFFFF comes the number itself, 0x0064, which is 100.
    EXPECT_EQ(100, t.items[0].title.ordinal);
    EXPECT_EQ(2u, t.items[0].creationData.size());

    // Truncated anywhere inside: refused, never read past the end.
    for (size_t cut = 0; cut < sizeof bytes; cut += 2) {
        EXPECT_FALSE(ParseDialogTemplate(bytes, cut, &t, nullptr)) << "cut at " << cut;
    }
}

}  // namespace
