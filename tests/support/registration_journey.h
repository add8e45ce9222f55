// One registration driven screen by screen: each step is addressed to a
// screen of the registration by its short name ("welcome", "details",
// "required", "hardware", "method", "outside", "problem", "success",
// "reminder", "status"), which stands for the screen's dialog template; the
// names of the screens the steps ran on are kept for the test to compare.
#ifndef TALLYFORM_TESTS_REGISTRATION_JOURNEY_H
#define TALLYFORM_TESTS_REGISTRATION_JOURNEY_H

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "dialog_driver.h"

// The screen of a registration with that short name.
ScreenId RegistrationScreen(const std::string& name);

struct Journey {
    std::vector<DialogStep> steps;
    std::vector<std::string> screens;  // filled by RunJourney: the screen of each step that ran
};

// A step that runs on the named screen.
void On(Journey* journey, const char* screen, std::function<void(HWND)> act);
// A step that clicks button id on the named screen.
void Press(Journey* journey, const char* screen, int id);

// Fills the six required fields of the details (or required) form.
void FillRequired(HWND form);

// Checks that record is the one the fields FillRequired fills make: those
// fields first, RECORD_LINE_FIELDS in all, ended by CR LF.
void ExpectTheFilledRecord(const std::string& record);

// Welcome, the details (filled), hardware, then methodButton on the method screen.
void UpToMethod(Journey* journey, int methodButton);
// The same with the hardware screen answered by hardware.
void UpToMethod(Journey* journey, std::function<void(HWND)> hardware, int methodButton);
// The outside-line screen: the prefix typed, then Continue.
void Outside(Journey* journey, const char* prefix);
// The problem screen, which must show message; then act on it.
void ExpectProblem(Journey* journey, const char* message, std::function<void(HWND)> act);

// Runs show() with the journey's steps and keeps the screens they ran on.
DialogRun RunJourney(Journey* journey, const std::function<INT_PTR()>& show,
                     const std::function<bool(HWND)>& passOver = nullptr);

#endif
