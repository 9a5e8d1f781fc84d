#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string_view>
#include <utility>

namespace vantrel::intake::detail {

/// The bytes of one inflated package part. It grows with realloc, which for large blocks remaps
/// pages instead of copying them and never clears them, so inflating costs one pass and memory
/// stays at the part's true size.
class PartBuffer {
public:
    PartBuffer() = default;
    explicit PartBuffer(std::string_view bytes) {
        std::copy_n(bytes.data(), bytes.size(), spare(bytes.size()));
        size_ = bytes.size();
    }
    PartBuffer(PartBuffer&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)) {}
    PartBuffer& operator=(PartBuffer&& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        return *this;
    }
    PartBuffer(const PartBuffer&) = delete;
    PartBuffer& operator=(const PartBuffer&) = delete;
    ~PartBuffer() { std::free(data_); }

    char* data() noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }
    std::string_view view() const noexcept { return {data_, size_}; }

    /// Room for at least `count` more bytes after the current end; the capacity doubles.
    char* spare(std::size_t count) {
        if (capacity_ - size_ < count) {
            std::size_t capacity = capacity_ == 0 ? std::size_t{64} << 10 : capacity_ * 2;
            while (capacity - size_ < count) {
                capacity *= 2;
            }
            void* grown = std::realloc(data_, capacity);
            if (grown == nullptr) {
                throw std::bad_alloc();
            }
            data_ = static_cast<char*>(grown);
            capacity_ = capacity;
        }
        return data_ + size_;
    }

    /// Counts `count` bytes written into spare() as content.
    void commit(std::size_t count) noexcept { size_ += count; }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace vantrel::intake::detail
