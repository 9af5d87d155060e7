#pragma once
// Paths and files. Paths are native (UTF-8 on Linux).

#include <cstdint>
#include <string>
#include <string_view>

// The text after the last "/" or "\\" (the whole path when there is none).
std::string FileNameOf(std::string_view szPath);
// The text before the last "/" or "\\" (empty when there is none).
std::string FolderOf(std::string_view szPath);
// szFolder + "/" + szName, without doubling a separator.
std::string JoinPath(std::string_view szFolder, std::string_view szName);

bool FileExists(const std::string& szPath);                           // a regular file
bool FolderExists(const std::string& szPath);                         // a directory
bool CopyFileTo(const std::string& szFrom, const std::string& szTo);  // overwrites szTo
bool DeleteFile(const std::string& szPath);
bool RenameFile(const std::string& szFrom, const std::string& szTo);  // replaces szTo
bool MakeFolders(const std::string& szPath);                          // like mkdir -p

// Whole-file I/O. ReadWholeFile gives false when the file cannot be opened or read.
bool ReadWholeFile(const std::string& szPath, std::string& content);
// The size of a regular file; false when there is none.
bool FileSizeOf(const std::string& szPath, std::uint64_t& nSize);
// The same with a bound on the size, checked before anything is read. nSize gets the file's
// size whenever it could be found (TooLarge included), so that a refusal can name it.
enum class EReadResult { Ok, Failed, TooLarge };
EReadResult ReadWholeFileWithin(const std::string& szPath, std::uint64_t nMaxBytes, std::string& content,
                                std::uint64_t& nSize);
// Writes a temporary file beside szPath and renames it over szPath only when complete,
// so a failure never leaves a half-written file behind, nor the temporary file. False, with the
// cause in LastWriteError() (platform/WriteError.h), when it could not be written.
bool WriteFileAtomically(const std::string& szPath, std::string_view content);

// False (and EWriteError::ReadOnlyFile noted) when szPath is a file without any write
// permission bit: such a file is refused, not replaced behind the user's back.
bool CanReplaceFile(const std::string& szPath);
// A new name for a temporary file in szPath's folder (hidden, unique in this process).
std::string TemporaryPathBeside(const std::string& szPath);
// Puts the finished, closed file szTemp in place of szPath: flushes it to disk, gives it the
// replaced file's permissions and renames it; on failure removes it and notes the cause.
// Every replacing write goes through here.
bool PlaceTemporaryFile(const std::string& szTemp, const std::string& szPath);
