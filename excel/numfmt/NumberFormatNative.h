#pragma once
// Chinese ways of showing numbers and dates: the numerals of [DBNum1] (一二三) and [DBNum2]
// (壹贰叁), and the day and month names of a Chinese locale tag such as [$-804].

#include <cstdint>
#include <string>
#include <string_view>

// True for the locale ids of Chinese (zh-CN, zh-TW, zh-HK, zh-SG, zh-MO and the neutral ones).
bool IsChineseLocale(std::uint16_t iLcid);

// A whole number read out with units: 1005 as "一千〇五" ([DBNum1]) or "壹仟零伍" ([DBNum2]).
// bShortTen drops the "一" of 10..19 ("十五"), as dates show days and months.
std::string ChineseCountingNumber(unsigned long long iValue, int iDbNum, bool bShortTen);

// Each digit of szDigits as a Chinese numeral, with no units: years ("二〇二四").
std::string ChineseDigits(std::string_view szDigits, int iDbNum);

// A formatted number with its digits in Chinese: the integer part read out with units (its
// grouping commas dropped, the units carry them), the digits after the point one by one,
// everything else as it was.
std::string NativeNumberText(std::string_view szText, int iDbNum);
