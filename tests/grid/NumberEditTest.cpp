// The numeric edit control: typing sequences through the key filter, reading the text back, the
// limits and their messages, focus handling, and the number text.
#include "GridTestSupport.h"

#include "grid/NumberEditText.h"
#include "grid/TNumberEdit.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace grid;
using gridtest::RecordingSink;
using gridtest::TestWindow;

namespace {

// A caret and a selection in one comparable value: (start, length), with length 0 for a bare
// caret.
struct Selection {
    int start;
    int length;
    friend bool operator==(const Selection&, const Selection&) = default;
};

// selectionStart is only read when text is selected, since without a selection QLineEdit reports
// it as -1; a caret after "12" gives (2, 0).
Selection SelectionOf(const QLineEdit& edit)
{
    if (!edit.hasSelectedText())
        return Selection{edit.cursorPosition(), 0};
    return Selection{edit.selectionStart(), static_cast<int>(edit.selectedText().size())};
}

// Lets gtest print a mismatched Selection as "(start, length)" in the failure message.
std::ostream& operator<<(std::ostream& out, const Selection& s)
{
    return out << "(" << s.start << ", " << s.length << ")";
}

// Defaults of a new edit: grouping on, no decimals, value 0 shown as "0", limits 0 to
// 999999999999, right aligned; FormatStr and ErrorMessage are compared as stored strings.
TEST(GridNumberEdit, DefaultsAfterConstruction)
{
    TNumberEdit edit;
    EXPECT_TRUE(edit.IsComa());
    EXPECT_EQ(edit.Digits(), 0);
    EXPECT_EQ(edit.Value(), 0);
    EXPECT_EQ(edit.text(), "0");
    EXPECT_EQ(edit.Min(), 0);
    EXPECT_EQ(edit.Max(), 999999999999.0L);
    EXPECT_EQ(edit.ErrorMessage(), "[No Text]");
    EXPECT_EQ(edit.FormatStr(), "%12.0n");
    EXPECT_TRUE(edit.alignment().testFlag(Qt::AlignRight));
}

// Keys typed one after the other into a field whose text was emptied first.
TEST(GridNumberEdit, TypingSequencesKeepTheTextANumberWithinLimits)
{
    // messages is what reached the RecordingSink during typing; selection is checked because the
    // filter selects what it corrected, e.g. Max written back after a too-large entry.
    struct Case {
        const char* name;
        long double min;
        long double max;
        int digits;
        QString errorMessage;
        QString keys;
        QString text;
        Selection selection;
        std::vector<std::string> messages;
    };
    const QString noText = "[No Text]";
    const QString refused = "입력 범위를 벗어났습니다.";
    // Traces: Min 1 and "0" gives "1" wholly selected (0, 1); Max 9999 and "99999" gives "9,999"
    // selected over all 5 characters, comma included; with 2 digits "." gives "0.0" with the last
    // 0 at (2, 1) selected, so a following 5 replaces it and leaves "0.5" with the caret at 3.
    const Case cases[] = {
        {"0 below Min 1 becomes Min, selected", 1, 9999, 0, noText, "0", "1", {0, 1}, {}},
        {"1 then 2", 1, 9999, 0, noText, "12", "12", {2, 0}, {}},
        {"fifth digit after 9999 gives Max, selected", 1, 9999, 0, noText, "99999", "9,999", {0, 5}, {}},
        {"refusal shows the error message", 1, 9999, 0, refused, "99999", "9,999", {0, 5},
         {refused.toStdString()}},
        {"minus never with Min 0", 0, 9999, 0, noText, "-5", "5", {1, 0}, {}},
        {"minus alone gives -0 with the 0 selected", -100, 100, 0, noText, "-", "-0", {1, 1}, {}},
        {"digit after minus replaces the 0", -100, 100, 0, noText, "-5", "-5", {2, 0}, {}},
        {"minus only once", -100, 100, 0, noText, "-5-", "-5", {2, 0}, {}},
        {"minus only first", -100, 100, 0, noText, "5-", "5", {1, 0}, {}},
        {"negative below Min", -100, 100, 0, noText, "-101", "-100", {0, 4}, {}},
        {"no separator with 0 digits", 0, 9999, 0, noText, "1.5", "15", {2, 0}, {}},
        {"third decimal refused with 2 digits", 0, 9999, 2, noText, "1.234", "1.23", {4, 0}, {}},
        {"separator alone gives 0.0 with the last 0 selected", 0, 9999, 2, noText, ".", "0.0", {2, 1}, {}},
        {"digit after the lone separator", 0, 9999, 2, noText, ".5", "0.5", {3, 0}, {}},
        {"separator only once", 0, 9999, 2, noText, "1.2.", "1.2", {3, 0}, {}},
        {"letters and blanks refused", 0, 9999, 0, noText, "1a 2", "12", {2, 0}, {}},
    };
    for (const Case& c : cases) {
        // A sink and an edit per case, so each case's messages are compared on their own.
        RecordingSink sink;
        TNumberEdit edit;
        edit.SetMin(c.min);
        edit.SetMax(c.max);
        edit.SetDigits(c.digits);
        edit.SetErrorMessage(c.errorMessage);
        // Emptied after the limits are set, because setting them leaves a number in the text that
        // the typed keys would otherwise be judged against.
        edit.setText("");
        // keyClicks sends each character as its own key event, so every key is judged on the text
        // the previous key left.
        QTest::keyClicks(&edit, c.keys);
        EXPECT_EQ(edit.text(), c.text) << c.name;
        EXPECT_EQ(SelectionOf(edit), c.selection) << c.name;
        EXPECT_EQ(sink.Texts(), c.messages) << c.name;
    }
}

// The filter judges the text as it would read after the typed key replaces the selection: "450"
// with "4" selected and 3 typed gives "350"; 6 would give 650, above Max 500, so the text becomes
// Max.
TEST(GridNumberEdit, TypingOverASelectionJudgesTheResultingText)
{
    TNumberEdit edit;
    edit.SetMax(500);
    edit.setText("450");
    edit.setSelection(0, 1);  // "4" selected
    QTest::keyClick(&edit, Qt::Key_3);
    EXPECT_EQ(edit.text(), "350");
    edit.setSelection(0, 1);
    QTest::keyClick(&edit, Qt::Key_6);  // would give 650
    EXPECT_EQ(edit.text(), "500");
    // Backspace is not filtered.
    edit.setText("12");
    edit.setCursorPosition(2);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "1");
}

