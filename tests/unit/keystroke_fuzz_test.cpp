// Keystroke fuzzing through the real forms: seeded random sequences of
// typed characters (every code from 1 to 255, and 0), clipboard pastes and
// WM_SETTEXT of random bytes, caret moves, Enter and Shift+Enter, on every
// field of the details and the required-information form. Whatever was put
// in, the stored record keeps every value within its field, holds no ':',
// ',' or ';' in any field the forms write, and makes a record line of
// exactly the line's fields.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdint.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "state/module_state.h"
#include "delivery/card_code_text.h"
#include "delivery/modem_file_text.h"
#include "dialog_driver.h"
#include "record/reg_record.h"
#include "resources/resource.h"
#include "screen_fixture.h"
#include "screens/field_table_text.h"
#include "screens/forms.h"

namespace {

enum { SEEDS = 4, BATCHES = 24, ACTIONS_PER_BATCH = 40 };

// Random bytes from 1 to 255, every third one of those that break records
// and forms (separators, tab, line breaks, placeholders, digits).
std::string RandomBytes(std::mt19937* random, size_t maxLength) {
    static const char tellingCharacters[] = ":,;\t\r\n%1 0-.";
    std::uniform_int_distribution<int> length(0, static_cast<int>(maxLength));
    std::uniform_int_distribution<int> byte(1, 255);
    std::uniform_int_distribution<int> telling(0, static_cast<int>(sizeof tellingCharacters) - 2);
    std::string text(static_cast<size_t>(length(*random)), ' ');
    for (char& c : text) {
        c = byte(*random) % 3 == 0 ? tellingCharacters[telling(*random)] : static_cast<char>(byte(*random));
    }
    return text;
}

void Paste(HWND control, const std::string& text) {
    if (!OpenClipboard(GetParent(control))) {
        return;
    }
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (block != NULL) {
        memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
        GlobalUnlock(block);
        if (SetClipboardData(CF_TEXT, block) == NULL) {
            GlobalFree(block);
        }
    }
    CloseClipboard();
    SendMessageA(control, WM_PASTE, 0, 0);
}

// The edit controls of a form that its table binds.
std::vector<int> BoundEdits(HWND form, const FieldDesc* table) {
    std::vector<int> ids;
    for (const FieldDesc* row = table; row->controlId != 0; ++row) {
        if (row->kind == FIELD_TEXT && GetDlgItem(form, row->controlId) != NULL) {
            ids.push_back(row->controlId);
        }
    }
    return ids;
}

// One batch of random input on random bound fields. Typed characters,
// pastes, set texts and caret moves act at once; the batch ends with Enter
// or Shift+Enter on a field, which the modal loop takes next.
DialogStep Batch(std::mt19937* random, const FieldDesc* table, int* actions) {
    return [random, table, actions](HWND form) {
        const std::vector<int> ids = BoundEdits(form, table);
        ASSERT_FALSE(ids.empty());
        std::uniform_int_distribution<size_t> pick(0, ids.size() - 1);
        std::uniform_int_distribution<int> kind(0, 99);
        std::uniform_int_distribution<int> code(0, 255);
        for (int i = 0; i < ACTIONS_PER_BATCH; ++i, ++*actions) {
            HWND control = GetDlgItem(form, ids[pick(*random)]);
            const int what = kind(*random);
            if (what < 65) {
                SendMessageA(control, WM_CHAR, static_cast<WPARAM>(code(*random)), 1);
            } else if (what < 75) {
                Paste(control, RandomBytes(random, 80));
            } else if (what < 85) {
                SetWindowTextA(control, RandomBytes(random, 80).c_str());
            } else if (what < 95) {
                const int length = GetWindowTextLengthA(control);
                std::uniform_int_distribution<int> at(0, length + 2);
                SendMessageA(control, EM_SETSEL, at(*random), at(*random));
            } else {
                SendMessageA(control, EM_REPLACESEL, TRUE,
                             reinterpret_cast<LPARAM>(RandomBytes(random, 20).c_str()));
            }
        }
        SetFocus(GetDlgItem(form, ids[pick(*random)]));
        PressKey(form, VK_RETURN, kind(*random) < 50);
        ++*actions;
    };
}

// Fills what is still empty among the required fields, so that both forms
// end on Register Now without asking for a field, then presses it.
DialogStep Finish(const FieldDesc* table) {
    return [table](HWND form) {
        for (const FieldDesc* row = table; row->controlId != 0; ++row) {
            HWND control = GetDlgItem(form, row->controlId);
            if (row->labelId != 0 && control != NULL && GetWindowTextLengthA(control) == 0) {
                SetWindowTextA(control, "x");
            }
        }
        Click(form, ID_REGISTER_NOW);
    };
}

void ExpectSoundRecord(RegRecord* record, const FieldDesc* table) {
    for (const FieldDesc* row = table; row->controlId != 0; ++row) {
        size_t capacity = 0;
        const char* field = FieldTarget(record, row, &capacity);
        if (field == NULL || row->kind != FIELD_TEXT) {
            continue;
        }
        SCOPED_TRACE(row->controlId);
        ASSERT_NE(memchr(field, '\0', capacity), nullptr) << "value passes its width";
        EXPECT_EQ(strpbrk(field, ":,;"), nullptr) << field;
    }
    UpdateConfigCodeFromChoices(record);
    char cardCode[CONFIG_CODE_BYTES];
    PrepareCardCode(record, cardCode);
    std::string line;
    for (int piece = 1; piece <= MODEM_PIECE_COUNT; ++piece) {
        char buffer[1024];
        const int length = FormatModemPiece(record, cardCode, piece, buffer, sizeof buffer);
        line.append(buffer, static_cast<size_t>(length));
    }
    size_t tabs = 0;
    for (char c : line) {
        tabs += c == '\t';
        EXPECT_TRUE(c != '\r' && c != '\n' && c != '\0');
    }
    EXPECT_EQ(tabs + 1, static_cast<size_t>(MODEM_FIELD_COUNT)) << line;
}

class KeystrokeFuzz : public testing::TestWithParam<int>, public ScreenFixture {
protected:
    KeystrokeFuzz() { memset(record.configCode, 'X', CONFIG_CODE_CHARS); }

