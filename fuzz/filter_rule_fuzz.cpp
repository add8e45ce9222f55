// The input filter's rule and the form text around it: the rule of every
// class (and of classes that do not exist) for every code, the date boxes'
// class, word starts at any position, and the field tables' targets, choice
// values and purchase date for any row and box texts.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "fuzz_check.h"
#include "record_fill.h"
#include "resources/resource.h"
#include "screens/field_table_text.h"
#include "screens/input_filter_text.h"

// The first draws test the filter rule by itself: one class, one code and one control id. Then a
// row with arbitrary numbers is resolved against a filled record, and the field it yields is
// written and blanked in place. Last, a purchase date is composed into that same record and one
// part is read back. Results cast to void have no property to check; those calls are there so that
// a crash or bad read shows up.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const int filterClass = input.ConsumeIntegral<int>();
    const unsigned char code = input.ConsumeIntegral<unsigned char>();
    const int controlId = input.ConsumeIntegral<int>();

    const int accepts = FilterAccepts(filterClass, code);
    FUZZ_CHECK(accepts == 0 || accepts == 1);
    // A class without a rule must let everything through, just as the two open classes do.
    if (FindFilterRule(filterClass) == NULL || filterClass == FILTER_NONE || filterClass == FILTER_ANY) {
        FUZZ_CHECK(accepts == 1);
    }
    // The comparison needs IsDigitCode to give exactly 0 or 1, not just any non-zero value. Codes
    // that are neither graphic nor white space are not held to it.
    if (filterClass == FILTER_DIGITS && (IsGraphicCode(code) || IsWhiteSpaceCode(code))) {
        FUZZ_CHECK(accepts == IsDigitCode(code));
    }
    if (filterClass != FILTER_NONE && FindFilterRule(filterClass) != NULL && (code == ':' || code == ';')) {
        // Only the classes that take anything let the separators through.
        FUZZ_CHECK(accepts == (filterClass == FILTER_ANY || filterClass == FILTER_CAPITALISE));
    }
    const int effective = EffectiveFilterClass(controlId, filterClass);
    if (controlId == IDC_MONTH || controlId == IDC_DAY || controlId == IDC_YEAR) {
        FUZZ_CHECK(effective == FILTER_DIGITS);
    } else {
        FUZZ_CHECK(effective == filterClass);
    }
    (void)FilterCapitalises(filterClass);

    const std::string text = input.ConsumeRandomLengthString(80);
    // Any size_t, so mostly far past the end of the text.
    const size_t selection = input.ConsumeIntegral<size_t>();
    (void)StartsWord(text.c_str(), selection);

    // A row of any content against a record.
    FieldDesc row;
    row.controlId = input.ConsumeIntegral<int32_t>();
    row.labelId = input.ConsumeIntegral<int32_t>();
    row.kind = input.ConsumeIntegral<int32_t>();
    row.maxLength = input.ConsumeIntegral<int32_t>();
    // Half the rows borrow a target from the real table, because a random number would seldom name
    // a field.
    row.target = input.ConsumeBool()
                     ? DetailsFieldTable[input.ConsumeIntegralInRange<size_t>(0, DetailsFieldRows - 1)].target
                     : input.ConsumeIntegral<int32_t>();
    row.filterClass = input.ConsumeIntegral<int32_t>();
    row.choiceValue = input.ConsumeIntegral<int32_t>();
    RegRecord record;
    FillRecord(&input, &record);
    size_t capacity = 0;
    char* field = FieldTarget(&record, &row, &capacity);
    if (field != NULL) {
        const char* base = reinterpret_cast<const char*>(&record);
        // The whole span must lie inside the record, since the steps below write through this
        // pointer.
        FUZZ_CHECK(field >= base && field + capacity <= base + sizeof record);
        // The capacity is the smaller of the field's width and the row's maxLength: a width of 30
        // and a maxLength of 12 give 12. A maxLength of 0 must therefore yield NULL, as the
        // capacity has to be at least 1.
        FUZZ_CHECK(capacity >= 1 &&
                   capacity == (TargetFieldWidth(row.target) < static_cast<size_t>(row.maxLength)
                                    ? TargetFieldWidth(row.target)
                                    : static_cast<size_t>(row.maxLength)));
        // The filled bytes may hold no terminator, and ChoiceIsIn is given no capacity to stop at.
        field[capacity - 1] = '\0';
        (void)ChoiceIsIn(field, row.choiceValue);
        StoreChoice(field, capacity, row.kind, row.choiceValue);
        FUZZ_CHECK(IsTerminatedWithin(field, capacity));
        // This call gets no capacity either; it relies on the terminator just checked.
        BlankSeparators(field);
        FUZZ_CHECK(strpbrk(field, ":,;") == NULL);
    } else {
        FUZZ_CHECK(capacity == 0);
    }
    (void)FindFieldRow(DetailsFieldTable, row.controlId);
    (void)FirstMissingRequiredInRecord(&record, RequiredFieldTable);

    // The purchase date from any box texts, and back.
    const std::string month = input.ConsumeRandomLengthString(4);
    const std::string day = input.ConsumeRandomLengthString(4);
    const std::string year = input.ConsumeRandomLengthString(4);
    // A size of 1 leaves room for the terminator alone, so the date must come out empty.
    const size_t dateBytes = input.ConsumeIntegralInRange<size_t>(1, sizeof record.purchaseDate);
    ComposePurchaseDate(month.c_str(), day.c_str(), year.c_str(), record.purchaseDate, dateBytes);
    FUZZ_CHECK(IsTerminatedWithin(record.purchaseDate, dateBytes));
    // Drawn without regard to the date's length, so it may lie beyond the end of the text.
    const size_t position = input.ConsumeIntegralInRange<size_t>(0, 40);
    char part[DATE_BOX_CHARS + 1];
    PurchaseDatePart(record.purchaseDate, position, part, sizeof part);
    FUZZ_CHECK(strlen(part) <= DATE_BOX_CHARS);
    return 0;
}
