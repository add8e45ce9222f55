// The product's own words on the screens: the maker's name of product.ini in
// place of the built-in one wherever a screen shows it, and the host's
// replacements of titles and control texts from its "Screen ..." sections,
// within their bounds. Driven through the real screens.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdio.h>

#include <functional>
#include <string>
#include <vector>

#include "delivery/print_failure.h"
#include "delivery/transmission.h"
#include "dialog/screen_texts.h"
#include "dialog/screen_texts_text.h"
#include "record/maker_capitals_text.h"
#include "dialog_driver.h"
#include "dialog_template.h"
#include "fake_dovirir.h"
#include "fixed_text.h"
#include "required_fields.h"
#include "resources/resource.h"
#include "scratch_dir.h"
#include "screen_fixture.h"
#include "screen_shows.h"
#include "state/module_state.h"
#include "survey/hardware_screen.h"

namespace {

struct Screen {
    const char* name;
    int (*show)(HWND owner, RegRecord* record);
    int templateId;
    int ending;  // a command that ends the screen
};


const Screen Screens[] = {
    {"Welcome", ShowWelcome, DLG_WELCOME, ID_REGISTER_LATER},
    {"Details", ShowDetails, DLG_DETAILS, ID_REGISTER_NOW},
    {"Required", ShowRequired, DLG_REQUIRED, ID_REGISTER_NOW},
    {"Hardware", ShowHardware, DLG_HARDWARE, IDOK},
    {"Method", ShowMethod, DLG_METHOD, ID_REGISTER_LATER},
    {"OutsideLine", ShowOutsideLine, DLG_OUTSIDE_LINE, ID_CONTINUE},
    {"Problem", ShowProblemOfNoModem, DLG_PROBLEM, ID_REGISTER_LATER},
    {"Success", ShowSuccess, DLG_SUCCESS, ID_CONTINUE},
    {"Reminder", ShowReminder, DLG_REMINDER, ID_CONTINUE},
};

// What a screen showed: its title and the text of each control, in
// template order.
struct Shown {
    std::string title;
    std::vector<std::string> texts;
};

Shown ShownBy(HWND screen) {
    Shown shown;
    shown.title = Caption(screen);
    for (HWND child = GetWindow(screen, GW_CHILD); child != NULL; child = GetWindow(child, GW_HWNDNEXT)) {
        shown.texts.push_back(GetText(child));
    }
    return shown;
}

int Count(const std::string& text, const std::string& word) {
    int count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) {
        ++count;
    }
    return count;
}

std::string BuiltInMaker() {
    char name[64] = {};
    LoadStringA(moduleInstance, IDS_MAKER_NAME, name, sizeof name);
    return name;
}

class ScreenTexts : public testing::Test, public ScreenFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.Ok());
        Put(record.productName, "Testbed Racer");
        Put(record.makerName, BuiltInMaker().c_str());
        FillRequiredFields(&record);
        Put(record.productIniPath, scratch.File("product.ini").c_str());
        FakeDovirirReset();
    }

    void WriteProductIni(const std::string& text) {
        FILE* out = fopen(record.productIniPath, "wb");
        ASSERT_NE(out, nullptr);
        fwrite(text.data(), 1, text.size(), out);
        fclose(out);
    }

    // The text of the message the required form shows when Register Now is
    // pressed with the city empty (the city is then typed and the form left).
    std::string MissingCityPrompt() {
        record.city[0] = '\0';
        std::string told;
        RunDialogs([&] { return static_cast<INT_PTR>(ShowRequired(owner, &record)); },
                   {[](HWND d) { Click(d, ID_REGISTER_NOW); },
                    [&](HWND box) {
                        told = MessageBoxText(box);
                        PressCommand(box, IDOK);
                    },
                    [](HWND d) {
                        SetText(d, IDC_CITY, "Fairhaven");
                        Click(d, ID_REGISTER_NOW);
                    }});
        return told;
    }

    Shown Show(const Screen& screen) {
        Shown shown;
        DialogRun run =
            RunDialogs([&] { return static_cast<INT_PTR>(screen.show(owner, &record)); }, {[&](HWND d) {
                           shown = ShownBy(d);
                           PressCommand(d, screen.ending);
                       }});
        EXPECT_FALSE(run.timedOut) << screen.name;
        return shown;
    }

    ScratchTempDir scratch;
};

