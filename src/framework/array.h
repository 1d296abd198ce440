// A growable array of values, for the few places that need one besides StringList.
#pragma once

#include <new>
#include <stdlib.h>

// Elements live in malloc'd storage, are built with placement new and are moved on growth, so T
// needs a move or copy constructor; the array itself cannot be copied.
template <typename T>
class Array {
public:
    Array() = default;
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    ~Array() {
        Clear();
        free(items_);
    }

    int Count() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }
    T& operator[](int index) { return items_[index]; }
    const T& operator[](int index) const { return items_[index]; }

    // Returns false when growth fails, with the array unchanged.
    bool Append(const T& item) {
        // Taken before growing: item may be an element of this array.
        T copy(item);
        if (count_ == capacity_ && !Grow()) return false;
        new (&items_[count_]) T(static_cast<T&&>(copy));
        ++count_;
        return true;
    }

    // Destroys the elements but keeps the storage for later appends.
    void Clear() {
        for (int i = 0; i < count_; ++i) items_[i].~T();
        count_ = 0;
    }

private:
    bool Grow() {
        // The cap keeps the byte count inside an int: a capacity_ of at most 0x3FFFFFFF /
        // sizeof(T) doubles to at most 0x7FFFFFFE bytes.
        if (capacity_ > 0x3FFFFFFF / static_cast<int>(sizeof(T))) return false;
        // Capacity runs 4, 8, 16 and so on.
        int capacity = capacity_ ? capacity_ * 2 : 4;
        T* grown = static_cast<T*>(malloc(sizeof(T) * static_cast<size_t>(capacity)));
        if (!grown) return false;
        for (int i = 0; i < count_; ++i) {
            new (&grown[i]) T(static_cast<T&&>(items_[i]));
            items_[i].~T();
        }
        free(items_);
        items_ = grown;
        capacity_ = capacity;
        return true;
    }

    T* items_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;
};
