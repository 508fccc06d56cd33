#pragma once
// Values the receiver's threads share without a lock.
#include <atomic>

namespace ondrel::receiver {

// One value, loaded and stored whole as an atomic word. Loads and stores are relaxed: a reader may see a
// value one tick old, and nothing else is ordered by it. Copying (done on one thread only, e.g. to take
// a snapshot of the state) copies the current value.
template <typename T>
class SharedValue {
public:
    constexpr SharedValue(T value = T{}) noexcept : value_(value) {}
    SharedValue(const SharedValue& other) noexcept : value_(other.load()) {}
    SharedValue& operator=(const SharedValue& other) noexcept
    {
        store(other.load());
        return *this;
    }
    SharedValue& operator=(T value) noexcept
    {
        store(value);
        return *this;
    }
    operator T() const noexcept { return load(); }

    T load() const noexcept { return value_.load(std::memory_order_relaxed); }
    void store(T value) noexcept { value_.store(value, std::memory_order_relaxed); }
    // Integers only: an increment no other thread's increment can undo.
    T fetch_add(T n) noexcept { return value_.fetch_add(n, std::memory_order_relaxed); }

private:
    std::atomic<T> value_;
};

} // namespace ondrel::receiver