// Every built-in maker's name, and its capitals form, gives way to the
// name product.ini gives, on every screen; where the built-in name is not,
// nothing changes.
TEST_F(ScreenTexts, TheMakersNameReplacesTheBuiltInOneOnEveryScreen) {
    const std::string builtIn = BuiltInMaker();
    char builtInCapitals[64];
    MakerCapitalsOf(builtIn.c_str(), builtInCapitals, sizeof builtInCapitals);
    ASSERT_FALSE(builtIn.empty());
    Put(record.makerName, "Quokka Interactive Ltd.");
    Put(record.makerCapitals, "QUOKKA");
    int replaced = 0;
    for (const Screen& screen : Screens) {
        SCOPED_TRACE(screen.name);
        DialogTemplate tmpl;
        ASSERT_TRUE(LoadDialogTemplate(moduleInstance, screen.templateId, &tmpl));
        const Shown shown = Show(screen);
        EXPECT_EQ(Count(shown.title, "Quokka Interactive Ltd."), Count(tmpl.caption, builtIn));
        EXPECT_EQ(Count(shown.title, builtIn), 0);
        ASSERT_EQ(shown.texts.size(), tmpl.items.size());
        for (size_t i = 0; i < tmpl.items.size(); ++i) {
            const std::string& was = tmpl.items[i].title.name;
            const int names = Count(was, builtIn);
            const int capitals = Count(was, builtInCapitals);
            replaced += names + capitals;
            if (names + capitals == 0) {
                continue;
            }
            EXPECT_EQ(Count(shown.texts[i], "Quokka Interactive Ltd."), names) << was;
            EXPECT_EQ(Count(shown.texts[i], "QUOKKA"), capitals) << was;
            EXPECT_EQ(Count(shown.texts[i], builtIn), 0) << was;
        }
    }
    EXPECT_GT(replaced, 0) << "no screen names the built-in maker";
}

TEST_F(ScreenTexts, WithoutAMakerOfItsOwnEveryScreenShowsItsTemplate) {
    for (const Screen& screen : Screens) {
        SCOPED_TRACE(screen.name);
        DialogTemplate tmpl;
        ASSERT_TRUE(LoadDialogTemplate(moduleInstance, screen.templateId, &tmpl));
        const Shown shown = Show(screen);
        if (tmpl.caption.find("%1") == std::string::npos) {
            EXPECT_EQ(shown.title, tmpl.caption);
        }
        for (size_t i = 0; i < tmpl.items.size(); ++i) {
            const std::string& was = tmpl.items[i].title.name;
            if (tmpl.items[i].id == IDC_STATIC && !was.empty()) {
                EXPECT_EQ(shown.texts[i], was);
            }
        }
    }
}