// Per the table, Value drops commas and blanks, reads any other unreadable text (a letter, a lone
// sign or separator, "1-2") as 0, then clamps to the limits: "12a" with Min 5 reads 0 and then 5,
// while "" with Min -10 stays 0.
TEST(GridNumberEdit, ValueReadsTheTextBackWithinLimits)
{
    struct Case {
        const char* name;
        QString text;
        long double min;
        long double expected;
    };
    // Six thousand nines are beyond what the conversion can represent; that case expects Min, not
    // 0 and not Max.
    const std::string tooLong(6000, '9');
    const Case cases[] = {
        {"thousands separators", "1,234", 0, 1234},
        {"blanks", "1 234.5", 0, 1234.5L},
        {"a letter reads 0", "12a", 0, 0},
        {"a letter reads 0, then Min", "12a", 5, 5},
        {"empty", "", -10, 0},
        {"minus alone", "-", -10, 0},
        {"separator alone", ".", -10, 0},
        {"not a whole number", "1-2", -10, 0},
        {"negative", "-7.5", -10, -7.5L},
        {"above Max", "1000000000000", 0, 999999999999.0L},
        {"out of range conversion reads Min", QString::fromStdString(tooLong), -10, -10},
    };
    for (const Case& c : cases) {
        TNumberEdit edit;
        edit.SetMin(c.min);
        edit.setText(c.text);
        EXPECT_EQ(edit.Value(), c.expected) << c.name;
    }
}

// SetMin above Max pulls Min down to Max, SetMax below Min pulls Max up to Min, and each of these
// refusals sends one message with a fixed text and caption.
TEST(GridNumberEdit, LimitsAndTheirMessages)
{
    RecordingSink sink;
    TNumberEdit edit;
    // 2e12 is above the default Max 999999999999, so Min ends equal to Max.
    edit.SetMin(2e12L);
    EXPECT_EQ(edit.Min(), edit.Max());
    edit.SetMin(0);
    // With Min back at 0, a Max of -1 is below it, so Max becomes 0.
    edit.SetMax(-1);
    EXPECT_EQ(edit.Max(), 0);
    ASSERT_EQ(sink.messages.size(), 2u);
    EXPECT_EQ(sink.messages[0].text, "Min-Value has to be less than or equal to Max-Value !");
    EXPECT_EQ(sink.messages[1].text, "Max-Value has to be greater than or equal to Min-Value !");
    EXPECT_EQ(sink.messages[0].caption, "알림");

    // Writing Value outside the limits: the message (when set) and the limit.
    sink.messages.clear();
    TNumberEdit page;
    page.SetMin(1);
    page.SetMax(9999);
    // Raising Min to 1 rewrites the initial 0 text as "1".
    EXPECT_EQ(page.text(), "1");
    // While ErrorMessage is still "[No Text]", an out-of-range value is clamped silently; once a
    // message is set, the clamp also sends that message.
    page.SetValue(12345);
    EXPECT_EQ(page.text(), "9,999");
    EXPECT_TRUE(sink.messages.empty());
    page.SetErrorMessage("범위 초과");
    page.SetValue(0);
    EXPECT_EQ(page.text(), "1");
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"범위 초과"});
}

