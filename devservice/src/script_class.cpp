/*
 * Classifies code points by fixed inclusive ranges and keeps no state; 0x3005 and 0x3007 count as
 * Han although they lie outside the ranges listed with them.
 */
#include "script_class.h"

namespace devservice {

bool is_han(char32_t c)
{
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x20000 && c <= 0x3134F)
        || (c >= 0xF900 && c <= 0xFAFF) || c == 0x3005 || c == 0x3007;
}

bool is_kana(char32_t c)
{
    return (c >= 0x3041 && c <= 0x309F) || (c >= 0x30A0 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF)
        || (c >= 0xFF66 && c <= 0xFF9F);
}

bool is_hangul_syllable(char32_t c)
{
    return c >= 0xAC00 && c <= 0xD7A3;
}

} // namespace devservice
