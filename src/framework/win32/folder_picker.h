// The shell's folder picker. The shell and OLE load when it first opens.
#pragma once

#include <windows.h>

#include "framework/kstring.h"

// Shows the picker over owner. True when a folder was picked; folder is its
// full path, or empty when it has none that this process can use.
bool PickFolder(HWND owner, const char* title, String& folder);

// The file-system path of a shell item list in UTF-8, whatever its length.
// False when it names no folder on disk.
bool FolderPathOf(const void* itemIdList, String& path);
