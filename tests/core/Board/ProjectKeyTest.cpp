/*
 * Checks that makeKey turns a project name into a short key, dropping spaces, punctuation and
 * emoji and falling back to TKT when nothing is left.
 */
#include "Board/ProjectKey.h"

#include <gtest/gtest.h>

TEST(ProjectKey, KeepsSixUpperCaseLettersOrNumbersOfAnyScript)
{
    // The cut comes after upper-casing: "straße" has six letters, but STRASSE has seven and loses
    // its E.
    const std::pair<const char*, const char*> cases[] = {
        {"Mobile App 2", "MOBILE"},
        {"ab-12 x", "AB12X"},
        {"été 2025", "ÉTÉ202"},
        {"e\u0301te\u0301 2025", "E\u0301TE\u0301202"}, // decomposed accents stay with their letter
        {"straße", "STRASS"},                           // ß upper-cases to two letters
        {"東京 プロジェクト", "東京プロジェ"},
        {"Отчёт №7", "ОТЧЁТ7"},
        {"½ cup", "½CUP"},
        {"٣ فرق", "٣فرق"},
        {"🚀 Rocket 🇫🇷", "ROCKET"},
        {"ⓐbc", "ⒶBC"},
        {"x", "X"},
        {"!!!", "TKT"},
        {"", "TKT"},
        {"  \n ", "TKT"},
        {"👩‍💻", "TKT"},
    };
    for (const auto& [text, key] : cases)
        EXPECT_EQ(makeKey(QString::fromUtf8(text)), QString::fromUtf8(key)) << text;
}
