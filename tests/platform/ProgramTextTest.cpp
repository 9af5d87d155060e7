/*
 * Checks that GbkText converts its text to GBK and returns one lasting string per text, which is
 * why addresses are compared as well as contents.
 */
#include "platform/ProgramText.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(ProgramTextTest, GivesTheGbkFormOnceForEveryCaller) {
    const std::string& first = GbkText("配置文件非法!");
    EXPECT_EQ(first, "\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xB7\xC7\xB7\xA8!");

    // The same text from another buffer and from other threads is the same cached string.
    char copy[] = "配置文件非法!";
    EXPECT_EQ(&GbkText(copy), &first);
    std::vector<const std::string*> seen(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] {
            // Each thread adds up to 200 other texts meanwhile, so references handed out earlier
            // must survive the growth of the cache.
            for (int n = 0; n < 200; ++n) GbkText(("text " + std::to_string(n)).c_str());
            seen[i] = &GbkText("配置文件非法!");
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (const std::string* p : seen) EXPECT_EQ(p, &first);
    EXPECT_EQ(GbkText("text 7"), "text 7");
}

}  // namespace
