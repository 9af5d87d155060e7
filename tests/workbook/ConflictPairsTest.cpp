#include "workbook/ConflictPairs.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct CFoundPair {
    int iFirst, iSecond;
    EConflictKind kind;
    bool operator==(const CFoundPair&) const = default;
};

// Every pair compared with every later one, as the check is defined.
std::vector<CFoundPair> ComparedPairByPair(const std::vector<std::string>& e,
                                           const std::vector<std::string>& t) {
    std::vector<CFoundPair> lstPairs;
    for (std::size_t i = 0; i < e.size(); ++i) {
        if (e[i].empty()) continue;
        for (std::size_t j = i + 1; j < e.size(); ++j) {
            if (e[j] == e[i] && t[j] != t[i])
                lstPairs.push_back({int(i), int(j), EConflictKind::SameEnglish});
            const bool bTranslated = !t[i].empty() && t[i] != "#N/A";
            if (bTranslated && t[j] == t[i] && e[j] != e[i])
                lstPairs.push_back({int(i), int(j), EConflictKind::SameTranslation});
        }
    }
    return lstPairs;
}

std::vector<CFoundPair> Found(const std::vector<std::string>& e, const std::vector<std::string>& t) {
    CConflictFinder finder(e, t);
    std::vector<CFoundPair> lstPairs;
    std::vector<CConflictPair> lstOfRow;
    for (int i = 0; i < finder.RowCount(); ++i) {
        finder.PairsOf(i, lstOfRow);
        for (const CConflictPair& pair : lstOfRow) lstPairs.push_back({i, pair.iSecond, pair.kind});
    }
    return lstPairs;
}

TEST(ConflictPairsTest, TheDefiningCases) {
    using K = EConflictKind;
    // One English, three translations: (first, second), (first, third), (second, third).
    EXPECT_EQ(
        Found({"OK", "OK", "OK"}, {"a", "b", "c"}),
        (std::vector<CFoundPair>{{0, 1, K::SameEnglish}, {0, 2, K::SameEnglish}, {1, 2, K::SameEnglish}}));
    // An empty English text starts no comparison; as the later row it differs from any other.
    EXPECT_EQ(Found({"", "A", ""}, {"", "", "x"}), (std::vector<CFoundPair>{}));
    EXPECT_EQ(Found({"A", ""}, {"x", "x"}), (std::vector<CFoundPair>{{0, 1, K::SameTranslation}}));
    // Untranslated cells of different English texts are no translation shared.
    EXPECT_EQ(Found({"A", "B", "C"}, {"", "", "#N/A"}), (std::vector<CFoundPair>{}));
    // Same English, one translated and one not: the translations differ.
    EXPECT_EQ(Found({"A", "A"}, {"x", ""}), (std::vector<CFoundPair>{{0, 1, K::SameEnglish}}));
    // Letter case counts; rows equal in both texts are no finding.
    EXPECT_EQ(Found({"Ok", "OK", "Ok"}, {"x", "x", "x"}),
              (std::vector<CFoundPair>{{0, 1, K::SameTranslation}, {1, 2, K::SameTranslation}}));
}

TEST(ConflictPairsTest, GivesWhatComparingEveryPairGivesInItsOrder) {
    // Few distinct texts, so that groups are large, interleaved and full of equal pairs.
    std::mt19937 random(7);
    for (int iRound = 0; iRound < 200; ++iRound) {
        const int iRows = static_cast<int>(random() % 60);
        const int iTexts = 1 + static_cast<int>(random() % 5);
        std::vector<std::string> e, t;
        for (int r = 0; r < iRows; ++r) {
            const int a = static_cast<int>(random() % iTexts), b = static_cast<int>(random() % iTexts);
            e.push_back(a == 0 ? "" : std::string(1, char('A' + a)));
            t.push_back(b == 0 ? "" : b == 1 ? "#N/A" : std::string(1, char('a' + b)));
        }
        ASSERT_EQ(Found(e, t), ComparedPairByPair(e, t)) << "round " << iRound;
    }
}

}  // namespace
