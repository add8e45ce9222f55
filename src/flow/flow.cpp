// One registration: prepares the record, shows the screens in their order,
// delivers by modem or on paper, and reports the outcome. Every next step is
// chosen from the result of the last screen (or the last print) alone.
#include "flow/flow.h"

#include <string.h>

#include "delivery/modem_file.h"
#include "delivery/print_failure.h"
#include "delivery/record_completion.h"
#include "delivery/transmission.h"
#include "dialog/screen_common.h"
#include "flow/flow_results.h"
#include "record/product_config.h"
#include "record/record_resources.h"
#include "resources/resource.h"
#include "screens/forms.h"
#include "state/module_state.h"
#include "screens/simple_screens.h"
#include "state/module_state.h"
#include "survey/hardware_screen.h"
#include "survey/survey.h"

namespace {

struct FlowState {
    ScreenResult currentResult;  // the last screen's answer
    int missingRequired;
    int isRegistered;
    int isBypassed;
};

// Send loop: outside line, record file, transmission, then the success or
// problem screen. Returns 0 when the flow goes on to the print loop with
// currentResult, nonzero when the registration ends here.
int RunSendLoop(HWND hostWindow, RegRecord* record, FlowState* flow) {
    while (flow->currentResult == ScreenResult::Send) {
        flow->currentResult = ScreenAnswer(ShowOutsideLine(hostWindow, record));
        if (flow->currentResult == ScreenResult::Failed) {
            return 1;  // no dial string was confirmed: nothing is dialled
        }
        if (flow->currentResult == ScreenResult::RegisterLater) {
            // Closing the outside-line screen leaves like Register Later:
            // nothing is dialled, neither an empty nor an earlier dial string.
            flow->isBypassed = 1;
            return 1;
        }
        if (DeliveryOf(WriteModemFile(record)) != DeliveryResult::Delivered) {
            // Nothing can be transmitted; the registration ends quietly,
            // neither delivered nor bypassed.
            return 1;
        }
        const LONG error = TransmitRegistration(hostWindow, record);
        if (DeliveryOf(error) == DeliveryResult::Delivered) {
            flow->currentResult = ScreenAnswer(ShowSuccess(hostWindow, record));
            flow->isRegistered = 1;
        } else {
            flow->currentResult = ScreenAnswer(ShowProblem(hostWindow, error, record));
            if (flow->currentResult == ScreenResult::RegisterLater) {
                flow->isBypassed = 1;
                return 1;
            }
        }
    }
    return 0;
}

// Print loop: print, then the reminder after the first successful print.
void RunPrintLoop(HWND hostWindow, RegRecord* record, FlowState* flow) {
    while (flow->currentResult == ScreenResult::Print) {
        // A failed print is told to the user before the registration ends.
        if (DeliveryOf(PrintRegistrationOrTell(hostWindow, record)) != DeliveryResult::Delivered) {
            flow->isBypassed = 1;
            return;
        }
        if (flow->isRegistered) {
            return;  // a copy after a transmission, or the reminder's reprint
        }
        flow->currentResult = ScreenAnswer(ShowReminder(hostWindow, record));
        flow->isRegistered = 1;
    }
}

// The screens up to the choice of delivery, then the delivery loops.
// Returns as soon as the registration ends.
//
// A screen that cannot be shown ends the registration: before any delivery
// as neither delivered nor bypassed (the user decided nothing, as when the
// record file cannot be written), after one as delivered. So nothing is
// dialled or printed that the user has not seen and confirmed. The method,
// problem, success and reminder screens end the flow that way already: -1
// is none of the results that lead on.
void RunScreens(HWND hostWindow, RegRecord* record, FlowState* flow) {
    const int welcome = ShowWelcome(hostWindow, record);
    if (welcome == SCREEN_FAILED) {
        return;
    }
    if (welcome == ID_REGISTER_LATER) {
        flow->isBypassed = 1;
        return;
    }
    if (ShowDetailsForm(hostWindow, record, &flow->missingRequired) == SCREEN_FAILED) {
        return;
    }
    if (flow->missingRequired && ShowRequiredForm(hostWindow, record) == SCREEN_FAILED) {
        return;
    }
    // The hardware screen's answer is not used, but the user must have seen
    // what is sent before anything is.
    if (ShowHardware(hostWindow, record) == SCREEN_FAILED) {
        return;
    }
    flow->currentResult = ScreenAnswer(ShowMethod(hostWindow, record));
    if (flow->currentResult == ScreenResult::RegisterLater) {
        flow->isBypassed = 1;
        return;
    }
    // The record is complete for the method chosen; the writers only read
    // it. Each delivery completes it again just before it writes (which
    // changes nothing more), so that what goes out is the record as it
    // stands then.
    if (flow->currentResult == ScreenResult::Send || flow->currentResult == ScreenResult::Print) {
        CompleteRecord(record, flow->currentResult == ScreenResult::Print ? DeliveryMethod::Paper
                                                                          : DeliveryMethod::Modem);
    }
    if (RunSendLoop(hostWindow, record, flow) == 0) {
        RunPrintLoop(hostWindow, record, flow);
    }
}

}  // namespace

void PrepareRecord(RegRecord* record) {
    LoadRecordResources(record, moduleInstance);
    ReadProductConfig(record);
    LoadRecordResources(record, moduleInstance);
}

RegOutcome RunRegistration(HWND hostWindow, RegRecord* record) {
    FlowState flow = {ScreenResult::Failed, 0, 0, 0};
    // An answer counts for the registration whose hardware screen gave it.
    disclosureAnswered = 0;

    memset(record->configCode, 'X', CONFIG_CODE_CHARS);
    record->configCode[CONFIG_CODE_CHARS] = '\0';
    SurveyHardware(record);

    RunScreens(hostWindow, record, &flow);

    const RegOutcome outcome = {flow.isRegistered, flow.isBypassed};
    return outcome;
}
