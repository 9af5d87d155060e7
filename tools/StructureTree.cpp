/*
 * Builds the tree by walking the checked file and the reference in step by index, never by name,
 * with ControlNode turning each pair of controls into one item and its lines. Labels are held in
 * GBK, while the checked file's own captions stay as raw bytes in szFileText. The two meet only in
 * TreeNodeText, which converts each from its own code page; FormatTreeLabels calls it for every
 * node on a depth-first walk.
 */
#include "tools/StructureTree.h"

#include <cstdio>

#include "cfg/CfgFile.h"
#include "platform/CodePage.h"
#include "platform/Path.h"

namespace {

// "%3d:": the 1-based number right-aligned in three places, then a colon.
std::string Numbered(int iNumber, const std::string& szName) {
    // Large enough for the longest int: eleven characters, the colon and the closing null make
    // thirteen.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%3d:", iNumber);
    return buffer + szName;
}

std::string NumberOrNothing(int iValue) {
    return iValue == 0 ? std::string() : std::to_string(iValue);
}

CTreeNode Leaf(std::string szLabel, std::string szFileText = {}) {
    return CTreeNode{std::move(szLabel), std::move(szFileText), 0, {}};
}

// Name, type, English caption and area come from structure; own supplies just the _cap1 value. The
// index j counts from 0, so control 0 is shown as "  1:".
CTreeNode ControlNode(int j, const CControl& structure, const CControl& own) {
    const std::string& name = structure.m_szCaption;
    CTreeNode node = Leaf(Numbered(j + 1, name));
    node.lstChildren.push_back(Leaf(name + "=" + structure.m_szType));
    node.lstChildren.push_back(Leaf(name + "_cap0=" + structure.m_szValue));
    // The value goes in as file text, not into the label, because its bytes may be in another code
    // page than GBK.
    node.lstChildren.push_back(Leaf(name + "_cap1=", own.m_szValue));
    if (structure.m_bHasRect) {
        const CRect& rect = structure.m_rcRect;
        node.lstChildren.push_back(Leaf(name + "_x=" + NumberOrNothing(rect.left)));
        node.lstChildren.push_back(Leaf(name + "_y=" + NumberOrNothing(rect.top)));
        node.lstChildren.push_back(Leaf(name + "_w=" + NumberOrNothing(rect.Width())));
        node.lstChildren.push_back(Leaf(name + "_h=" + NumberOrNothing(rect.Height())));
    }
    return node;
}

// Writes a node before its children. A control sits at depth 2 and so gets four blanks.
void AppendLabels(const CTreeNode& node, int iDepth, int iFileCodePage, std::string& out) {
    out.append(static_cast<std::size_t>(iDepth) * 2, ' ');
    out += TreeNodeText(node, iFileCodePage);
    out += '\n';
    for (const CTreeNode& child : node.lstChildren) AppendLabels(child, iDepth + 1, iFileCodePage, out);
}

}  // namespace

CTreeNode BuildStructureTree(const CCfgFile& file, const CCfgFile& reference) {
    CTreeNode root = Leaf(Utf8ToGbk(FileNameOf(file.GetPath())));
    for (int i = 0; i < file.GetSectionCount(); ++i) {
        CSection own, structure;
        file.CopySection(i, own);
        // A reference with fewer windows names the window after the file's own header.
        const bool bHasStructure = reference.CopySection(i, structure) == 1;
        CTreeNode window =
            Leaf(Numbered(i + 1, bHasStructure ? structure.m_szSectionName : own.m_szSectionName));
        // The checked file's count rules: further controls of the reference are not shown.
        for (int j = 0; j < own.m_iControlNum; ++j) {
            // Declared inside the loop so that each pass starts from fresh controls; without a
            // reference window, structureControl stays as constructed instead of keeping an
            // earlier control's data.
            CControl ownControl, structureControl;
            own.GetControl(j, &ownControl);
            if (bHasStructure) structure.GetControl(j, &structureControl);
            window.lstChildren.push_back(ControlNode(j, structureControl, ownControl));
        }
        root.lstChildren.push_back(std::move(window));
    }
    return root;
}

std::string TreeNodeText(const CTreeNode& node, int iFileCodePage) {
    std::string text = GbkToUtf8(node.szLabel);
    if (!node.szFileText.empty()) text += CodePageToUtf8(iFileCodePage, node.szFileText);
    return text;
}

std::string FormatTreeLabels(const CTreeNode& root, int iFileCodePage) {
    std::string out;
    AppendLabels(root, 0, iFileCodePage, out);
    return out;
}
