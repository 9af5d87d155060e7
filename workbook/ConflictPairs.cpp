#include "workbook/ConflictPairs.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace {

// The number of each row's text: equal texts get equal numbers, from 0 in order of first use.
std::vector<int> NumberTexts(const std::vector<std::string>& lstTexts, int& iGroups) {
    std::unordered_map<std::string_view, int> ids;
    ids.reserve(lstTexts.size());
    std::vector<int> lstId;
    lstId.reserve(lstTexts.size());
    for (const std::string& szText : lstTexts)
        lstId.push_back(ids.try_emplace(szText, static_cast<int>(ids.size())).first->second);
    iGroups = static_cast<int>(ids.size());
    return lstId;
}

}  // namespace

CConflictFinder::CConflictFinder(const std::vector<std::string>& lstEnglish,
                                 const std::vector<std::string>& lstTranslation) {
    int iEnglishGroups = 0, iTranslationGroups = 0;
    m_lstEnglishId = NumberTexts(lstEnglish, iEnglishGroups);
    m_lstTranslationId = NumberTexts(lstTranslation, iTranslationGroups);
    m_lstSharedId = m_lstTranslationId;
    for (std::size_t i = 0; i < lstTranslation.size(); ++i)
        if (lstTranslation[i].empty() || lstTranslation[i] == "#N/A") m_lstSharedId[i] = iTranslationGroups++;
    for (std::size_t i = 0; i < lstEnglish.size(); ++i)
        if (lstEnglish[i].empty()) m_iEmptyEnglishId = m_lstEnglishId[i];
    m_byEnglish = GroupRows(m_lstEnglishId, m_lstTranslationId);
    m_byTranslation = GroupRows(m_lstSharedId, m_lstEnglishId);
}

CConflictFinder::CGroups CConflictFinder::GroupRows(const std::vector<int>& lstId,
                                                    const std::vector<int>& lstOtherId) {
    CGroups groups;
    const int iRows = static_cast<int>(lstId.size());
    int iGroups = 0;
    for (int id : lstId) iGroups = std::max(iGroups, id + 1);
    // Counting sort by group keeps the rows of a group in row order.
    groups.lstEnd.assign(static_cast<std::size_t>(iGroups), 0);
    for (int id : lstId) ++groups.lstEnd[id];
    std::vector<int> lstStart(static_cast<std::size_t>(iGroups), 0);
    for (int g = 0, iPlace = 0; g < iGroups; ++g) {
        lstStart[g] = iPlace;
        iPlace += groups.lstEnd[g];
        groups.lstEnd[g] = iPlace;
    }
    groups.lstMembers.resize(static_cast<std::size_t>(iRows));
    groups.lstPlace.resize(static_cast<std::size_t>(iRows));
    for (int i = 0; i < iRows; ++i) {
        const int k = lstStart[lstId[i]]++;
        groups.lstMembers[k] = i;
        groups.lstPlace[i] = k;
    }
    groups.lstNextOther.resize(static_cast<std::size_t>(iRows));
    for (int k = iRows - 1; k >= 0; --k) {
        const int iEnd = groups.lstEnd[lstId[groups.lstMembers[k]]];
        if (k + 1 == iEnd)
            groups.lstNextOther[k] = iEnd;
        else if (lstOtherId[groups.lstMembers[k + 1]] != lstOtherId[groups.lstMembers[k]])
            groups.lstNextOther[k] = k + 1;
        else
            groups.lstNextOther[k] = groups.lstNextOther[k + 1];
    }
    return groups;
}

void CConflictFinder::LaterRowsDiffering(const CGroups& groups, const std::vector<int>& lstId,
                                         const std::vector<int>& lstOtherId, int i,
                                         std::vector<int>& lstRows) {
    lstRows.clear();
    const int iEnd = groups.lstEnd[lstId[i]];
    const int iOther = lstOtherId[i];
    // A row sharing i's other text is no finding: jump past its run, to a row that differs.
    for (int k = groups.lstPlace[i] + 1; k < iEnd;) {
        const int j = groups.lstMembers[k];
        if (lstOtherId[j] != iOther) {
            lstRows.push_back(j);
            ++k;
        } else {
            k = groups.lstNextOther[k];
        }
    }
}

void CConflictFinder::PairsOf(int i, std::vector<CConflictPair>& lstPairs) {
    lstPairs.clear();
    if (m_lstEnglishId[i] == m_iEmptyEnglishId) return;  // an empty English text starts no comparison
    LaterRowsDiffering(m_byEnglish, m_lstEnglishId, m_lstTranslationId, i, m_lstSameEnglish);
    LaterRowsDiffering(m_byTranslation, m_lstSharedId, m_lstEnglishId, i, m_lstSameTranslation);
    // Both lists are in row order and never share a row (the English texts are equal in one,
    // different in the other): merged, they are the pairs in order of the later row.
    std::size_t a = 0, b = 0;
    while (a < m_lstSameEnglish.size() || b < m_lstSameTranslation.size()) {
        if (b == m_lstSameTranslation.size() ||
            (a < m_lstSameEnglish.size() && m_lstSameEnglish[a] < m_lstSameTranslation[b]))
            lstPairs.push_back({m_lstSameEnglish[a++], EConflictKind::SameEnglish});
        else
            lstPairs.push_back({m_lstSameTranslation[b++], EConflictKind::SameTranslation});
    }
}
