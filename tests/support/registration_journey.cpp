#include "registration_journey.h"

#include <gtest/gtest.h>

#include "resources/resource.h"

namespace {

struct NamedScreen {
    const char* name;
    int templateId;
};

const NamedScreen kScreens[] = {
    {"welcome", DLG_WELCOME},   {"details", DLG_DETAILS},   {"required", DLG_REQUIRED},
    {"hardware", DLG_HARDWARE}, {"method", DLG_METHOD},     {"outside", DLG_OUTSIDE_LINE},
    {"problem", DLG_PROBLEM},   {"success", DLG_SUCCESS},   {"reminder", DLG_REMINDER},
    {"status", DLG_STATUS},
};

}  // namespace

ScreenId RegistrationScreen(const std::string& name) {
    for (const NamedScreen& screen : kScreens) {
        if (name == screen.name) {
            return TemplateScreen(screen.templateId, name);
        }
    }
    ADD_FAILURE() << "no screen is called \"" << name << "\"";
    return CaptionScreen(name);
}

void On(Journey* journey, const char* screen, std::function<void(HWND)> act) {
    journey->steps.push_back(On(RegistrationScreen(screen), std::move(act)));
}

void Press(Journey* journey, const char* screen, int id) {
    On(journey, screen, [id](HWND d) { Click(d, id); });
}

void FillRequired(HWND form) {
    SetText(form, IDC_FIRST_NAME, "Anne");
    SetText(form, IDC_LAST_NAME, "Marie");
    SetText(form, IDC_ADDRESS, "12 Main St.");
    SetText(form, IDC_CITY, "Fairhaven");
    SetText(form, IDC_STATE, "OR");
    SetText(form, IDC_ZIP, "97555");
}

DialogRun RunJourney(Journey* journey, const std::function<INT_PTR()>& show,
                     const std::function<bool(HWND)>& passOver) {
    DialogRun run = RunDialogs(show, journey->steps, passOver);
    journey->screens = run.stepScreens;
    return run;
}
