// A block of the far heap held for one operation (row buffers, decoder tables). A block that
// cannot be had ends the program through OutOfMemory.
#pragma once

#include <cstddef>
#include <cstdint>

class FarBlock {
  public:
    explicit FarBlock(size_t bytes);
    ~FarBlock();
    FarBlock(const FarBlock&) = delete;
    FarBlock& operator=(const FarBlock&) = delete;

    uint8_t* bytes() const { return data_; }
    template <class T>
    T* as() const {
        return reinterpret_cast<T*>(data_);
    }

  private:
    uint8_t* data_ = nullptr;
};
