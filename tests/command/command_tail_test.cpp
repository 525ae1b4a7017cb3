/*
 * Runs CommandTailName over a table of tails: leading spaces go, later ones stay, a to z are
 * raised and a carriage return ends the name.
 */
#include "command/command_tail.h"

#include <gtest/gtest.h>

namespace imglook {
namespace {

TEST(CommandTail, NameRules) {
    struct Case {
        const char* tail;
        const char* name;
    };
    for (const Case& c :
         {Case{" sunset.pcx", "SUNSET.PCX"}, Case{"  a.pcx  b", "A.PCX  B"}, Case{"", ""},
          Case{"    ", ""}, Case{" \tx", "\tX"}, Case{" name.pcx\rjunk", "NAME.PCX"},
          Case{" a\xe9z", "A\xe9Z"}, Case{" mixed Case 1.pcx ", "MIXED CASE 1.PCX "}}) {
        EXPECT_EQ(CommandTailName(c.tail), c.name) << '"' << c.tail << '"';
    }
    // The length is given, as a bare literal would end at the NUL.
    EXPECT_EQ(CommandTailName(std::string_view(" ab\0cd", 6)), "AB");
}

}  // namespace
}  // namespace imglook
