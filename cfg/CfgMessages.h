#pragma once
// Messages of the configuration document, in UTF-8 (shown through GbkText).

inline constexpr const char* kMsgIllegalConfigFile = "配置文件非法!";
inline constexpr const char* kMsgOutOfMemory = "动态内存分配失败!";
// Followed by the window's name, then kMsgControlOverflowTail with the count.
inline constexpr const char* kMsgControlOverflowHead = "窗口";
inline constexpr const char* kMsgControlOverflowTail = "的控件超过400个，多出的%d个未读入!";
// The size limits (platform/InputLimits.h): the file's path, then its size and the bound in bytes.
inline constexpr const char* kMsgFileTooLarge = "文件%s过大(%llu字节)，超过上限%llu字节，未读入!";
// The file's path, the line number, then the line's length and the bound in bytes.
inline constexpr const char* kMsgLineTooLong = "文件%s的第%d行过长(%llu字节)，超过上限%llu字节，未读入!";