    std::vector<DialogStep> Steps(std::mt19937* random, const FieldDesc* table, int* actions) {
        std::vector<DialogStep> steps;
        for (int i = 0; i < BATCHES; ++i) {
            steps.push_back(Batch(random, table, actions));
        }
        steps.push_back(Finish(table));
        return steps;
    }
};

// The details form, then the required-information form on what the details
// form stored (the flow's order when a required field was left empty).
TEST_P(KeystrokeFuzz, RandomInputLeavesASoundRecord) {
    std::mt19937 random(static_cast<uint32_t>(GetParam()));
    int actions = 0;
    int missing = 0;
    RunDialogs([&] { return static_cast<INT_PTR>(ShowDetailsForm(owner, &record, &missing)); },
               Steps(&random, DetailsFieldTable, &actions));
    ExpectSoundRecord(&record, DetailsFieldTable);
    EXPECT_EQ(strpbrk(record.purchaseDate, ":,;"), nullptr) << record.purchaseDate;

    RunDialogs([&] { return static_cast<INT_PTR>(ShowRequiredForm(owner, &record)); },
               Steps(&random, RequiredFieldTable, &actions));
    ExpectSoundRecord(&record, DetailsFieldTable);
    EXPECT_GE(actions, 2 * BATCHES * ACTIONS_PER_BATCH);
}

INSTANTIATE_TEST_SUITE_P(Seeds, KeystrokeFuzz, testing::Range(1, 1 + SEEDS));

}  // namespace
