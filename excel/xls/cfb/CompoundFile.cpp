/*
 * Keeps a compound file in memory as a flat list of nodes that refer to their members by index,
 * with the root at index 0. Open and Save hand that tree to the reader and writer; the other calls
 * split a path into names and walk down from the root, one name at a time. Lookups and edits rely
 * on indices staying fixed, so new nodes are appended and removed ones are unlinked but left in
 * the list. Edits change the tree alone, and reach the bytes of a file with the next Save.
 */
#include "excel/xls/cfb/CompoundFile.h"

#include "excel/xls/cfb/CompoundFileNames.h"
#include "excel/xls/cfb/CompoundFileReader.h"
#include "excel/xls/cfb/CompoundFileWriter.h"

#include <algorithm>
#include <utility>

namespace {

// Splits "a/b/c" into its names; false when a part is empty or not valid UTF-8.
bool SplitPath(std::string_view szPath, std::vector<std::u16string>& lstNames) {
    lstNames.clear();
    // An empty path is valid and gives no names, which Find turns into the root. "/a", "a//b" and
    // "a/" are refused, because each has an empty part.
    if (szPath.empty()) return true;
    std::size_t iStart = 0;
    for (;;) {
        const std::size_t iSlash = szPath.find('/', iStart);
        const std::string_view szPart = szPath.substr(
            iStart, iSlash == std::string_view::npos ? std::string_view::npos : iSlash - iStart);
        std::u16string szName;
        if (szPart.empty() || !CompoundNameFromUtf8(szPart, szName)) return false;
        lstNames.push_back(std::move(szName));
        if (iSlash == std::string_view::npos) return true;
        // After a trailing slash iStart equals the path's length; substr accepts that and returns
        // an empty part, which is then refused.
        iStart = iSlash + 1;
    }
}

std::string Quoted(std::string_view szPath) {
    return "\"" + std::string(szPath) + "\"";
}

}  // namespace

// Node 0 must exist and be a storage before any lookup, since Find and GetEntries start there
// without checking.
CCompoundFile::CCompoundFile() {
    m_tree.lstNodes.resize(1);
    m_tree.lstNodes[0].szName = u"Root Entry";
    m_tree.lstNodes[0].bStorage = true;
}

CExcelResult CCompoundFile::Open(std::string_view szBytes) {
    CExcelResult r = ReadCompoundFile(szBytes, m_tree);
    // A failed read may leave the tree half filled, so it is replaced by a fresh one that has its
    // root again.
    if (!r) *this = CCompoundFile();
    return r;
}

CExcelResult CCompoundFile::Save(std::string& out) const {
    return WriteCompoundFile(m_tree, out);
}

std::vector<CCompoundEntry> CCompoundFile::GetEntries() const {
    std::vector<CCompoundEntry> lstEntries;
    // Depth first without recursion: each item is a node and the path of its storage.
    std::vector<std::pair<std::size_t, std::string>> stack;
    auto pushMembers = [&](std::size_t iStorage, const std::string& szPrefix) {
        // Sorts a copy, so that listing the entries doesn't alter the member order held in the
        // tree.
        std::vector<std::size_t> lstMembers = m_tree.lstNodes[iStorage].lstChildren;
        std::sort(lstMembers.begin(), lstMembers.end(), [&](std::size_t a, std::size_t b) {
            return CompareCompoundNames(m_tree.lstNodes[a].szName, m_tree.lstNodes[b].szName) < 0;
        });
        // Pushed in reverse, so the smallest name is popped first. With storages A and B, A comes
        // off first and its members land above B, so they are listed before it.
        for (auto it = lstMembers.rbegin(); it != lstMembers.rend(); ++it) stack.emplace_back(*it, szPrefix);
    };
    pushMembers(0, "");
    while (!stack.empty()) {
        // The item is moved out before the pop, because pushMembers below adds to the same stack
        // and may reallocate it.
        auto [iNode, szPrefix] = std::move(stack.back());
        stack.pop_back();
        const CCompoundNode& node = m_tree.lstNodes[iNode];
        CCompoundEntry entry;
        entry.szPath = szPrefix + CompoundNameToUtf8(node.szName);
        entry.bStorage = node.bStorage;
        entry.iSize = node.bStorage ? 0 : node.szData.size();
        entry.clsid = node.clsid;
        entry.iStateBits = node.iStateBits;
        entry.iCreated = node.iCreated;
        entry.iModified = node.iModified;
        // Has to come before the entry is moved into the list, as it still reads entry.szPath.
        if (node.bStorage) pushMembers(iNode, entry.szPath + "/");
        lstEntries.push_back(std::move(entry));
    }
    return lstEntries;
}

std::vector<std::string> CCompoundFile::GetStreamPaths() const {
    std::vector<std::string> lstPaths;
    for (CCompoundEntry& entry : GetEntries()) {
        if (!entry.bStorage) lstPaths.push_back(std::move(entry.szPath));
    }
    return lstPaths;
}

// Looks at direct members only and returns the index of the first whose name compares equal, or
// npos.
std::size_t CCompoundFile::FindMember(std::size_t iStorage, std::u16string_view szName) const {
    for (std::size_t iChild : m_tree.lstNodes[iStorage].lstChildren) {
        if (CompareCompoundNames(m_tree.lstNodes[iChild].szName, szName) == 0) return iChild;
    }
    return npos;
}

std::size_t CCompoundFile::Find(std::string_view szPath) const {
    std::vector<std::u16string> lstNames;
    if (!SplitPath(szPath, lstNames)) return npos;
    std::size_t iNode = 0;
    for (const std::u16string& szName : lstNames) {
        // A stream has no members, so a path that continues below one finds nothing. The last name
        // may be either kind; callers that need a stream check that themselves.
        if (!m_tree.lstNodes[iNode].bStorage) return npos;
        iNode = FindMember(iNode, szName);
        if (iNode == npos) return npos;
    }
    return iNode;
}

