#pragma once
// The captions of a large DVR GUI for the benchmark inputs: English and Chinese pairs built from
// a vocabulary of the device's words, by the role of the control that shows them. Picks are
// skewed, so that common captions ("OK", "Channel %d", "Start Time") repeat as in a real GUI.

#include <random>
#include <string>
#include <vector>

struct CPhrase {
    std::string szEnglish;  // UTF-8
    std::string szChinese;  // UTF-8
};

enum class EPhraseRole { Label, Item, Button, Hint, Value };

class CPhraseCatalog {
  public:
    explicit CPhraseCatalog(unsigned iSeed);

    // A caption for a control of the role; labels sometimes end in ':' (Chinese '：' or ':') or
    // name two things with '/', items are sometimes a single character.
    CPhrase Pick(EPhraseRole eRole, std::mt19937& random) const;

    // A window's title: the area's title and the page's ("Network" + " Advanced").
    static CPhrase WindowTitle(int iArea, int iPage);
    static int AreaCount();
    static int PageCount();
    // The window's name without brackets: "network", "network_adv", ...
    static std::string WindowName(int iArea, int iPage);

    // The same caption in another letter case: "Start time", "START TIME" or "start time".
    static CPhrase CaseVariant(const CPhrase& phrase, std::mt19937& random);

  private:
    const CPhrase& Skewed(const std::vector<CPhrase>& lst, std::mt19937& random, double dSkew) const;

    std::vector<CPhrase> m_lstLabels;
    std::vector<CPhrase> m_lstItems;
    std::vector<CPhrase> m_lstSingles;
    std::vector<CPhrase> m_lstButtons;
    std::vector<CPhrase> m_lstHints;
    std::vector<CPhrase> m_lstValues;
    std::vector<CPhrase> m_lstNouns;
};
