/*
 * Tests ParseRowList, which turns comma-separated row numbers and "a:b" ranges into a sorted list
 * without duplicates, limited by a highest row. It also tests ParseInsertRowCount, which reads how
 * many rows to insert. A bad item, such as an empty item, a reversed range or a row above the
 * limit, gives an empty list rather than the rows that were valid.
 */
#include <gtest/gtest.h>

#include "basRowList.h"

#include <vector>

namespace {

using Rows = std::vector<qint32>;

TEST(RowListTest, ListsOfTwentyRows)
{
    const struct {
        const char *text;
        Rows rows;
    } cases[] = {
        {"1:10,15", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15}},
        {"15,3:5", {3, 4, 5, 15}},
        {"3:5,15,4", {3, 4, 5, 15}},
        {"5:5", {5}},
        {"1 : 3", {1, 2, 3}},
        {"  7  ", {7}},
        {"20", {20}},
        {"2,2,1:2", {1, 2}},
        {"1:3,5:6", {1, 2, 3, 5, 6}},
        // Selection errors.
        {",5", {}},
        {"5,", {}},
        {"5 ,", {}},
        {"5,,6", {}},
        {"5, ,6", {}},
        {":5", {}},
        {"1:2:3", {}},
        {"3:1", {}},
        {"0", {}},
        {"1a", {}},
        {"-1", {}},
        {"1.5", {}},
        {"21", {}},
        {"99999", {}},
        {"1:21", {}},
        {"123456789012345678901234567890", {}},
        {"", {}},
        {"   ", {}},
    };
    // The second argument, 20, is the highest row number allowed.
    for (const auto &c : cases)
        EXPECT_EQ(ParseRowList(QString::fromUtf8(c.text), 20), c.rows) << '"' << c.text << '"';
}

// Row numbers are 32-bit: a calculator may hold more rows than a 16-bit number counts.
TEST(RowListTest, RowsBeyondSixteenBits)
{
    const Rows rows = ParseRowList(QStringLiteral("40000,32767:32769"), 40000);
    EXPECT_EQ(rows, Rows({32767, 32768, 32769, 40000}));
    // A range of the full 40000 rows gives 40000 entries.
    EXPECT_EQ(ParseRowList(QStringLiteral("1:40000"), 40000).size(), 40000u);
    EXPECT_TRUE(ParseRowList(QStringLiteral("40001"), 40000).empty());
}

TEST(RowListTest, InsertCount)
{
    const struct {
        const char *answer;
        qint32 count;
    } cases[] = {
        {"1", 1}, {"3", 3}, {" 100 ", 100}, {"100", 100}, {"101", 0}, {"1.5", 0}, {"0", 0},
        {"-1", 0}, {"abc", 0}, {"", 0}, {"0100", 0}, {"9e9", 0}, {"2.0", 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseInsertRowCount(QString::fromUtf8(c.answer)), c.count) << '"' << c.answer << '"';
}

} // namespace