// The host's replacements: by title, identifier and number of the control
// without one; a line break as "\n"; a missing, empty or oversized value,
// an edit field and a section of another screen leave the built-in text.
TEST_F(ScreenTexts, TheHostsTextsReplaceTitlesAndControlsWithinTheirBounds) {
    const std::string longest(SCREEN_TEXT_CHARS, 'w');
    const std::string tooLong(SCREEN_TEXT_CHARS + 1, 'x');
    WriteProductIni(
        "[Screen DLG_METHOD]\r\n"
        "Title = Registering %1\r\n"
        "166 = Choose how to register %1:\r\n"
        "Text 1 = \"If you are online \"\r\n"
        "Text 4 = Click Send to register over the Internet.\\nIt is free.\r\n"
        "123 = \r\n"
        "124 = " +
        tooLong +
        "\r\n"
        "162 = " +
        longest +
        "\r\n"
        "[Screen DLG_DETAILS]\r\n"
        "101 = typed by the host\r\n"
        "146 = Given name:\r\n"
        "[Screen DLG_WELCOME]\r\n"
        "Text 1 = WELCOME!\r\n");
    DialogTemplate tmpl;
    ASSERT_TRUE(LoadDialogTemplate(moduleInstance, DLG_METHOD, &tmpl));
    std::string shownTitle;
    std::vector<std::string> shown;
    RunDialogs([&] { return static_cast<INT_PTR>(ShowMethod(owner, &record)); }, {[&](HWND d) {
                   shownTitle = Caption(d);
                   shown = ShownBy(d).texts;
                   EXPECT_EQ(GetItemText(d, IDC_METHOD_TEXT), "Choose how to register Testbed Racer:");
                   EXPECT_EQ(GetItemText(d, ID_SEND), "&Send");
                   EXPECT_EQ(GetItemText(d, ID_PRINT), "&Print");
                   EXPECT_EQ(GetItemText(d, ID_REGISTER_LATER), longest);
                   Click(d, ID_REGISTER_LATER);
               }});
    // The title takes no product name: only the screens' own sentences do.
    EXPECT_EQ(shownTitle, "Registering %1");
    ASSERT_EQ(shown.size(), tmpl.items.size());
    EXPECT_EQ(shown[0], "If you are online ");
    // The fourth control without an identifier: the first explanation.
    int unnamed = 0;
    for (size_t i = 0; i < tmpl.items.size(); ++i) {
        if (tmpl.items[i].id == IDC_STATIC && ++unnamed == 4) {
            EXPECT_EQ(shown[i], "Click Send to register over the Internet.\nIt is free.");
        } else if (tmpl.items[i].id == IDC_STATIC && unnamed != 1) {
            EXPECT_EQ(shown[i], tmpl.items[i].title.name);
        }
    }

    RunDialogs([&] { return static_cast<INT_PTR>(ShowDetails(owner, &record)); }, {[&](HWND d) {
                   EXPECT_EQ(GetItemText(d, IDC_INTERNET), "") << "an edit field shows only the user's entry";
                   EXPECT_EQ(GetItemText(d, IDC_LABEL_FIRST_NAME), "Given name:");
                   Click(d, ID_REGISTER_NOW);
               }});
    RunDialogs([&] { return static_cast<INT_PTR>(ShowSuccess(owner, &record)); }, {[&](HWND d) {
                   DialogTemplate success;
                   ASSERT_TRUE(LoadDialogTemplate(moduleInstance, DLG_SUCCESS, &success));
                   EXPECT_EQ(Caption(d), success.caption) << "another screen's section does not apply";
                   Click(d, ID_CONTINUE);
               }});
}

// The status window of a transmission is reworded the same way (a host that
// sends over TCP: no modem).
TEST_F(ScreenTexts, TheStatusWindowTakesTheHostsTitle) {
    WriteProductIni("[Screen DLG_STATUS]\r\nTitle = Transmission Status\r\n");
    Put(record.modemFilePath, scratch.File("talyfrm.mdm").c_str());
    std::string title;
    FakeDovirirGetScript()->progressCount = 1;
    FakeDovirirGetScript()->progressCode[0] = 1;
    FakeDovirirGetScript()->sendHook = [](int, LONG, void* context) {
        *static_cast<std::string*>(context) = Caption(statusWindow);
    };
    FakeDovirirGetScript()->sendHookContext = &title;
    EXPECT_EQ(TransmitRegistration(owner, &record), 0);
    EXPECT_EQ(title, "Transmission Status");
}

// A missing-field prompt names the field by the label the host gave it.
TEST_F(ScreenTexts, TheMissingFieldPromptNamesTheHostsLabel) {
    WriteProductIni("[Screen DLG_REQUIRED]\r\n149 = Town:\r\n");
    std::string told = MissingCityPrompt();
    EXPECT_NE(told.find("your Town so"), std::string::npos) << told;
}