// Digits above 18 are stored as 18, and each Digits change rewrites the text: 12 with 2 digits
// shows "12.00".
TEST(GridNumberEdit, DigitsAreAtMost18AndReformatTheText)
{
    TNumberEdit edit;
    edit.SetValue(12);
    edit.SetDigits(2);
    EXPECT_EQ(edit.text(), "12.00");
    edit.SetDigits(25);
    EXPECT_EQ(edit.Digits(), 18);
    edit.SetIsComa(false);
    edit.SetValue(1234567.5L);
    // Ungrouped text is not padded to Digits: 1234567.5 with 18 digits shows one decimal, as
    // FormatNumberEditText turns 1.5 into "1.5".
    EXPECT_EQ(edit.text(), "1234567.5");
}

// Return moves focus to the next widget and adds nothing to the text; on leaving, "1234" is
// regrouped as "1,234".
TEST(GridNumberEdit, EnterMovesToTheNextControlAndTypesNothing)
{
    TestWindow window;
    auto* edit = window.Add(std::make_unique<TNumberEdit>());
    auto* next = window.Add(std::make_unique<QLineEdit>());
    ASSERT_TRUE(window.ShowActive());
    edit->setFocus();
    QTest::keyClicks(edit, "1234");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), next);
    EXPECT_EQ(edit->text(), "1,234");
}

// Each case sets text while focus is elsewhere, enters with the Tab reason to check that
// everything is selected, sets the text again and leaves to check how it is rewritten on exit.
TEST(GridNumberEdit, FocusEntrySelectsAllAndExitReformats)
{
    struct Case {
        const char* name;
        long double min;
        QString typed;
        QString afterExit;
    };
    const Case cases[] = {
        {"unreadable text becomes 0", 0, "12a", "0"},
        {"unreadable text becomes Min", 3, "12a", "3"},
        {"grouping comes back", 0, "1234567", "1,234,567"},
    };
    for (const Case& c : cases) {
        TestWindow window;
        auto* edit = window.Add(std::make_unique<TNumberEdit>());
        auto* other = window.Add(std::make_unique<QLineEdit>());
        ASSERT_TRUE(window.ShowActive());
        edit->SetMin(c.min);
        other->setFocus();
        edit->setText(c.typed);
        other->setFocus();
        edit->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(edit->selectedText(), edit->text()) << c.name;
        // Set again before leaving, so the exit step judges the typed text and not whatever entry
        // left behind.
        edit->setText(c.typed);
        other->setFocus();
        EXPECT_EQ(edit->text(), c.afterExit) << c.name;
    }
}

// Grouped text rounds half away from zero to the given decimals and pads with zeros (-1234.5 gives
// "-1,235", 0.125 gives "0.13", -0.0001 gives an unsigned "0"); ungrouped text ignores decimals
// and shows up to 18 significant digits (0.000001 gives "0.000001", -12.25 gives "-12.25").
TEST(GridNumberEditText, FormatsWithEighteenSignificantDigitsHalfAwayFromZero)
{
    struct Case {
        long double x;
        bool grouped;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {1234567, true, 0, "1,234,567"},
        {1234567, false, 0, "1234567"},
        {1234.5L, true, 2, "1,234.50"},
        {1.5L, false, 2, "1.5"},
        {-1234.5L, true, 0, "-1,235"},
        {0.125L, true, 2, "0.13"},
        {999999999999.0L, true, 0, "999,999,999,999"},
        {0, true, 3, "0.000"},
        {-0.0001L, true, 0, "0"},
        {123456789012345.678L, true, 5, "123,456,789,012,345.67800"},
        {0.000001L, false, 0, "0.000001"},
        {-12.25L, false, 0, "-12.25"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumberEditText(c.x, c.grouped, c.decimals), c.text)
            << static_cast<double>(c.x) << " grouped " << c.grouped << " decimals " << c.decimals;
}

} // namespace
