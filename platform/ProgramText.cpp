#include "platform/ProgramText.h"

#include "platform/CodePage.h"

#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <unordered_map>

namespace {

// Keyed by the text, not by the pointer: a caller may pass a buffer whose address is later
// reused for another text. Elements of an unordered_map never move, so handing out
// references into it is safe while other threads add texts.
struct CGbkTextCache {
    std::shared_mutex lock;
    std::unordered_map<std::string, std::string> texts;
};

CGbkTextCache& Cache() {
    static CGbkTextCache* s_pCache = new CGbkTextCache;  // never destroyed: texts may be used at exit
    return *s_pCache;
}

}  // namespace

const std::string& GbkText(const char* szUtf8Literal) {
    CGbkTextCache& cache = Cache();
    std::string szKey(szUtf8Literal ? szUtf8Literal : "");
    {
        std::shared_lock reading(cache.lock);
        auto it = cache.texts.find(szKey);
        if (it != cache.texts.end()) return it->second;
    }
    std::string szGbk = Utf8ToGbk(szKey);
    std::unique_lock writing(cache.lock);
    return cache.texts.try_emplace(std::move(szKey), std::move(szGbk)).first->second;
}
