#include "hangul.h"

#include <array>
#include <utility>

#include "base/utf8.h"
#include "script_class.h"

namespace devservice {

namespace {

// Jamo by their index in a precomposed syllable: (syllable - 0xAC00) = (initial * 21 + vowel) * 28 + final.
enum Initial { G, KK, N, D, TT, R, M, B, PP, S, SS, SILENT, J, JJ, CH, K, T, P, H };
constexpr std::array<const char*, 19> kInitials
    = { "g", "kk", "n", "d", "tt", "r", "m", "b", "pp", "s", "ss", "", "j", "jj", "ch", "k", "t", "p", "h" };
constexpr std::array<const char*, 21> kVowels = { "a", "ae", "ya", "yae", "eo", "e", "yeo", "ye", "o", "wa", "wae",
    "oe", "yo", "u", "wo", "we", "wi", "yu", "eu", "ui", "i" };

// A final as the initial(s) it is made of (-1: none); a double final splits into two consonants.
constexpr std::array<std::pair<int, int>, 28> kFinals = { {
    { -1, -1 },
    { G, -1 },
    { KK, -1 },
    { G, S },
    { N, -1 },
    { N, J },
    { N, H },
    { D, -1 },
    { R, -1 },
    { R, G },
    { R, M },
    { R, B },
    { R, S },
    { R, T },
    { R, P },
    { R, H },
    { M, -1 },
    { B, -1 },
    { B, S },
    { S, -1 },
    { SS, -1 },
    { -1, -1 },
    { J, -1 },
    { CH, -1 },
    { K, -1 },
    { T, -1 },
    { P, -1 },
    { H, -1 },
} };
constexpr int kFinalNg = 21; // ㅇ as a final: no initial counterpart that sounds

// The seven sounds a final can end a syllable with.
enum class Coda { None, K, N, T, L, M, P, Ng };

Coda coda_of(int final_index)
{
    switch (final_index) {
    case 0:
        return Coda::None;
    case 1:
    case 2:
    case 3:
    case 9:
    case 24:
        return Coda::K; // ㄱ ㄲ ㄳ ㄺ ㅋ
    case 4:
    case 5:
    case 6:
        return Coda::N; // ㄴ ㄵ ㄶ
    case 7:
    case 19:
    case 20:
    case 22:
    case 23:
    case 25:
    case 27:
        return Coda::T; // ㄷ ㅅ ㅆ ㅈ ㅊ ㅌ ㅎ
    case 8:
    case 11:
    case 12:
    case 13:
    case 15:
        return Coda::L; // ㄹ ㄼ ㄽ ㄾ ㅀ
    case 10:
    case 16:
        return Coda::M; // ㄻ ㅁ
    case 14:
    case 17:
    case 18:
    case 26:
        return Coda::P; // ㄿ ㅂ ㅄ ㅍ
    default:
        return Coda::Ng;
    }
}

const char* coda_text(Coda coda)
{
    switch (coda) {
    case Coda::None:
        return "";
    case Coda::K:
        return "k";
    case Coda::N:
        return "n";
    case Coda::T:
        return "t";
    case Coda::L:
        return "l";
    case Coda::M:
        return "m";
    case Coda::P:
        return "p";
    case Coda::Ng:
        return "ng";
    }
    return "";
}

// The final of a syllable as it ends the syllable before a consonant.
const char* final_alone(int final_index)
{
    return coda_text(coda_of(final_index));
}

struct Boundary {
    std::string final_text;
    std::string initial_text;
};

// How a final and the next syllable's initial sound together.
Boundary join(int final_index, int initial)
{
    if (final_index == 0)
        return { "", kInitials[initial] };
    const auto [first, second] = kFinals[final_index];
    const bool has_h = first == H || second == H;

    if (initial == SILENT) {
        // The final moves over to the vowel; ㅎ falls silent, ㅇ stays where it is.
        if (final_index == kFinalNg)
            return { "ng", "" };
        if (second == H)
            return { first == N ? "n" : "r", "" };
        if (first == H)
            return { "", "" };
        // A double final keeps its first consonant, which sounds as a final: 읽어 ilgeo, 없어 eopseo.
        if (second >= 0)
            return { first == R ? "l" : first == G ? "k" : first == B ? "p" : "n", kInitials[second] };
        return { "", first == R ? "r" : kInitials[first] };
    }
    if (initial == H) {
        const Coda coda = coda_of(final_index);
        if (first == R && second == G)
            return { "l", "k" };
        if (first == R && second == B)
            return { "l", "p" };
        if (second < 0 && (first == G || first == KK || first == K))
            return { "", "k" };
        if (second < 0 && (first == D || first == S || first == SS || first == T))
            return { "", "t" };
        if (second < 0 && (first == B || first == P))
            return { "", "p" };
        if (second < 0 && (first == J || first == CH))
            return { "", "ch" };
        if (first == H)
            return { "", "h" };
        return { coda_text(coda), "h" };
    }
    if (has_h && (initial == G || initial == D || initial == J)) {
        const char* rest = first == N ? "n" : first == R ? "l" : "";
        return { rest, initial == G ? "k" : initial == D ? "t" : "ch" };
    }
    const Coda coda = coda_of(final_index);
    if (initial == N || initial == M) {
        if (coda == Coda::K)
            return { "ng", kInitials[initial] };
        if (coda == Coda::T)
            return { "n", kInitials[initial] };
        if (coda == Coda::P)
            return { "m", kInitials[initial] };
        if (coda == Coda::L && initial == N)
            return { "l", "l" };
        return { coda_text(coda), kInitials[initial] };
    }
    if (initial == R) {
        if (coda == Coda::N || coda == Coda::L)
            return { "l", "l" };
        if (coda == Coda::K)
            return { "ng", "n" };
        if (coda == Coda::P)
            return { "m", "n" };
        if (coda == Coda::T)
            return { "n", "n" };
        return { coda_text(coda), "n" };
    }
    return { final_alone(final_index), kInitials[initial] };
}

std::string romanize_word(std::u32string_view word)
{
    std::string out;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const int index = static_cast<int>(word[i] - 0xAC00);
        const int initial = index / 588;
        const int vowel = (index % 588) / 28;
        const int final_index = index % 28;
        // The initial was written by the boundary with the syllable before, except at the start of the word.
        if (i == 0)
            out += kInitials[initial];
        out += kVowels[vowel];
        if (i + 1 < word.size()) {
            const int next_initial = static_cast<int>(word[i + 1] - 0xAC00) / 588;
            const Boundary boundary = join(final_index, next_initial);
            out += boundary.final_text;
            out += boundary.initial_text;
        } else {
            out += final_alone(final_index);
        }
    }
    return out;
}

} // namespace

std::string revised_romanization(std::string_view text)
{
    const std::u32string chars = cantora::utf8_to_u32(text);
    std::string out;
    for (std::size_t i = 0; i < chars.size();) {
        if (!is_hangul_syllable(chars[i])) {
            out += cantora::u32_to_utf8(std::u32string_view(chars).substr(i, 1));
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < chars.size() && is_hangul_syllable(chars[end]))
            ++end;
        out += romanize_word(std::u32string_view(chars).substr(i, end - i));
        i = end;
    }
    return out;
}

} // namespace devservice
