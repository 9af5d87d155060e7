#pragma once
// A configuration file as a tree: the file, its windows, their controls and each control's
// lines. The reference (English captions, caption mode 1) gives the structure, names, types
// and areas; the file under check gives the counts and the Chinese captions (for a language
// file, its value lines). Every front end shows the same labels.

#include <string>
#include <vector>

class CCfgFile;

struct CTreeNode {
    std::string szLabel;  // GBK
    std::string
        szFileText;  // the file's own text after the label: a language file's value is in its code page
    int iImage = 0;  // index into the tree's image list
    std::vector<CTreeNode> lstChildren;

    bool operator==(const CTreeNode&) const = default;
};

// The root is the file name of the file under check (GBK); then one item per window
// ("%3d:" + name), per control ("%3d:" + name), and the control's three lines (name=type,
// name_cap0=English, name_cap1=Chinese) and, when the reference's control has an area, four
// more (name_x, name_y, name_w, name_h; a 0 shows as nothing after the "=").
CTreeNode BuildStructureTree(const CCfgFile& file, const CCfgFile& reference);

// A node's text in UTF-8: its label, then its file text read in the file's code page.
std::string TreeNodeText(const CTreeNode& node, int iFileCodePage);

// The texts (UTF-8) one per line (LF), two blanks of indent per level, the root at none.
std::string FormatTreeLabels(const CTreeNode& root, int iFileCodePage);
