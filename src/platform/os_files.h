// Paths, files, folders and the profile (INI) files.
#pragma once

class String;
class StringList;

namespace os {

bool SetCurrentDir(const char* path);

// Whether any file or folder of that name exists.
bool PathExists(const char* path);
// The full path of a possibly relative one, against the current directory now.
bool AbsolutePath(const char* path, String& absolute);
// The path with every symbolic link resolved; false when it does not exist.
bool ResolvedPath(const char* path, String& resolved);
// What tells a file (or folder) from every other whatever name reaches it:
// its volume and its index there (device and inode); false when it is not
// there or cannot be opened.
bool FileIdentity(const char* path, unsigned long long& volume, unsigned long long& index);

// An existing path with each component the VM could not read by its name
// (ToVmBytes) replaced by its short (8.3) name; false where a component
// has none, or the platform has no short names.
bool ShortPathWhereNeeded(const char* path, String& shortPath);
// At most `size` bytes from the start of a file; false when it cannot be read.
bool ReadFileStart(const char* path, unsigned long size, String& content);
// Appends the bytes to a file, creating it when missing; failures are ignored.
void AppendToFile(const char* path, const char* text, int length);
// Makes one folder, private to the user where the platform has such rights;
// true when it is there afterwards.
bool MakeFolder(const char* path);
// A file's size and last-write time (in the platform's own unit).
bool FileStamp(const char* path, unsigned long long& size, unsigned long long& time);
// Creates the file when missing and holds it exclusively until the process
// ends, however it ends; false when another process holds it or it cannot
// be made.
bool TakeFileLock(const char* path);
// Renames a file, replacing one of the new name.
bool RenameFile(const char* from, const char* to);
bool RemoveFile(const char* path);
// Names (without folder) of the files, not folders, that match a pattern like "dir\*".
void ListFiles(const char* pattern, StringList& names);
// Names of the folders (symbolic links to folders too) in a folder.
void ListFolders(const char* folder, StringList& names);

// Profile (INI) files by the Windows profile functions' rules, in any
// encoding (IniText). The file is read once and kept for the later reads of
// the launch; a write changes the kept text too. ReadProfileValue returns the
// bytes copied, at most size - 1.
unsigned long ReadProfileValue(const char* section, const char* key, char* buffer,
                                unsigned long size, const char* file);
bool WriteProfileValue(const char* section, const char* key, const char* value,
                        const char* file);

}  // namespace os
