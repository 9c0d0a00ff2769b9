/*
 * Checks TStringSparseList against a short snapshot of positions. Reads of positions that have no
 * item return an empty string or an invalid object. A stored object keeps an item alive after its
 * string is cleared. Move, Delete, Insert and Exchange shift items the way a list would, with
 * empty positions shifting along. Negative indices, and an object put on a missing item, throw
 * EStringSparseListError with fixed messages.
 */
#include "grid/EStringSparseListError.h"
#include "grid/TStringSparseList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using grid::EStringSparseListError;
using grid::TStringSparseList;

namespace {

// Reads positions 0 to count-1 through Get, so positions without an item show as empty strings and
// gaps stay visible in the comparison.
QStringList Contents(const TStringSparseList& list, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << list.Get(i);
    return out;
}

TEST(GridSparseList, EmptyPositionsReadEmptyAndTakeNoItem)
{
    TStringSparseList list;
    // Reading far past the end gives an empty string rather than an error; only negative indices
    // throw (see ErrorsCarryTheirMessages).
    EXPECT_EQ(list.Get(1000000), QString());
    EXPECT_FALSE(list.GetObject(5).isValid());
    list.Put(7, "x");
    // Count is one past the highest item: one item at 7 gives 8, though positions 0 to 6 hold
    // nothing.
    EXPECT_EQ(list.Count(), 8);
    // Writing the empty string without an object removes the item again.
    list.Put(7, "");
    // With its only item gone, Count falls back to 0, so Count follows the highest remaining item,
    // not the highest position ever written.
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.Empty());
}

TEST(GridSparseList, ObjectKeepsAnItemWithAnEmptyString)
{
    TStringSparseList list;
    list.Put(2, "a");
    list.PutObject(2, QVariant(42));
    list.Put(2, "");
    // Count stays 3 because the object at 2 keeps the item, even though its string is now empty.
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetObject(2).toInt(), 42);
}

TEST(GridSparseList, ShiftingOperationsMoveItemsLikeAList)
{
    struct Case {
        const char* name;
        std::function<void(TStringSparseList&)> op;
        QStringList expected;
    };
    // Every case starts from a, b, c, gap, e. For example, Move(1, 3) takes b out, leaving a, c,
    // gap, e, then puts it at 3, giving a, c, gap, b, e. Insert pushes e to position 5, outside
    // the five-position snapshot.
    const Case cases[] = {
        {"Move forward closes the gap", [](TStringSparseList& l) { l.Move(1, 3); }, {"a", "c", "", "b", "e"}},
        {"Move backward opens a gap", [](TStringSparseList& l) { l.Move(4, 0); }, {"e", "a", "b", "c", ""}},
        {"Move from an empty position", [](TStringSparseList& l) { l.Move(3, 0); }, {"", "a", "b", "c", "e"}},
        {"Delete shifts the rest forward", [](TStringSparseList& l) { l.Delete(0); }, {"b", "c", "", "e", ""}},
        {"Insert shifts the rest back", [](TStringSparseList& l) { l.Insert(1, "n"); }, {"a", "n", "b", "c", ""}},
        {"Exchange with an empty position", [](TStringSparseList& l) { l.Exchange(0, 3); }, {"", "b", "c", "a", "e"}},
    };
    for (const Case& c : cases) {
        TStringSparseList list;
        list.Put(0, "a");
        list.Put(1, "b");
        list.Put(2, "c");
        list.Put(4, "e");
        c.op(list);
        // The case name is streamed into the failure so a mismatch shows which operation broke.
        EXPECT_EQ(Contents(list, 5), c.expected) << c.name;
    }
}

TEST(GridSparseList, ErrorsCarryTheirMessages)
{
    struct Case {
        const char* name;
        std::function<void(TStringSparseList&)> op;
        std::string message;
    };
    const Case cases[] = {
        {"negative read", [](TStringSparseList& l) { (void)l.Get(-1); }, "List index out of bounds (-1)"},
        {"negative write", [](TStringSparseList& l) { l.Put(-3, "x"); }, "List index out of bounds (-3)"},
        {"negative delete", [](TStringSparseList& l) { l.Delete(-2); }, "List index out of bounds (-2)"},
        {"object on no item", [](TStringSparseList& l) { l.PutObject(4, QVariant(1)); }, "PutObject to undefined item"},
    };
    for (const Case& c : cases) {
        TStringSparseList list;
        try {
            c.op(list);
            // Reached only when the operation returned normally; an exception of another type is
            // not caught here, and gtest reports it as a failure.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const EStringSparseListError& e) {
            EXPECT_EQ(e.what(), c.message) << c.name;
        }
    }
    // A null object on a position without an item is no error.
    TStringSparseList list;
    // Contrast with the "object on no item" case: only a valid QVariant on a missing item throws.
    EXPECT_NO_THROW(list.PutObject(4, QVariant()));
}

} // namespace
