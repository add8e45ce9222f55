// The two kinds of result the flow chooses its next step by, as types of
// their own: what a screen answered (the id of the button that ended it, or
// SCREEN_FAILED) and whether a delivery delivered. A delivery's status can
// never be taken for a button, whatever its number.
#ifndef TALLYFORM_FLOW_FLOW_RESULTS_H
#define TALLYFORM_FLOW_FLOW_RESULTS_H

#include "dialog/screen_common.h"
#include "resources/resource.h"

// Any button id fits; the flow names the ones it acts on.
enum class ScreenResult : long {
    Failed = SCREEN_FAILED,
    Send = ID_SEND,
    Print = ID_PRINT,
    RegisterLater = ID_REGISTER_LATER
};

inline ScreenResult ScreenAnswer(long result) { return static_cast<ScreenResult>(result); }

enum class DeliveryResult { Delivered, NotDelivered };

// A delivery writer's status: 0 delivered, anything else not.
inline DeliveryResult DeliveryOf(long status) {
    return status == 0 ? DeliveryResult::Delivered : DeliveryResult::NotDelivered;
}

#endif
