// What the POSIX build shares beyond the seam: the process's arguments, the
// standard error, and the string table compiled from the resource script.
#pragma once

struct ResourceText {
    unsigned id;
    const char* text;
};
// Ended by an entry without text.
extern const ResourceText kResourceTexts[];

// Keeps argv for CommandArguments.
void StartPosixProcess(int argc, char** argv);
void WriteToStandardError(const char* text, int length);
// Every byte to the descriptor, through interruptions; stops at an error.
void WriteToDescriptor(int descriptor, const char* text, unsigned long length);
// The descriptor of the lock TakeFileLock holds, or -1.
int HeldLockDescriptor();
