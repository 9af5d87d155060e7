#pragma once
// The pairs of rows the conflict check reports. Comparing every row with every later one
// finds, for a row i whose English text is not empty, each later row j where
//   - the English texts are equal and the translations differ (SameEnglish), or
//   - the translations are equal and the English texts differ (SameTranslation),
// in order of i, then of j. An untranslated cell (empty, or the #N/A a generate leaves) is no
// translation another row can share: two untranslated rows are not reported as translated
// alike (the missing-translation check lists them), which would otherwise give a pair for
// every two of them. CConflictFinder gives exactly those pairs in that order from a hash of the
// texts, in time that grows with the rows plus the pairs found.

#include <string>
#include <vector>

enum class EConflictKind { SameEnglish, SameTranslation };

struct CConflictPair {
    int iSecond = 0;  // the later row's index
    EConflictKind kind = EConflictKind::SameEnglish;
    bool operator==(const CConflictPair&) const = default;
};

class CConflictFinder {
  public:
    // The English texts and the translations of the rows, index for index; compared exactly.
    CConflictFinder(const std::vector<std::string>& lstEnglish,
                    const std::vector<std::string>& lstTranslation);

    int RowCount() const { return static_cast<int>(m_lstEnglishId.size()); }

    // The pairs whose first row is i, in order of their later row (lstPairs is replaced).
    void PairsOf(int i, std::vector<CConflictPair>& lstPairs);

  private:
    // Rows sharing one text, in row order, with a way past the runs that share the other text.
    struct CGroups {
        std::vector<int> lstMembers;  // the rows of group 0, then of group 1, ...
        std::vector<int> lstEnd;      // by group: where its members end
        std::vector<int> lstPlace;    // by row: its place in lstMembers
        // By place k: the first later place of the same group whose row's other text differs
        // from that of the row at k (the group's end when none).
        std::vector<int> lstNextOther;
    };
    static CGroups GroupRows(const std::vector<int>& lstId, const std::vector<int>& lstOtherId);
    // The later rows of i's group whose other text differs from i's.
    static void LaterRowsDiffering(const CGroups& groups, const std::vector<int>& lstId,
                                   const std::vector<int>& lstOtherId, int i, std::vector<int>& lstRows);

    std::vector<int> m_lstEnglishId;      // by row: the number of its English text
    std::vector<int> m_lstTranslationId;  // by row: the number of its translation
    std::vector<int> m_lstSharedId;       // the same, but each untranslated row a number of its own
    int m_iEmptyEnglishId = -1;
    CGroups m_byEnglish;
    CGroups m_byTranslation;
    std::vector<int> m_lstSameEnglish, m_lstSameTranslation;  // PairsOf's scratch
};
