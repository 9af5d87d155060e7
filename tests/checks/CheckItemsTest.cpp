// The menu, the command line and the settings each find a check item's row by a name of their
// own; a name that two rows share, or a group whose word and settings key disagree, would make
// one of them run the wrong check.

#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "checks/CheckItems.h"

namespace {

TEST(CheckItemsTest, EveryNameARowIsFoundByIsUnique) {
    std::set<int> items, commandIds;
    std::set<std::string> commands;
    for (const CCheckItemInfo& info : CheckItems()) {
        SCOPED_TRACE(info.iItem);
        EXPECT_TRUE(items.insert(info.iItem).second);
        if (info.iCommandId) {
            EXPECT_TRUE(commandIds.insert(info.iCommandId).second);
        }
        if (info.szCommand) {
            EXPECT_TRUE(commands.insert(info.szCommand).second);
        }
    }
}

TEST(CheckItemsTest, WhatCanBeChosenCanRun) {
    for (const CCheckItemInfo& info : CheckItems()) {
        SCOPED_TRACE(info.iItem);
        // The menu entry and the command line's command are one command of the main window.
        EXPECT_EQ(info.iCommandId != 0, info.szCommand != nullptr);
        EXPECT_EQ(info.szCommand != nullptr, info.szCommandSummary != nullptr);
        EXPECT_EQ(info.szItemsWord != nullptr, info.szSettingKey != nullptr);
        if (info.iCommandId || info.szItemsWord) {
            EXPECT_NE(info.run, nullptr);
        }
    }
}

TEST(CheckItemsTest, AWordAndASettingsKeySelectTheSameGroup) {
    std::map<std::string, std::string> keyOfWord, wordOfKey;
    for (const CCheckItemInfo& info : CheckItems()) {
        if (!info.szItemsWord) continue;
        SCOPED_TRACE(info.iItem);
        EXPECT_EQ(keyOfWord.try_emplace(info.szItemsWord, info.szSettingKey).first->second,
                  info.szSettingKey);
        EXPECT_EQ(wordOfKey.try_emplace(info.szSettingKey, info.szItemsWord).first->second, info.szItemsWord);
    }
}

}  // namespace
