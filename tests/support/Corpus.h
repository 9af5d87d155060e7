#pragma once
// The real-world spreadsheet files in tests/corpus/. A missing file or folder is a test failure
// that names it, not an exception from the directory walk.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace tqtest {

inline std::filesystem::path CorpusFolder() {
    return std::filesystem::path(TQ_CORPUS_DIR) / "calamine";
}

// The path of one corpus file; records a failure naming it when it is not there.
inline std::string CorpusFile(const std::string& name) {
    const std::filesystem::path path = CorpusFolder() / name;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        ADD_FAILURE() << "corpus file missing: " << path.string();
    return path.string();
}

// A file of another corpus folder (libreoffice/, ...); records a failure naming it when missing.
inline std::string CorpusFileIn(const std::string& folder, const std::string& name) {
    const std::filesystem::path path = std::filesystem::path(TQ_CORPUS_DIR) / folder / name;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        ADD_FAILURE() << "corpus file missing: " << path.string();
    return path.string();
}

// Every corpus file with one of the extensions (all files when none is given), sorted by name.
inline std::vector<std::filesystem::path> CorpusFiles(std::initializer_list<const char*> extensions = {}) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    std::filesystem::directory_iterator it(CorpusFolder(), ec), end;
    if (ec) {
        ADD_FAILURE() << "corpus folder missing: " << CorpusFolder().string() << " (" << ec.message() << ")";
        return files;
    }
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        const std::string ext = it->path().extension().string();
        if (extensions.size() == 0 ||
            std::any_of(extensions.begin(), extensions.end(), [&](const char* e) { return ext == e; }))
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) ADD_FAILURE() << "no corpus files in " << CorpusFolder().string();
    return files;
}

}  // namespace tqtest