// The maker's words are replaced as whole words only, both forms in one
// pass, and a result that would not fit leaves the text as it was.
TEST(ScreenTextRoutines, ReplaceTheMakersWholeWordsWithinTheCapacity) {
    const struct {
        const char* text;
        size_t capacity;
        int whole;
        const char* result;
    } cases[] = {
        {"Brellwick Electronic Registration", 256, 1, "Quokka Electronic Registration"},
        {"May Brellwick's staff call?", 256, 1, "May Quokka's staff call?"},
        {"Brellwicks and XBrellwick and Brellwick2 stay", 256, 1,
         "Brellwicks and XBrellwick and Brellwick2 stay"},
        {"FREE BRELLWICK GAMES from Brellwick", 256, 1, "FREE QUOKKA GAMES from Quokka"},
        {"brellwick is no name", 256, 1, "brellwick is no name"},
        {"Brellwick", 7, 1, "Quokka"},
        {"Brellwick", 6, 0, "Brellwick"},  // "Quokka" needs 7 bytes
        {"", 1, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        char text[300] = {};
        snprintf(text, sizeof text, "%s", c.text);
        EXPECT_EQ(ReplaceMakerWords(text, c.capacity, "Brellwick", "Quokka", "BRELLWICK", "QUOKKA"), c.whole);
        EXPECT_STREQ(text, c.result);
    }
    // The new name holding the old one is not replaced again.
    char text[64] = "Brellwick";
    EXPECT_EQ(ReplaceMakerWords(text, sizeof text, "Brellwick", "Brellwick Brellwick", "BRELLWICK", "B"), 1);
    EXPECT_STREQ(text, "Brellwick Brellwick");
}

TEST(ScreenTextRoutines, AValueIsAScreenTextWithinItsBounds) {
    const std::string longest(SCREEN_TEXT_CHARS, 'w');
    const struct {
        std::string value;
        int taken;
        std::string text;
    } cases[] = {
        {"Send", 1, "Send"}, {"One\\nTwo", 1, "One\nTwo"}, {"ends in \\", 1, "ends in \\"},
        {"", 0, ""},         {longest, 1, longest},        {longest + "w", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.substr(0, 20));
        char text[SCREEN_TEXT_CHARS + 1] = {'x'};
        EXPECT_EQ(ScreenTextFromValue(c.value.c_str(), text, sizeof text), c.taken);
        EXPECT_EQ(std::string(text), c.text);
    }
    char key[16];
    ScreenControlKey(166, 3, key, sizeof key);
    EXPECT_STREQ(key, "166");
    ScreenControlKey(-1, 3, key, sizeof key);
    EXPECT_STREQ(key, "Text 3");
    char capitals[16];
    MakerCapitalsOf("M\xfcller & Co.", capitals, sizeof capitals);
    EXPECT_STREQ(capitals, "M\xfcLLER & CO.");
    MakerCapitalsOf("abcdef", capitals, 4);
    EXPECT_STREQ(capitals, "ABC");
}

// The messages in the host's words: the missing-field message and a failed
// print's message and cause; the names of the work files are no message.
TEST_F(ScreenTexts, TheMessagesTakeTheHostsWords) {
    WriteProductIni(
        "[Messages]\r\n"
        "IDS_MISSING_FIELD = Bitte %1 angeben.\r\n"
        "IDS_PRINT_FAILED = Nicht gedruckt: %1\r\n"
        "IDS_PRINT_CAUSE_NO_PRINTER = kein Drucker.\r\n"
        "IDS_PRINT_FILE = C:\\elsewhere\\%1\r\n");
    std::string told = MissingCityPrompt();
    EXPECT_EQ(told, "Bitte City angeben.");

    Put(record.printFilePath, "%1talyfrm.prt");
    FakeDovirirGetScript()->printResult = 1;
    RunDialogs([&] { return static_cast<INT_PTR>(PrintRegistrationOrTell(owner, &record)); }, {[&](HWND box) {
                   EXPECT_EQ(GetWindow(box, GW_OWNER), static_cast<HWND>(owner));
                   EXPECT_EQ(Caption(box), "Testbed Racer");
                   told = MessageBoxText(box);
                   PressCommand(box, IDOK);
               }});
    EXPECT_EQ(told, "Nicht gedruckt: kein Drucker.");

    char fileName[64];
    LoadProductMessage(&record, IDS_PRINT_FILE, fileName, sizeof fileName);
    EXPECT_STREQ(fileName, "%1talyfrm.prt");
}

}  // namespace