bool CCompoundFile::HasStream(std::string_view szPath) const {
    const std::size_t iNode = Find(szPath);
    return iNode != npos && !m_tree.lstNodes[iNode].bStorage;
}

CExcelResult CCompoundFile::CheckStream(std::string_view szPath, std::string& out) const {
    const std::size_t iNode = Find(szPath);
    if (iNode == npos || m_tree.lstNodes[iNode].bStorage) {
        // Cleared on failure, so that a caller who ignores the result doesn't go on with old
        // contents.
        out.clear();
        return CExcelResult::Failure("The file has no stream " + Quoted(szPath) + ".");
    }
    return CExcelResult::Success();
}

CExcelResult CCompoundFile::ReadStream(std::string_view szPath, std::string& out) const {
    CExcelResult r = CheckStream(szPath, out);
    // CheckStream returns a verdict and no index, hence the second lookup; it finds the same node,
    // as nothing changes in between.
    if (r) out = m_tree.lstNodes[Find(szPath)].szData;
    return r;
}

CExcelResult CCompoundFile::TakeStream(std::string_view szPath, std::string& out) {
    CExcelResult r = CheckStream(szPath, out);
    // The node stays in the tree with its class id, state bits and times, so a later WriteStream
    // to this path finds it and fills in new contents.
    if (r) out = std::move(m_tree.lstNodes[Find(szPath)].szData);
    return r;
}

CExcelResult CCompoundFile::WriteStream(std::string_view szPath, std::string szContent) {
    std::vector<std::u16string> lstNames;
    // An empty path would name the root, which is a storage and can't take contents.
    if (!SplitPath(szPath, lstNames) || lstNames.empty()) {
        return CExcelResult::Failure("The stream name " + Quoted(szPath) + " is not valid.");
    }
    for (const std::u16string& szName : lstNames) {
        const std::string szWhy = CheckCompoundName(szName);
        if (!szWhy.empty())
            return CExcelResult::Failure("The stream name " + Quoted(szPath) + " is not valid: " + szWhy +
                                         ".");
    }
    // Check the whole path before adding anything, so that a refusal leaves the file as it was.
    std::size_t iNode = 0;
    for (std::size_t i = 0; i < lstNames.size() && iNode != npos; ++i) {
        iNode = FindMember(iNode, lstNames[i]);
        // From the first missing name on, nothing further can clash: the rest of the path will be
        // created.
        if (iNode == npos) break;
        const bool bLast = i + 1 == lstNames.size();
        // One comparison covers both refusals. For "A/B", A must be a storage and B a stream; if A
        // is a stream both sides are false, if B is a storage both are true.
        if (m_tree.lstNodes[iNode].bStorage == bLast) {
            return CExcelResult::Failure(
                "The stream " + Quoted(szPath) + " cannot be written: " +
                (bLast ? "a storage of that name exists." : "a part of its path is a stream."));
        }
    }
    iNode = 0;
    for (std::size_t i = 0; i < lstNames.size(); ++i) {
        std::size_t iMember = FindMember(iNode, lstNames[i]);
        if (iMember == npos) {
            CCompoundNode node;
            node.szName = lstNames[i];
            // Each missing name before the last becomes a storage, the last one the stream.
            node.bStorage = i + 1 < lstNames.size();
            // The new index is the list's size before the push. The parent is reached by index
            // afterwards, because push_back may move the nodes and would invalidate a reference.
            iMember = m_tree.lstNodes.size();
            m_tree.lstNodes.push_back(std::move(node));
            m_tree.lstNodes[iNode].lstChildren.push_back(iMember);
        }
        iNode = iMember;
    }
    // Replaces the contents alone; an existing stream's other fields are left as they were.
    m_tree.lstNodes[iNode].szData = std::move(szContent);
    return CExcelResult::Success();
}

CExcelResult CCompoundFile::Remove(std::string_view szPath) {
    // The empty path is turned away here because Find would return the root, which must stay.
    const std::size_t iNode = szPath.empty() ? npos : Find(szPath);
    if (iNode == npos)
        return CExcelResult::Failure("The file has no stream or storage " + Quoted(szPath) + ".");
    // Nodes hold no link to their parent, so each member list is searched for the index. Erasing
    // the node itself would shift the later indices and break the links to them.
    for (CCompoundNode& node : m_tree.lstNodes) {
        auto& lst = node.lstChildren;
        lst.erase(std::remove(lst.begin(), lst.end(), iNode), lst.end());
    }
    // The node stays in the list, unreachable; drop its contents now rather than at the next Open.
    std::vector<std::size_t> lstGone = {iNode};
    while (!lstGone.empty()) {
        CCompoundNode& node = m_tree.lstNodes[lstGone.back()];
        lstGone.pop_back();
        // The members are queued before the list is cleared; otherwise the contents of a removed
        // storage's members would stay in memory.
        lstGone.insert(lstGone.end(), node.lstChildren.begin(), node.lstChildren.end());
        node.lstChildren.clear();
        // Swapping with a temporary gives the memory back, whereas clear() may keep the capacity.
        std::string().swap(node.szData);
    }
    return CExcelResult::Success();
}

// Find accepts the empty path, so "" sets the class id of the root.
CExcelResult CCompoundFile::SetClassId(std::string_view szPath, const std::array<std::uint8_t, 16>& clsid) {
    const std::size_t iNode = Find(szPath);
    if (iNode == npos)
        return CExcelResult::Failure("The file has no stream or storage " + Quoted(szPath) + ".");
    m_tree.lstNodes[iNode].clsid = clsid;
    return CExcelResult::Success();
}
