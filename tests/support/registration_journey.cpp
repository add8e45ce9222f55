/*
 * Builds a journey as a list of steps, each tying an action to a dialog template, and then plays
 * that list against the real dialogs. The builders only append, so the order of the calls is the
 * order of the screens, and nothing is clicked before RunJourney hands the steps to RunDialogs and
 * stores the screens they ran on.
 */
#include "registration_journey.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/record_fields.h"
#include "resources/resource.h"

namespace {

struct NamedScreen {
    const char* name;
    int templateId;
};

const NamedScreen Screens[] = {
    {"welcome", DLG_WELCOME},   {"details", DLG_DETAILS}, {"required", DLG_REQUIRED},
    {"hardware", DLG_HARDWARE}, {"method", DLG_METHOD},   {"outside", DLG_OUTSIDE_LINE},
    {"problem", DLG_PROBLEM},   {"success", DLG_SUCCESS}, {"reminder", DLG_REMINDER},
    {"status", DLG_STATUS},
};

}  // namespace

ScreenId RegistrationScreen(const std::string& name) {
    for (const NamedScreen& screen : Screens) {
        if (name == screen.name) {
            return TemplateScreen(screen.templateId, name);
        }
    }
    // ADD_FAILURE marks the test failed but lets it go on, so a screen to return is still needed.
    ADD_FAILURE() << "no screen is called \"" << name << "\"";
    return CaptionScreen(name);
}

void On(Journey* journey, const char* screen, std::function<void(HWND)> act) {
    journey->steps.push_back(On(RegistrationScreen(screen), std::move(act)));
}

void Press(Journey* journey, const char* screen, int id) {
    On(journey, screen, [id](HWND d) { Click(d, id); });
}

// ExpectTheFilledRecord compares with these same texts, so the two must change together.
void FillRequired(HWND form) {
    SetText(form, IDC_FIRST_NAME, "Anne");
    SetText(form, IDC_LAST_NAME, "Marie");
    SetText(form, IDC_ADDRESS, "12 Main St.");
    SetText(form, IDC_CITY, "Fairhaven");
    SetText(form, IDC_STATE, "OR");
    SetText(form, IDC_ZIP, "97555");
}

void ExpectTheFilledRecord(const std::string& record) {
    static const char start[] = "TF1BRW\tAnne\tMarie\t12 Main St.\tFairhaven\tOR\t97555\t";
    // rfind from position 0 can match only at the start, so 0 means that the record begins with
    // these fields.
    EXPECT_EQ(record.rfind(start, 0), 0u) << record;
    EXPECT_EQ(std::count(record.begin(), record.end(), '\t'), RECORD_LINE_FIELDS - 1) << record;
    // Stops here on a shorter record, where size() - 2 would wrap round and substr would throw.
    ASSERT_GE(record.size(), 2u);
    EXPECT_EQ(record.substr(record.size() - 2), "\r\n");
}

void UpToMethod(Journey* journey, int methodButton) {
    UpToMethod(
        journey, [](HWND d) { Click(d, IDOK); }, methodButton);
}

void UpToMethod(Journey* journey, std::function<void(HWND)> hardware, int methodButton) {
    Press(journey, "welcome", ID_REGISTER_NOW);
    On(journey, "details", [](HWND d) {
        FillRequired(d);
        Click(d, ID_REGISTER_NOW);
    });
    On(journey, "hardware", hardware);
    Press(journey, "method", methodButton);
}

void Outside(Journey* journey, const char* prefix) {
    // Keeps the pointer, not the text, so prefix must live until the journey runs; a string
    // literal does.
    On(journey, "outside", [prefix](HWND d) {
        SetText(d, IDC_PREFIX, prefix);
        Click(d, ID_CONTINUE);
    });
}

void ExpectProblem(Journey* journey, const char* message, std::function<void(HWND)> act) {
    std::string expected = message;
    On(journey, "problem", [expected, act](HWND d) {
        EXPECT_EQ(GetItemText(d, IDC_MESSAGE), expected);
        act(d);
    });
}

DialogRun RunJourney(Journey* journey, const std::function<INT_PTR()>& show,
                     const std::function<bool(HWND)>& passOver) {
    DialogRun run = RunDialogs(show, journey->steps, passOver);
    journey->screens = run.stepScreens;
    return run;
}
