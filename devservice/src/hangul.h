#pragma once
// Revised Romanization of Korean. Pure functions, any thread.
#include <string>
#include <string_view>

namespace devservice {

// Romanises every run of Hangul syllables as one word, as it is pronounced: a final consonant carried over to a
// following vowel (백암 baegam), nasalisation (백마 baengma, 합니다 hamnida), ㄹ after ㄴ or ㄹ as ll (신라 silla),
// ㄹ after other finals as n (종로 jongno), and ㅎ making ㄱ, ㄷ, ㅂ, ㅈ aspirated (좋고 joko, 잡혀 japyeo). Tense
// consonants are not marked (압구정 apgujeong). Other characters are kept as they are.
std::string revised_romanization(std::string_view text);

} // namespace devservice
