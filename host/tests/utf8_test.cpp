#include "base/utf8.h"
#include <gtest/gtest.h>

using cantora::valid_utf8;

TEST(Utf8, AcceptsWellFormedTextOnly)
{
    struct Case {
        std::string text;
        bool valid;
    };
    Case const cases[] = {
        { "", true }, { "DESKTOP-1", true }, { "é€😀", true }, { "\xf4\x8f\xbf\xbf", true }, // U+10FFFF
        { std::string("a\0b", 3), false },                                                  // NUL inside
        { "\xff\xfe", false },                                                              // never a lead byte
        { "\x80", false },                                                                  // lone continuation
        { "\xc3", false },                                                                  // cut short
        { "\xe2\x82", false },                                                              // cut short
        { "\xc0\xaf", false },                                                              // overlong "/"
        { "\xe0\x80\xaf", false },                                                          // overlong "/"
        { "\xed\xa0\x80", false },                                                          // surrogate U+D800
        { "\xf4\x90\x80\x80", false },                                                      // above U+10FFFF
        { "\xc3\x28", false },                                                              // bad continuation
    };
    for (auto const& c : cases)
        EXPECT_EQ(valid_utf8(c.text), c.valid) << testing::PrintToString(c.text);
}
