#pragma once
// Rewrites a configuration file from its loaded model, in the normalised layout, after a
// backup copy; the header area before "[preview]" is copied from the file as it was.

#include <string>

class CCfgFile;

enum EWriteResult {
    kWriteOk = 0,
    kWriteNothing = 1,      // nothing to write (file not loaded, a main file without reference, or a
                            // window with more than 400 controls, which the model does not hold whole)
    kWriteOpenFailed = -1,  // the backup or the output could not be opened or written
    // The same failure where its cause is known; the original file is unchanged in each case.
    kWriteReadOnly = -2,          // the file has no write permission bit (kept read-only on purpose)
    kWritePermissionDenied = -3,  // the folder or the file may not be written
    kWriteDiskFull = -4,          // no space left, or the file size limit reached
};

// file: the file under check (structure and Chinese captions, caption mode 0);
// pReference: the same file loaded with English captions (caption mode 1), required for a main
// configuration file. The backup is deleted only after the new file is complete; on failure the
// original content stays on disk (in the file or in the backup).
int WriteConfigFile(const CCfgFile& file, const CCfgFile* pReference, const std::string& szOutputPath);

// The backup's path: "1024x768.cfg" -> "1024x768BAK.cfg" (the last four characters kept last).
std::string BackupPathOf(const std::string& szPath);
