#pragma once
// The file's sizes against the device's limits (item 6). 0 passed, -1 failed.

class CCheckContext;

struct CLimits {
    int iMaxWin = 256;
    int iMaxCtrl = 65536;
    int iMaxBmps = 1024;
    int iMaxFileNameCfg = 128;
};

int CheckLimits(CCheckContext& context, const CLimits& limits);
