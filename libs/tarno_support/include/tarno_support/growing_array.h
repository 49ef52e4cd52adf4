#pragma once
// Growable array with step or ratio growth.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

namespace tarno_support {

// Default growth step of an element type, and whether the default constructor
// reserves at once. Users specialise this for their own element types.
template <class T>
struct GrowingArrayDefaults {
    static constexpr std::int32_t step = 50;
    static constexpr bool reserveAtStart = true;
};

// The configuration writer's character buffer allocates on first use.
template <>
struct GrowingArrayDefaults<char> {
    static constexpr std::int32_t step = 1000;
    static constexpr bool reserveAtStart = false;
};

template <class T>
class GrowingArray {
public:
    // Default: step from GrowingArrayDefaults, grown by steps, count 0.
    GrowingArray() : step_(GrowingArrayDefaults<T>::step)
    {
        if (GrowingArrayDefaults<T>::reserveAtStart)
            Reserve(0);
    }

    // byRatio false: capacity grows to the next multiple of step above the
    // need; true: to need * 1000 / step (step is a ratio in thousandths).
    GrowingArray(std::int32_t initialCount, std::int32_t step, bool byRatio = false)
        : step_(step), byRatio_(byRatio)
    {
        Reserve(initialCount);
        count = initialCount;
    }

    GrowingArray(const GrowingArray& other)
        : count(other.count), capacity_(other.capacity_), step_(other.step_), byRatio_(other.byRatio_)
    {
        if (capacity_ > 0)
            elements_.reset(new T[capacity_]());
        for (std::int32_t i = 0; i < count; ++i)
            elements_[i] = other.elements_[i];
    }

    GrowingArray& operator=(const GrowingArray& other)
    {
        if (this != &other) {
            GrowingArray copy(other);
            Swap(copy);
        }
        return *this;
    }

    virtual ~GrowingArray() = default;

    // Makes capacity at least n; never lowers count or capacity.
    void Reserve(std::int32_t n)
    {
        // An array without a buffer allocates even for n = 0.
        if (elements_ && capacity_ >= n)
            return;
        std::int64_t wanted;
        if (byRatio_) {
            std::int64_t ratio = step_ > 0 ? step_ : 1;
            wanted = static_cast<std::int64_t>(n) * 1000 / ratio;
            if (wanted < n) // a ratio above 1000 would shrink below the need
                wanted = n;
        } else {
            std::int64_t step = step_ > 0 ? step_ : 1;
            wanted = step * (n / step + 1);
        }
        if (wanted > INT32_MAX)
            wanted = INT32_MAX;
        std::unique_ptr<T[]> grown(new T[wanted]());
        if (count > 0 && wanted >= count)
            std::move(elements_.get(), elements_.get() + count, grown.get());
        elements_ = std::move(grown);
        capacity_ = static_cast<std::int32_t>(wanted);
    }

    // Stores value at index, first extending count to index + 1 when needed.
    void SetAt(std::int32_t index, const T& value)
    {
        if (index >= count) {
            Reserve(index + 1);
            count = index + 1;
        }
        elements_[index] = value;
    }

    // No range check: callers keep 0 <= i < Capacity().
    T& operator[](std::int32_t i) { return elements_[i]; }
    const T& operator[](std::int32_t i) const { return elements_[i]; }
    T* Data() { return elements_.get(); }
    const T* Data() const { return elements_.get(); }

    std::int32_t Capacity() const { return capacity_; }
    std::int32_t Step() const { return step_; }
    bool GrowsByRatio() const { return byRatio_; }

    // Elements in use; users read and set it directly (0 empties the array).
    std::int32_t count = 0;

private:
    void Swap(GrowingArray& other) noexcept
    {
        std::swap(count, other.count);
        std::swap(capacity_, other.capacity_);
        std::swap(step_, other.step_);
        std::swap(byRatio_, other.byRatio_);
        std::swap(elements_, other.elements_);
    }

    std::int32_t capacity_ = 0;
    std::int32_t step_;
    bool byRatio_ = false;
    std::unique_ptr<T[]> elements_;
};

} // namespace tarno_support
