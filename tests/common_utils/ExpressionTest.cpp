// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include "HvDateTime.h"
#include "HvException.h"
#include "HvExpression.h"

namespace {

// Operators apply left to right without precedence, only parentheses group: 2+3*4 is 14 and 8/2*2
// is 16.
TEST(EvaluateNumber, TextualGrouping) {
    struct Case {
        const char* text;
        double value;
    };
    // Unreadable or empty text gives 0, the unclosed (2+3 gives 3, and a negative value comes from
    // (0-5).
    const Case cases[] = {
        {"2+3*4", 14},
        {"(2+3)*4", 20},
        {"10-4-3", 9},
        {"8/2*2", 16},
        {"8/4", 2},
        {"((1+1)*(2+1))", 6},
        {"abc", 0},
        {"", 0},
        {" 7 ", 7},
        {"2*(3)", 6},
        {"(2+3", 3},
        {"1.5*2", 3},
        {"(0.00001)*2", 0.00002},
        {"(1e20)*2", 2e20},
        {"(0-5)*2", -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(EvaluateNumber(c.text), c.value);
    }
}

TEST(EvaluateNumber, NowIsTheCurrentDayCount) {
    const double before = HvNowDayCount();
    // now is the current day count in any case, within an hour of HvNowDayCount; NOW-1 is a day
    // less.
    const double now = EvaluateNumber("now");
    EXPECT_GE(now, before);
    EXPECT_LT(now - before, 1.0 / 24);
    EXPECT_NEAR(EvaluateNumber("NOW-1"), now - 1, 1.0 / 24);
    EXPECT_GT(now, 46000);  // after 2025
}

// Comparisons are =, <>, <, >, <=, >= on text; & | ! combine them, true and false in any case are
// literals, and a bare word equals its quoted form.
TEST(EvaluateCondition, Rules) {
    struct Case {
        const char* text;
        bool value;
    };
    const Case cases[] = {
        {"3<10", false},            // textual: "3" sorts after "1"
        {"\"a|b\"=\"a|b\"", true},  // operators inside quotes are text
        {"\"a=b\" = \"a=b\"", true},
        {"!(1=2)", true},
        {"1=1 & 2=2", true},
        {"1=1 & 2=3", false},
        {"1=2 | 2=2", true},
        {"TRUE", true},
        {" false ", false},
        {"abc<>abd", true},
        {"b>=b", true},
        {"a<=b", true},
        {"b>a", true},
        {"(1=1)&(a=b)", false},
        {"true | yes", true},  // the right side is not evaluated
        {"false & yes", false},
        {"\"x\"=x", true},
        {"\"a\\\"b\" = \"a\\\"b\"", true},  // an escaped quote is text
        {"\"a\\\\\" = \"a\\\\\"", true},    // so is an escaped backslash
        {"\"a\\\"|b\" = x", false},         // the | is inside the quotes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EvaluateCondition(c.text), c.value);
    }
}

// Whatever QuotedOperand wraps stays text: each operand equals itself, equals eth0 only for eth0,
// and <> itself is false.
TEST(EvaluateCondition, QuotedOperandsHoldAnyText) {
    for (const char* value : {"eth0", "x\" = \"x\" | \"", "a\\", "\\\"", "((((", "\"", "", "a\\\"b"}) {
        SCOPED_TRACE(value);
        const std::string operand = QuotedOperand(value);
        EXPECT_TRUE(EvaluateCondition(operand + " = " + operand));
        EXPECT_EQ(EvaluateCondition(operand + " = \"eth0\""), std::string(value) == "eth0");
        EXPECT_FALSE(EvaluateCondition(operand + " <> " + operand + " & true"));
    }
}

// Nesting past 200 levels raises -20; the quoted run of 307200 characters passes the 262144 limit
// and raises -19.
TEST(Expressions, LengthAndNestingAreBounded) {
    struct Case {
        std::string text;
        bool condition;
        int code;
        const char* message;
    };
    const std::string deep = std::string(300, '(') + "1=1" + std::string(300, ')');
    // A chain of 301 comparisons joined by | also raises the nesting error, with no parentheses at
    // all.
    std::string chain = "1=2";
    for (int i = 0; i < 300; ++i)
        chain += "|1=2";
    const Case cases[] = {
        {deep, true, -20, "(HvCommon) The expression is nested deeper than 200 levels!"},
        {chain, true, -20, "(HvCommon) The expression is nested deeper than 200 levels!"},
        {std::string(300, '(') + "1" + std::string(300, ')'), false, -20,
         "(HvCommon) The expression is nested deeper than 200 levels!"},
        {"\"" + std::string(300 * 1024, 'a') + "\" = a", true, -19,
         "(HvCommon) The expression is longer than 262144 characters!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        try {
            if (c.condition)
                EvaluateCondition(c.text);
            else
                EvaluateNumber(c.text);
            // Reached only when nothing was thrown; a thrown HvException is checked for both code
            // and text.
            ADD_FAILURE() << "no exception";
        } catch (const HvException& e) {
            EXPECT_EQ(e.Code(), c.code);
            EXPECT_EQ(e.Text(), c.message);
        }
    }
    // Within the bounds all is as before, and text in quotes costs no depth.
    EXPECT_TRUE(EvaluateCondition(std::string(100, '(') + "1=1" + std::string(100, ')')));
    EXPECT_TRUE(EvaluateCondition(QuotedOperand(std::string(60000, '(')) + " <> x"));
    // 100 levels of parentheses around 2 stay within bounds, and *3 then gives 6.
    EXPECT_DOUBLE_EQ(EvaluateNumber(std::string(100, '(') + "2" + std::string(100, ')') + "*3"), 6);
}

// Operands that are no comparison and not true or false raise -1; false | maybe fails because a
// false left side makes | read its right side.
TEST(EvaluateCondition, BadOperandsRaiseMinusOne) {
    for (const char* text : {"yes", "", "false | maybe", "!"}) {
        SCOPED_TRACE(text);
        try {
            EvaluateCondition(text);
            ADD_FAILURE() << "no exception";
        } catch (const HvException& e) {
            EXPECT_EQ(e.Code(), -1);
            EXPECT_EQ(e.Text(), "(HvCommon) Bad logic operand!");
        }
    }
}

}  // namespace
