#pragma once
// The error codes of findings and their detail texts, in one table.

#include <string>

#include "checks/CheckResult.h"

enum EErrorCode {
    kErrorMemory = 3,
    kErrorEmptyType = 19,
    kErrorWindowCount = 20,
    kErrorControlCount = 21,
    kErrorPictureCount = 22,
    kErrorIncompleteRect = 23,
    kErrorPosition = 24,
    kErrorMaxWindows = 30,
    kErrorMaxControls = 31,
    kErrorMaxPictures = 32,
    kErrorFileNameLength = 33,
    kErrorWindowNameLength = 34,
    kErrorStringFormat = 35,
    kErrorSameKey = 36,
    kErrorMissingTranslation = 37,
    kErrorPictureUsage = 38,
    kErrorFileName = 39,
    kErrorConsistency = 40,
    // The merge's notices (check item 12); shown by their own words, without a detail format.
    kErrorMergeFileName = 42,
    kErrorMergeInit = 43,
    kErrorMergeMismatch = 44,
    kErrorMergeStopped = 45,
};

// The detail text of a finding: its code's format filled with its fields (GBK);
// "未知错误" for a code without a format.
std::string FormatErrorText(const CCheckResult& result);
