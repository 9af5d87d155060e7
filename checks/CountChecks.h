#pragma once
// Declared against actual counts of windows (item 1), controls (item 2) and pictures (item 3).
// Each gives 0 when it passed and -1 when it failed; findings go to the context's store.

class CCheckContext;

int CheckWindowCount(CCheckContext& context);
int CheckControlCount(CCheckContext& context);
int CheckPictureCount(CCheckContext& context);
