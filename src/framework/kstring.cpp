/*
 * Implements String as a pointer to one shared, reference-counted block holding the counted bytes
 * and a trailing NUL. Copies share the block. Every method that writes first calls Reserve, which
 * leaves this string as the only owner of a block large enough for the change. An empty string
 * holds no block, and c_str() then returns "". Character scans use StepAt, so a search compares
 * only single-byte characters and never lands inside a multi-byte one.
 */
#include "framework/kstring.h"

#include <stdlib.h>
#include <string.h>

#include "platform/os_text.h"

namespace {

// Steps by the size os::CharSize reports, but always at least 1 and never past length, so every
// loop that adds the step advances and stops at length.
int StepAt(const char* text, int index, int length) {
    int step = os::CharSize(text + index);
    if (step < 1) step = 1;  // an embedded NUL is one character
    if (index + step > length) step = length - index;
    return step;
}

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

String::Rep* String::Allocate(int capacity) {
    // sizeof(Rep) already counts data[1], which holds the NUL. Capacity 5 therefore allocates room
    // for 5 bytes plus the terminator.
    Rep* rep = static_cast<Rep*>(malloc(sizeof(Rep) + static_cast<size_t>(capacity)));
    if (!rep) return nullptr;
    rep->refs = 1;
    rep->length = 0;
    rep->capacity = capacity;
    rep->data[0] = '\0';
    return rep;
}

void String::Release(Rep* rep) {
    // Acquire-release, so writes made by other holders are visible before the last one frees the
    // block.
    if (rep && __atomic_sub_fetch(&rep->refs, 1, __ATOMIC_ACQ_REL) == 0) free(rep);
}

String::String(const char* text) { Append(text); }

String::String(const char* text, int length) { Append(text, length); }

String::String(const String& other) : rep_(other.rep_) {
    if (rep_) __atomic_add_fetch(&rep_->refs, 1, __ATOMIC_RELAXED);
}

String::String(String&& other) noexcept : rep_(other.rep_) { other.rep_ = nullptr; }

String::~String() { Release(rep_); }

// The new reference is taken before the old one is released, so assigning a string to itself never
// frees the shared block.
String& String::operator=(const String& other) {
    if (other.rep_) __atomic_add_fetch(&other.rep_->refs, 1, __ATOMIC_RELAXED);
    Release(rep_);
    rep_ = other.rep_;
    return *this;
}

String& String::operator=(String&& other) noexcept {
    // Without this check, self-move would release the block and then keep the dangling pointer.
    if (this != &other) {
        Release(rep_);
        rep_ = other.rep_;
        other.rep_ = nullptr;
    }
    return *this;
}

String& String::operator=(const char* text) {
    // The copy is built before the old block is released, so text may point into this string's own
    // buffer.
    String copy(text);
    return *this = static_cast<String&&>(copy);
}

bool String::Reserve(int capacity) {
    // A shared block is never written, even when it is large enough; it gets a private copy
    // instead.
    if (rep_ && rep_->refs == 1 && rep_->capacity >= capacity) return true;
    // Doubling keeps a run of appends linear; past half the limit the limit
    // itself is the next step, or every append would copy the whole string.
    int grown = !rep_ ? 0 : rep_->capacity < kMaxLength / 2 ? rep_->capacity * 2 : kMaxLength;
    // Growth example: a 16-byte block asked for 20 grows to 32, and one asked for 100 grows to
    // exactly 100.
    Rep* fresh = Allocate(capacity > grown ? capacity : grown);
    if (!fresh) return false;
    if (rep_) {
        memcpy(fresh->data, rep_->data, static_cast<size_t>(rep_->length) + 1);
        fresh->length = rep_->length;
        Release(rep_);
    }
    rep_ = fresh;
    return true;
}

bool String::Append(const char* text, int length) {
    if (!text || length <= 0) return true;
    int old = Length();
    // Written as a subtraction so old + length cannot overflow int.
    if (length > kMaxLength - old) return false;
    // Text from this string's own buffer must outlive the move to a larger one.
    String keep;
    // While keep holds a reference, refs is at least 2, so Reserve always moves to a new block and
    // the source bytes stay alive until this method returns.
    if (rep_ && text >= rep_->data && text <= rep_->data + rep_->capacity) keep = *this;
    if (!Reserve(old + length)) return false;
    memmove(rep_->data + old, text, static_cast<size_t>(length));
    rep_->length = old + length;
    rep_->data[rep_->length] = '\0';
    return true;
}

bool String::Append(const char* text) {
    if (!text) return true;
    size_t length = strlen(text);
    // The length is checked before the cast to int, so an over-long C string fails instead of
    // wrapping around.
    return length <= static_cast<size_t>(kMaxLength) && Append(text, static_cast<int>(length));
}

bool String::Append(const String& text) { return Append(text.c_str(), text.Length()); }

String String::Mid(int start, int count) const {
    int length = Length();
    if (start < 0) start = 0;
    if (start > length) start = length;
    if (count < 0) count = 0;
    if (count > length - start) count = length - start;
    // When the whole string is asked for, the block is shared instead of copied. Example: Mid(2,
    // 10) on "abcdef" clamps the count to 4 and gives "cdef".
    if (start == 0 && count == length) return *this;
    return String(c_str() + start, count);
}

int String::Find(char c, int start) const {
    const char* text = c_str();
    int length = Length();
    for (int i = start < 0 ? 0 : start; i < length;) {
        int step = StepAt(text, i, length);
        // Only a one-byte character may match, so the trail byte of a double-byte character is
        // skipped over.
        if (step == 1 && text[i] == c) return i;
        i += step;
    }
    return -1;
}

int String::ReverseFind(char c) const {
    const char* text = c_str();
    int length = Length();
    int found = -1;
    for (int i = 0; i < length; i += StepAt(text, i, length)) {
        if (text[i] == c && StepAt(text, i, length) == 1) found = i;
    }
    return found;
}

void String::Replace(char from, char to) {
    // Returns early when there is no match, so a shared block is not copied for nothing. Reserve
    // also makes the block private before it is written in place.
    if (Find(from) < 0 || !Reserve(Length())) return;
    char* text = rep_->data;
    int length = rep_->length;
    for (int i = 0; i < length; i += StepAt(text, i, length)) {
        if (text[i] == from && StepAt(text, i, length) == 1) text[i] = to;
    }
}

void String::Trim() {
    const char* text = c_str();
    int length = Length();
    int first = -1;
    int end = 0;
    for (int i = 0; i < length;) {
        int step = StepAt(text, i, length);
        if (!os::IsSpaceChar(text + i, step)) {
            // first is the start of the first non-space character and end is just past the last
            // one. Example: "  ab " gives first 2 and end 4, so Mid(2, 2) is "ab".
            if (first < 0) first = i;
            end = i + step;
        }
        i += step;
    }
    if (first < 0) {
        Empty();
    } else if (first > 0 || end < length) {
        *this = Mid(first, end - first);
    }
}

bool String::operator==(const char* text) const {
    // A null text compares like "".
    if (!text) text = "";
    size_t length = strlen(text);
    return length == static_cast<size_t>(Length()) && memcmp(c_str(), text, length) == 0;
}

bool String::StartsWith(const char* prefix) const {
    size_t length = strlen(prefix);
    return length <= static_cast<size_t>(Length()) && memcmp(c_str(), prefix, length) == 0;
}

bool String::operator==(const String& other) const {
    return Length() == other.Length() && memcmp(c_str(), other.c_str(), static_cast<size_t>(Length())) == 0;
}

bool String::EqualsNoCase(const char* text) const {
    if (!text) text = "";
    int length = Length();
    // The byte lengths must match first, so text[i] stays at the same position as mine[i].
    // Multi-byte characters must match byte for byte.
    if (strlen(text) != static_cast<size_t>(length)) return false;
    const char* mine = c_str();
    for (int i = 0; i < length;) {
        int step = StepAt(mine, i, length);
        if (step == 1) {
            if (FoldAscii(mine[i]) != FoldAscii(text[i])) return false;
        } else if (memcmp(mine + i, text + i, static_cast<size_t>(step)) != 0) {
            return false;
        }
        i += step;
    }
    return true;
}

char* String::GetBuffer(int capacity) {
    if (capacity > kMaxLength) return nullptr;
    // The capacity is never below the current length, so existing content survives and the caller
    // may write capacity bytes plus a NUL.
    if (capacity < Length()) capacity = Length();
    if (!Reserve(capacity)) return nullptr;
    return rep_->data;
}

void String::ReleaseBuffer(int length) {
    if (!rep_) return;
    // With -1, the length is found by scanning for a NUL, but never beyond capacity.
    if (length < 0) length = static_cast<int>(strnlen(rep_->data, static_cast<size_t>(rep_->capacity)));
    if (length > rep_->capacity) length = rep_->capacity;
    rep_->length = length;
    rep_->data[length] = '\0';
}

void String::Empty() {
    Release(rep_);
    rep_ = nullptr;
}

String operator+(const String& a, const String& b) {
    // result shares a's block until Append makes it private.
    String result(a);
    result.Append(b);
    return result;
}

String operator+(const String& a, const char* b) {
    String result(a);
    result.Append(b);
    return result;
}
